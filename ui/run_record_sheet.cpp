/*
 * Gets the run record's pairs by formatting the whole record as text and cutting that text up
 * again line by line.
 */
#include "ui/run_record_sheet.h"

#include <string_view>

#include "run_record/record_text.h"

std::vector<std::pair<std::string, std::string>> RecordSheetLines(const run_record::RunRecord& record) {
    constexpr std::string_view kColon = "：";
    const std::string text = run_record::FormatRecordText(record);
    std::vector<std::pair<std::string, std::string>> lines;
    std::string_view rest = text;
    while (!rest.empty()) {
        const std::size_t end = rest.find('\n');
        std::string_view line = rest.substr(0, end);
        // Without a newline left, find gives npos, and npos + 1 would wrap to 0 and read the same
        // text for ever.
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        if (line.find_first_not_of(' ') == std::string_view::npos) continue;
        const std::size_t colon = line.find(kColon);
        if (colon == std::string_view::npos) {
            lines.emplace_back(std::string(line), std::string());
        } else {
            // Skips the colon's whole UTF-8 length, not one byte; "a：b：c" gives "a" and "b：c".
            lines.emplace_back(std::string(line.substr(0, colon)), std::string(line.substr(colon + kColon.size())));
        }
    }
    return lines;
}
