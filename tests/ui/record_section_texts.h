#pragma once

// Every text a record's sections show, to be found again in what a reader
// reads off the printed record.

#include <string>
#include <vector>

#include "run_record/record_table_types.h"

namespace ui_testing {

// Each header item's caption and value, then each table's title, heading
// captions and cell texts.
inline std::vector<std::string> SectionTexts(const std::vector<run_record::CaptionedValue>& header,
                                             const std::vector<run_record::RecordTable>& tables) {
    std::vector<std::string> texts;
    for (const auto& item : header) {
        texts.push_back(item.caption);
        texts.push_back(item.value.text);
    }
    for (const run_record::RecordTable& table : tables) {
        texts.push_back(table.title);
        for (const std::string& caption : table.heading) texts.push_back(caption);
        for (const auto& row : table.rows) {
            for (const auto& cell : row) texts.push_back(cell.text);
        }
    }
    return texts;
}

}  // namespace ui_testing
