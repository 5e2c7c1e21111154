#pragma once

#include <QString>
#include <string>
#include <string_view>

// The program keeps its texts as UTF-8 byte strings; Qt's widgets hold UTF-16.
// Every text a user can type or paste is well-formed Unicode, so it goes from
// a widget to a cell and back unchanged, byte for byte.

// Invalid UTF-8 sequences become U+FFFD. A leading U+FEFF is a character of
// the text here, not an encoding mark: it is kept, unlike QString::fromStdString.
QString QStringFromText(std::string_view text);

std::string TextFromQString(const QString& text);

// What a grid cell draws of its text: all of a short text; of a long one only
// its beginning, more than the widest cell shows, and an ellipsis. Drawing a
// line lays out all of it, so a cell of a megabyte would take half a second
// every time the grid is painted. The cell keeps its whole text.
QString ShownCellText(std::string_view text);

// Texts longer than this many bytes are shown cut; about a thousand characters.
inline constexpr std::size_t kShownCellBytes = 1024;
