/*
 * Holds the process-wide switch for event handlers, off at first, and passes escaped errors to
 * ShowErrorBox.
 */
#include "ui/platform/event_handlers.h"

#include "ui/platform/message_boxes.h"

namespace {
bool handlersLive = false;
}

void ShowEscapedError(const char* text) { ShowErrorBox(text); }

void SetEventHandlersLive(bool live) { handlersLive = live; }

bool EventHandlersLive() { return handlersLive; }
