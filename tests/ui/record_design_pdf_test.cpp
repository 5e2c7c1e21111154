// A designed run's record as PDF and as the workbook's record sheet: the
// design's sections are there, read back by pdftotext as a reader would.

#include <gtest/gtest.h>

#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <algorithm>

#include "run_record/record_design_tables.h"
#include "run_record/record_sheet.h"
#include "tests/support/designed_records.h"
#include "tests/support/sha256_for_tests.h"
#include "ui/record/run_record_print.h"

namespace {

run_record::RunRecord RatRecord() {
    return testing_support::DesignedRecord(testing_support::Rats(),
                                           testing_support::RatDesign({core::SeedSource::kTyped, 20261224}),
                                           testing_support::Sha256ForTests);
}

// Every title, caption and cell text of the design's sections.
std::vector<std::string> DesignTexts(const run_record::RunRecord& record) {
    std::vector<std::string> texts;
    for (const auto& item : run_record::DesignHeader(record)) {
        texts.push_back(item.caption);
        texts.push_back(item.value.text);
    }
    for (const run_record::RecordTable& table : run_record::DesignTables(record)) {
        texts.push_back(table.title);
        for (const std::string& caption : table.heading) texts.push_back(caption);
        for (const auto& row : table.rows) {
            for (const auto& cell : row) texts.push_back(cell.text);
        }
    }
    return texts;
}

TEST(RecordDesignPdf, PdftotextFindsTheDesignsSections) {
    const run_record::RunRecord record = RatRecord();
    QTemporaryDir folder;
    folder.setAutoRemove(!qEnvironmentVariableIsSet("KEEP_RECORD_PDF"));  // to look at it
    ASSERT_TRUE(folder.isValid());
    const QString pdf = folder.filePath(QStringLiteral("设计运行记录.pdf"));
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
    // pdftotext breaks lines where the page does, and a long title where its cell does.
    const QString flat = QString::fromUtf8(pdftotext.readAllStandardOutput()).remove(QLatin1Char('\n'));
    for (const std::string& text : DesignTexts(record)) {
        EXPECT_TRUE(flat.contains(QString::fromUtf8(text).remove(QLatin1Char('\n')))) << text;
    }
    EXPECT_TRUE(flat.contains(QStringLiteral("笼10"))) << "the roster's note column";
}

TEST(RecordDesignPdf, TheRecordSheetHoldsTheDesignsSections) {
    const run_record::RunRecord record = RatRecord();
    const roster_io::Sheet sheet = RecordSheet(record);
    std::vector<std::string> cells;
    for (const auto& row : sheet.rows) {
        for (const auto& cell : row.cells) cells.push_back(cell.text);
    }
    for (const std::string& text : DesignTexts(record)) {
        EXPECT_NE(std::find(cells.begin(), cells.end(), text), cells.end()) << text;
    }
}

}  // namespace
