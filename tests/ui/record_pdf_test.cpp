// The record saved as PDF, read back by poppler's pdftotext as a reader's
// search or copy would: every caption and every typed text comes back as the
// characters shown, Chinese lab texts included.

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "run_record/record_tables.h"
#include "tests/run_record/record_fixture.h"
#include "tool_output.h"
#include "ui/record/run_record_print.h"

namespace {

using core::MemoryRoster;
using core::RosterRow;

// IDs full of characters that the Chinese faces draw with the glyph of a
// radical or of a look-alike ideograph (行 日 子 方 比 小 大 …, 墫 and 壿),
// and a radical typed as such (⾏ U+2F8F), which must stay the radical.
std::vector<RosterRow> LabRoster() {
    const std::vector<std::string> stems = {"大鼠", "小鼠", "雌",   "雄",   "行",   "日", "方", "比",   "小",
                                            "大",   "子",   "运行", "编号", "体重", "门", "见", "长",   "马",
                                            "鱼",   "鸟",   "黄",   "龙",   "齿",   "车", "言", "走",   "金",
                                            "心",   "手",   "水",   "墫",   "壿",   "⾏", "M",  "007-", "A 1"};
    const std::vector<std::string> weights = {"20.50", "23.1", "25kg", "21", "22.75", "19.9"};
    std::vector<RosterRow> subjects;
    for (std::size_t i = 0; i < 60; ++i) {
        subjects.push_back({stems[i % stems.size()] + std::to_string(100 + i), weights[i % weights.size()]});
    }
    return subjects;
}

QString PdfText(const QString& pdf, const QStringList& pages = {}) {
    return ui_testing::ToolOutput(
        QStringLiteral("pdftotext"),
        QStringList{QStringLiteral("-enc"), QStringLiteral("UTF-8")} + pages + QStringList{pdf, QStringLiteral("-")});
}

// The record written as a PDF file into a folder of its own, which goes with
// it unless KEEP_RECORD_PDF is set (to look at the file).
struct WrittenPdf {
    explicit WrittenPdf(const run_record::RunRecord& record, const QString& name = QStringLiteral("record.pdf")) {
        folder.setAutoRemove(!qEnvironmentVariableIsSet("KEEP_RECORD_PDF"));
        path = folder.filePath(name);
        written = folder.isValid() && WriteRecordPdf(record, path, &error);
    }

    QTemporaryDir folder;
    QString path;
    QString error;
    bool written = false;
};

TEST(RecordPdf, PdftotextFindsEveryCaptionAndEveryTypedText) {
    const MemoryRoster roster(LabRoster());
    const run_record::RunRecord record = record_testing::RecordOfRun({"0.5", "60", "4"}, roster);
    ASSERT_EQ(record.groups.size(), 4u);
    const WrittenPdf pdf(record, QStringLiteral("运行记录.pdf"));
    ASSERT_TRUE(pdf.written) << pdf.error.toStdString();
    const QString text = PdfText(pdf.path);
    // pdftotext breaks lines where the page does; a cell's text stays whole.
    const QString flat = QString(text).remove(QLatin1Char('\n'));

    std::vector<std::string> wanted = {run_record::kRecordTitle, "运行", "未完整读成数字的体重", "附录"};
    for (const auto& item : run_record::RecordHeader(record)) {
        wanted.push_back(item.caption);
        wanted.push_back(item.value.text);
    }
    for (const run_record::RecordTable& table :
         {run_record::GroupMembersTable(record), run_record::FiguresTable(record), run_record::RosterTable(record)}) {
        wanted.push_back(table.title);
        for (const std::string& caption : table.heading) wanted.push_back(caption);
        for (const run_record::ColumnGroup& group : table.headingGroups) wanted.push_back(group.caption);
    }
    for (const RosterRow& subject : LabRoster()) {
        wanted.push_back(subject.id);
        wanted.push_back(subject.weight);
    }
    for (const std::string& item : wanted) {
        EXPECT_TRUE(flat.contains(QString::fromUtf8(item))) << item;
    }
    // The only radical in the text layer is the one typed.
    for (const QChar c : text) {
        if (c.unicode() >= 0x2E80 && c.unicode() <= 0x2FDF) {
            EXPECT_EQ(c.unicode(), 0x2F8F) << static_cast<unsigned>(c.unicode());
        }
    }
    EXPECT_EQ(text.count(QChar(0x2F8F)), flat.count(QStringLiteral("⾏1")));

    // The partly read weights: counted and a few named in the body, all of
    // them in the appendix.
    ASSERT_GT(record.figures.partlyRead.size(), 5u);
    const QString summary = QString::fromUtf8(run_record::PartlyReadSummary(record, 5));
    const qsizetype summaryAt = flat.indexOf(summary);
    const qsizetype appendixAt = flat.indexOf(QStringLiteral("附录："));
    EXPECT_GE(summaryAt, 0) << summary.toStdString();
    EXPECT_LT(summaryAt, appendixAt);
    EXPECT_EQ(flat.count(QStringLiteral("未完整读成数字的体重")), 2);  // the summary's heading and the appendix's
}

// Each page of the record as pdftotext reads it (pages end in a form feed).
QStringList PdfPages(const QString& pdf) {
    QStringList pages = PdfText(pdf).split(QChar(u'\f'));
    if (!pages.isEmpty() && pages.back().trimmed().isEmpty()) pages.pop_back();
    return pages;
}

// A table's title never stands alone at a page's foot: the page that shows
// it also shows the table's column captions; and a table that runs over
// several pages shows its captions again on each.
TEST(RecordPdf, TitlesStayWithTheirTablesAndCaptionsRepeatOnEveryPage) {
    const MemoryRoster roster(LabRoster());
    const run_record::RunRecord record = record_testing::RecordOfRun({"0.5", "60", "4"}, roster);
    const WrittenPdf pdf(record);
    ASSERT_TRUE(pdf.written) << pdf.error.toStdString();
    const QStringList pages = PdfPages(pdf.path);
    ASSERT_GE(pages.size(), 3);
    const run_record::RecordTable members = run_record::GroupMembersTable(record);
    const QString membersTitle = QString::fromUtf8(members.title);
    bool membersSeen = false;
    bool membersEnded = false;
    for (const run_record::RecordTable& table :
         {members, run_record::FiguresTable(record), run_record::NotNumbersTable(record)}) {
        const QString title = QString::fromUtf8(table.title);
        for (const QString& page : pages) {
            const QString flat = QString(page).remove(QLatin1Char('\n'));
            if (!flat.contains(title)) continue;
            for (const std::string& caption : table.heading) {
                EXPECT_TRUE(flat.contains(QString::fromUtf8(caption))) << table.title << " without " << caption;
            }
        }
    }
    // The members' table runs from the first page until the figures' title.
    for (const QString& page : pages) {
        const QString flat = QString(page).remove(QLatin1Char('\n'));
        if (flat.contains(membersTitle)) membersSeen = true;
        if (flat.contains(QString::fromUtf8(run_record::FiguresTable(record).title))) membersEnded = true;
        if (!membersSeen || membersEnded) continue;
        for (const std::string& caption : members.heading) {
            EXPECT_TRUE(flat.contains(QString::fromUtf8(caption))) << caption;
        }
    }
    EXPECT_TRUE(membersSeen && membersEnded);
}

// An ID of 32767 characters, wider than the page, wraps in its own column:
// not one of its characters is lost from the text layer, and the other
// columns still show their captions.
TEST(RecordPdf, AnIdWiderThanThePageKeepsEveryCharacter) {
    std::vector<RosterRow> subjects = LabRoster();
    const std::string tail = "尾12345";
    subjects[7].id = std::string(32767 - 7, 'X') + tail;
    ASSERT_EQ(QString::fromStdString(subjects[7].id).size(), 32767 - 7 + 6);
    const MemoryRoster roster(subjects);
    const run_record::RunRecord record = record_testing::RecordOfRun({"0.5", "60", "4"}, roster);
    const WrittenPdf pdf(record);
    ASSERT_TRUE(pdf.written) << pdf.error.toStdString();
    const QString text = PdfText(pdf.path);
    // Among the groups, in the roster, and wherever else the row is named:
    // whole every time.
    const qsizetype shown = text.count(QStringLiteral("尾12345"));
    EXPECT_GE(shown, 2);
    EXPECT_EQ(text.count(QLatin1Char('X')), shown * (32767 - 7));
    for (const std::string& caption : run_record::RosterTable(record).heading) {
        EXPECT_TRUE(text.contains(QString::fromUtf8(caption))) << caption;
    }
}

}  // namespace
