#pragma once

#include <QString>
#include <string>

#include "ui/announcements.h"
#include "ui/grouping_run_hooks.h"

class TForm1;

// "分组完成：第N次分组，共G组" (grouping done: the status panel's count, G
// groups): what a screen reader hears when a run ends with groups.
QString RunDoneAnnouncement(const std::string& statusText, std::int32_t groupCount);

// Tells a screen reader how each grouping run goes: its progress text at most
// once a second while it lasts, and its end with groups (a run that ends with
// a message or an error shows a box, which screen readers read out anyway).
// Sits between the window's command and the hooks it had, passing every call
// on, so the run itself is unchanged.
void AttachRunAnnouncements(TForm1& form);
