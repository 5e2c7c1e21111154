/*
 * Turns a run record into plain UTF-8 text, one item a line. FormatRecordText reads the record and
 * its ready-made figures without changing either, and appends to a single string from the heading
 * down to the roster. Typed texts pass through PrintableText on the way, so a line break inside an
 * ID or a weight cannot split a line. The order of the appends is the order on the page.
 */
#include "run_record/record_text.h"

#include <cstdint>
#include <cstdio>
#include <string_view>

#include "balance/figure_text.h"
#include "core/utf8.h"

namespace run_record {

// Typed texts shown so that every byte is visible and no line is broken:
// control bytes as their Unicode control pictures (tab as "␉", line feed as
// "␊"), bytes that are not UTF-8 as \xNN.
std::string PrintableText(std::string_view text) {
    std::string out;
    // A lower bound: a control byte grows to three bytes and an invalid one to four.
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x20 || c == 0x7F) {
            // The control pictures start at U+2400 in the order of the control codes, except that
            // DEL sits at U+2421. A tab (0x09) gives 0x2409, written below as the three UTF-8
            // bytes E2 90 89.
            const unsigned picture = 0x2400 + (c == 0x7F ? 0x21u : c);
            out += static_cast<char>(0xE0 | (picture >> 12));
            out += static_cast<char>(0x80 | ((picture >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (picture & 0x3F));
            ++i;
            continue;
        }
        // A length of 0 marks a byte that starts no valid character. That one byte is shown and
        // skipped, so decoding resumes at the very next byte and a valid character after it
        // survives.
        const std::size_t length = core::Utf8CharacterBytes(text, i);
        if (length == 0) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            out += hex;
            ++i;
            continue;
        }
        out.append(text.substr(i, length));
        i += length;
    }
    return out;
}

namespace {

// A missing value prints as a dash, which keeps it distinct from a real 0.
std::string OptionalFixed(const std::optional<double>& value, int decimals) {
    return value ? balance::FixedText(*value, decimals) : "—";
}

std::string OptionalInt(const std::optional<std::int32_t>& value) { return value ? std::to_string(*value) : "—"; }

}  // namespace

std::string FormatRecordText(const RunRecord& record) {
    std::string text;
    // Ends every item with a line feed, the last one included. The item itself must hold none,
    // hence PrintableText around typed texts.
    auto line = [&text](const std::string& item) {
        text += item;
        text += '\n';
    };
    const balance::BalanceFigures& figures = record.figures;
    line("分组运行记录");                                                    // run record
    line("日期时间：" + PrintableText(record.dateTime));                     // date and time
    line("程序版本：" + PrintableText(record.programVersion));               // program version
    line("本次启动后第" + std::to_string(record.runNumber) + "次分组");      // run N since start
    line("起始随机种子：" + std::to_string(record.parameters.seedAtStart));  // starting seed
    // Both the tolerance as typed and the number it was read as are shown, so a misread entry is
    // visible in the print.
    line("误差范围：" + PrintableText(record.parameters.toleranceText) + "（读作" +
         balance::FixedText(record.parameters.tolerance, 6) + "）");
    line("总数：" + PrintableText(record.parameters.totalText) + "　组数：" +
         PrintableText(record.parameters.groupCountText));  // total, group count
    line(std::string("检验方式：") + (record.parameters.rule == core::BalanceRule::kEveryPair
                                          ? "所有组两两比较"  // every pair
                                          : "相邻组比较"));   // neighbouring groups
    line("尝试次数：" + std::to_string(record.parameters.attempts) + "（失败" +
         std::to_string(record.parameters.failures) + "次）");
    line("名单SHA-256：" + record.rosterSha256);
    line("");
    // Groups and figures are matched by position: figures.groups needs at least as many entries as
    // record.groups, in the same order, because the index is not checked.
    for (std::size_t g = 0; g < record.groups.size(); ++g) {
        const balance::GroupFigures& f = figures.groups[g];
        line("第" + std::to_string(g + 1) + "组：" + std::to_string(f.memberCount) + "只，体重和" +
             balance::FixedText(f.sum, 0) + "，平均" + OptionalFixed(f.mean, 2) + "，标准差" +
             OptionalFixed(f.standardDeviation, 2) + "，最小" + OptionalInt(f.minimum) + "，最大" +
             OptionalInt(f.maximum));
        std::string members = "　成员：";
        for (std::size_t m = 0; m < record.groups[g].members.size(); ++m) {
            // The row is the stored roster row, not the member's place m in the group.
            const RecordedMember& member = record.groups[g].members[m];
            if (m > 0) members += "，";
            members += PrintableText(member.id) + "（" + PrintableText(member.weight) + "，第" +
                       std::to_string(member.row) + "行）";
        }
        line(members);
    }
    line("");
    for (const balance::NeighbourDeviation& n : figures.neighbours) {
        line("第" + std::to_string(n.firstGroup) + "组与第" + std::to_string(n.secondGroup) + "组相差" +
             balance::DeviationText(n.kind, n.deviation, 2) + (n.exceedsTolerance ? "（超过误差范围）" : ""));
    }
    const std::string sentence = balance::LargestDifferenceSentence(figures);
    // The sentence is empty with fewer than two groups; the test avoids a stray blank line.
    if (!sentence.empty()) line(sentence);
    if (!figures.partlyRead.empty()) {
        line("未完整读成数字的体重：");  // weights not read whole as numbers
        for (const balance::PartlyReadWeight& p : figures.partlyRead) {
            line("　第" + std::to_string(p.row) + "行“" + PrintableText(p.text) + "”按" + std::to_string(p.counted) +
                 "计");
        }
    }
    for (const balance::RepeatedIdRow& r : figures.repeatedIds) {
        // "row r repeats the ID of row c and was counted as row c"
        line("第" + std::to_string(r.row) + "行的编号与第" + std::to_string(r.countedRow) + "行重复，按第" +
             std::to_string(r.countedRow) + "行计");
    }
    line("");
    line("名单（编号，体重）：");  // roster (ID, weight)
    // Rows are numbered from 1, so roster[0] prints as row 1. Tabs part the three fields, and a
    // tab typed inside an ID has become a picture by then, so it cannot pass for a separator.
    for (std::size_t r = 0; r < record.roster.size(); ++r) {
        line(std::to_string(r + 1) + "\t" + PrintableText(record.roster[r].id) + "\t" +
             PrintableText(record.roster[r].weight));
    }
    return text;
}

}  // namespace run_record
