#pragma once

#include <exception>
#include <new>

// The guard every event handler of this layer's controls runs under: an error
// escaping the handler is shown in the error box and the message loop goes on.

// What the error box says when memory ran out in an event handler: the same
// words as the run's own out-of-memory error.
inline constexpr const char* kOutOfMemoryText = "Out of memory";

// Shows the error box for an error that escaped a handler.
void ShowEscapedError(const char* text);

// Handlers run only while the application object exists; it says so here.
void SetEventHandlersLive(bool live);
bool EventHandlersLive();

// Calls the handler; an error escaping it is shown in the error box. A
// template, so that guarding every event costs no allocation.
template <class Handler>
void RunGuarded(Handler&& handler) {
    try {
        handler();
    } catch (const std::bad_alloc&) {
        ShowEscapedError(kOutOfMemoryText);
    } catch (const std::exception& error) {
        ShowEscapedError(error.what());
    }
}
