#pragma once

#include <QString>
#include <QWidget>
#include <string>

// The two modal boxes of the program. Both block every window of the program
// until dismissed, carry the application title as caption and give the focus
// back to the control that had it.

// Text and, centred under it, one OK button that Enter, Space, Escape and the
// close button all trigger; centred on the screen; no icon. Boxes have no
// minimise or maximise button and are at least BoxWidthForCaption wide.
void ShowMessage(const std::string& text);

// The system's error box: stop icon, one OK button. The text is shown with a
// full stop appended (see ErrorBoxText).
void ShowErrorBox(const std::string& message);

// The message followed by "." unless it is empty or already ends in a
// character whose code is not above that of the full stop.
std::string ErrorBoxText(const std::string& message);

// How many boxes have been opened so far; a pressed button compares it to
// notice that a box opened while it was being pressed.
int ModalBoxesOpened();

// The least width of a box whose title bar shows `caption` in full.
int BoxWidthForCaption(const QString& caption);

// Set by the application object: the title every box carries, and the window a
// box belongs to when no window of the program is active (the main form; null
// when it is gone).
void SetBoxTitle(const QString& title);
void SetBoxFallbackOwner(QWidget* owner);

// A window marked so may own a box when no window of the program is active and
// there is no application object (as in tests): every form carries the mark.
void MarkAsBoxOwner(QWidget* window);
