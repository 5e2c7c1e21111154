#pragma once

#include <QString>
#include <cstdint>
#include <string>

class TForm1;

// "分组完成：第N次分组，共G组" (grouping done: the status panel's count, G
// groups): what a screen reader hears when a run ends with groups.
QString RunDoneAnnouncement(const std::string& statusText, std::int32_t groupCount);

// Tells a screen reader that a grouping run ended with groups (a run that
// ends with a message or an error shows a box, which screen readers read out
// anyway). Its progress is not told: the run holds the window's thread, so a
// screen reader, which asks the window about every event, would hear it only
// after the run, late and over the outcome. Listens to the window's grouping
// command; attached after the features it should follow, it speaks after them.
void AttachRunAnnouncements(TForm1& form);
