// A designed run's record as PDF and as the workbook's record sheet: the
// design's sections are there, read back by pdftotext as a reader would.

#include <gtest/gtest.h>

#include <QString>
#include <QTemporaryDir>
#include <algorithm>

#include "record_section_texts.h"
#include "run_record/record_design_tables.h"
#include "run_record/record_sheet.h"
#include "tests/support/designed_records.h"
#include "tests/support/sha256_for_tests.h"
#include "tool_output.h"
#include "ui/record/run_record_print.h"

namespace {

run_record::RunRecord RatRecord() {
    return testing_support::DesignedRecord(testing_support::Rats(),
                                           testing_support::RatDesign({core::SeedSource::kTyped, 20261224}),
                                           testing_support::Sha256ForTests);
}

TEST(RecordDesignPdf, PdftotextFindsTheDesignsSections) {
    const run_record::RunRecord record = RatRecord();
    QTemporaryDir folder;
    folder.setAutoRemove(!qEnvironmentVariableIsSet("KEEP_RECORD_PDF"));  // to look at it
    ASSERT_TRUE(folder.isValid());
    const QString pdf = folder.filePath(QStringLiteral("设计运行记录.pdf"));
    QString error;
    ASSERT_TRUE(WriteRecordPdf(record, pdf, &error)) << error.toStdString();
    // pdftotext breaks lines where the page does, and a long title where its cell does.
    const QString flat = ui_testing::PdfText(pdf).remove(QLatin1Char('\n'));
    for (const std::string& text :
         ui_testing::SectionTexts(run_record::DesignHeader(record), run_record::DesignTables(record))) {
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
    for (const std::string& text :
         ui_testing::SectionTexts(run_record::DesignHeader(record), run_record::DesignTables(record))) {
        EXPECT_NE(std::find(cells.begin(), cells.end(), text), cells.end()) << text;
    }
}

}  // namespace
