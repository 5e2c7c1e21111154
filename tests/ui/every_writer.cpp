/*
 * Groups a made-up roster and pairs each kind of saved file with a saver and a check on the
 * resulting bytes. The long form, grid, plot and record sheet are derived from one record, so the
 * files agree on who is in which group. Savers report failure by exception or by a QString; both
 * become the plain message that Writer::save returns. CSV and JSON are compared with text made up
 * front, the other formats by their first and last bytes. The content must outlive the writers,
 * because some hold a reference to it.
 */
#include "tests/ui/every_writer.h"

#include <QFile>
#include <QString>

#include <memory>

#include "roster_io/csv_writers.h"
#include "roster_io/errors.h"
#include "roster_io/file_io.h"
#include "roster_io/xlsx_writer.h"
#include "run_record/record_file.h"
#include "run_record/record_sheet.h"
#include "tests/support/recording_run.h"
#include "tests/support/sha256_for_tests.h"
#include "ui/record/run_record_print.h"

namespace every_writer {
namespace {

// Trailing line breaks and spaces are skipped, so "%%EOF\n" still ends with "%%EOF". Empty or
// blank bytes give npos and count as not whole.
bool EndsWith(const std::string& bytes, std::string_view end) {
    const std::size_t last = bytes.find_last_not_of("\r\n ");
    return last != std::string::npos && std::string_view(bytes).substr(0, last + 1).ends_with(end);
}

// The end of central directory closes a ZIP archive (the library writes no comment).
bool IsWholeZip(const std::string& bytes) {
    // Without a comment the closing record is 22 bytes long, so its signature sits exactly 22
    // bytes from the end. The size test comes first because the subtraction would wrap around on
    // shorter input.
    return bytes.size() >= 22 && bytes.starts_with("PK\x03\x04") &&
           bytes.compare(bytes.size() - 22, 4, "PK\x05\x06") == 0;
}

bool IsWholePng(const std::string& bytes) {
    // The explicit length is needed: the chunk opens with four zero bytes, and a plain C string
    // would end at the first of them.
    static const std::string iend("\0\0\0\0IEND\xAE\x42\x60\x82", 12);
    return bytes.starts_with("\x89PNG\r\n\x1a\n") && bytes.ends_with(iend);
}

QString Local(const std::string& path) { return QFile::decodeName(QByteArray::fromStdString(path)); }

std::string Message(bool saved, const QString& error) { return saved ? std::string() : error.toStdString(); }

}  // namespace

SaveContent MakeSaveContent(int subjects) {
    SaveContent content;
    std::vector<core::RosterRow> roster;
    for (int s = 1; s <= subjects; ++s) {
        const std::string id = "大鼠-" + std::to_string(s);
        // Subject 3 gets 180 + 111 % 81 = 210 and the digit 3, so "210.3". Weights lie between
        // 180.0 and 260.9 and depend on s alone, so they repeat from call to call.
        const std::string weight = std::to_string(180 + (s * 37) % 81) + "." + std::to_string(s % 10);
        roster.push_back({id, weight});
        content.roster.push_back({id, weight});
    }
    const core::MemoryRoster memory(roster);
    const auto run = testing_support::RecordGroupingRunWith({"1", std::to_string(subjects), "10"}, memory,
                                                            core::BalanceRule::kNeighbouringGroups, 0);
    content.record =
        run_record::MakeRecord(*run.outcome, {"2026-12-24 12:00:00", "1.0", 1}, testing_support::Sha256ForTests);
    // Each group takes three grid rows, IDs, weights and a blank one, so group g (from 0) starts
    // at row 3 * g. Pushing ID and weight in the same pass keeps a member's two cells in one
    // column.
    for (std::size_t g = 0; g < content.record.groups.size(); ++g) {
        const std::string label = std::to_string(g + 1) + "组";
        roster_io::Row ids{label + ":"};
        roster_io::Row weights{"体重"};
        StripPlotColumn column;
        column.label = QString::fromStdString(label);
        for (const auto& member : content.record.groups[g].members) {
            content.longForm.push_back({label, member.id, member.weight});
            ids.push_back(member.id);
            weights.push_back(member.weight);
            column.values.push_back(std::stod(member.weight));
        }
        content.grid.push_back(std::move(ids));
        content.grid.push_back(std::move(weights));
        content.grid.emplace_back();
        content.plot.columns.push_back(std::move(column));
    }
    content.plot.valueAxisTitle = QStringLiteral("体重");
    content.plot.categoryAxisTitle = QStringLiteral("组别");
    content.recordSheet = RecordSheet(content.record);
    return content;
}

std::vector<Writer> EveryWriter(const SaveContent& content) {
    const std::string rosterCsv = roster_io::WriteRosterCsv(content.roster);
    const std::string longFormCsv = roster_io::WriteLongFormCsv(content.longForm);
    const std::string recordJson = run_record::SaveRecord(content.record);
    // The PNG and SVG savers share this widget, and shared ownership keeps it alive while either
    // exists. Creating it already needs the QApplication, before anything is saved.
    auto plot = std::make_shared<StripPlotWidget>();
    plot->resize(640, 260);
    plot->SetData(content.plot);
    // The inner lambda keeps its own copy of the bytes, since the strings above are gone once
    // EveryWriter returns. Exceptions other than WriteError pass through to the caller.
    const auto textFile = [](const std::string& bytes) {
        return [bytes](const std::string& path) {
            try {
                roster_io::WriteTextFile(path, bytes);
                return std::string();
            } catch (const roster_io::WriteError& e) {
                return std::string(e.what());
            }
        };
    };
    const auto same = [](const std::string& expected) {
        return [expected](const std::string& bytes) { return bytes == expected; };
    };
    return {
        {"roster CSV", "名单.csv", false, textFile(rosterCsv), same(rosterCsv)},
        {"CSV export", "分组.csv", false, textFile(longFormCsv), same(longFormCsv)},
        {"XLSX export", "分组.xlsx", true,
         [&content](const std::string& path) {
             try {
                 roster_io::WriteXlsxFile(path, {content.grid, content.longForm, &content.recordSheet});
                 return std::string();
             } catch (const roster_io::WriteError& e) {
                 return std::string(e.what());
             }
         },
         IsWholeZip},
        {"record JSON", "运行记录.json", false,
         [&content](const std::string& path) {
             try {
                 // Reads the record when called, while the expected JSON was made when the list
                 // was built; a record changed in between would fail the check.
                 run_record::SaveRecordFile(path, content.record);
                 return std::string();
             } catch (const run_record::RecordError& e) {
                 return std::string(e.what());
             }
         },
         same(recordJson)},
        {"record PDF", "运行记录.pdf", false,
         [&content](const std::string& path) {
             QString error;
             const bool saved = WriteRecordPdf(content.record, Local(path), &error);
             return Message(saved, error);
         },
         [](const std::string& bytes) { return bytes.starts_with("%PDF-") && EndsWith(bytes, "%%EOF"); }},
        {"plot PNG", "分布图.png", false,
         [plot](const std::string& path) {
             QString error;
             const bool saved = plot->SavePng(Local(path), &error);
             return Message(saved, error);
         },
         IsWholePng},
        {"plot SVG", "分布图.svg", false,
         [plot](const std::string& path) {
             QString error;
             const bool saved = plot->SaveSvg(Local(path), &error);
             return Message(saved, error);
         },
         [](const std::string& bytes) { return bytes.starts_with("<?xml") && EndsWith(bytes, "</svg>"); }},
    };
}

}  // namespace every_writer
