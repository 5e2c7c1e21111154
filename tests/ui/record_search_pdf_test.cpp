// A best-of-N search's record as PDF: the search's items and where its chosen
// attempt stands are there, read back by pdftotext as a reader would.

#include <gtest/gtest.h>

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include "run_record/record_search_tables.h"
#include "tests/support/search_records.h"
#include "ui/record/run_record_print.h"

namespace {

// Every caption and cell text of the search's sections.
std::vector<std::string> SearchTexts(const run_record::RunRecord& record) {
    std::vector<std::string> texts;
    for (const auto& item : run_record::SearchHeader(record)) {
        texts.push_back(item.caption);
        texts.push_back(item.value.text);
    }
    for (const run_record::RecordTable& table : run_record::SearchTables(record)) {
        texts.push_back(table.title);
        for (const std::string& caption : table.heading) texts.push_back(caption);
        for (const auto& row : table.rows) {
            for (const auto& cell : row) texts.push_back(cell.text);
        }
    }
    return texts;
}

TEST(RecordSearchPdf, PdftotextFindsTheSearchsSections) {
    const std::optional<core::BestOfResult> result =
        testing_support::SearchOf({testing_support::SpreadWeights(12), "0.05", "3", "500", 7});
    ASSERT_TRUE(result);
    const run_record::RunRecord record = testing_support::SearchRecordOf(*result);
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString pdf = folder.filePath(QStringLiteral("搜索运行记录.pdf"));
    QString error;
    ASSERT_TRUE(WriteRecordPdf(record, pdf, &error)) << error.toStdString();
    QProcess pdftotext;
    pdftotext.start(QStringLiteral("pdftotext"),
                    {QStringLiteral("-enc"), QStringLiteral("UTF-8"), pdf, QStringLiteral("-")});
    if (!pdftotext.waitForFinished(30000)) {
        pdftotext.kill();
        pdftotext.waitForFinished(5000);
        FAIL() << "pdftotext did not finish";
    }
    ASSERT_EQ(pdftotext.exitCode(), 0);
    // pdftotext breaks lines where the page does, and a long text where its cell does.
    const QString flat = QString::fromUtf8(pdftotext.readAllStandardOutput()).remove(QLatin1Char('\n'));
    const std::vector<std::string> texts = SearchTexts(record);
    ASSERT_GT(texts.size(), 20u);
    for (const std::string& text : texts) EXPECT_TRUE(flat.contains(QString::fromUtf8(text))) << text;
}

}  // namespace
