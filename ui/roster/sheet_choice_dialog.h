#pragma once

#include <QString>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

class QWidget;

// Asks which worksheet of a workbook to open as the roster: a list of the
// sheets, the first one chosen, OK and Cancel (Enter and Esc; a double
// click or Enter in the list chooses too). The place of the chosen sheet,
// nothing when the user cancelled.
std::optional<std::size_t> AskWorksheet(QWidget* parent, const QString& fileName,
                                        const std::vector<std::string>& sheetNames);

// Object names tests and screen-reader checks find the dialog by.
inline constexpr const char* kSheetChoiceDialogName = "dialog.sheet-choice";
inline constexpr const char* kSheetListName = "list.sheets";
