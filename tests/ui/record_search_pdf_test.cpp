// A best-of-N search's record as PDF: the search's items and where its chosen
// attempt stands are there, read back by pdftotext as a reader would.

#include <gtest/gtest.h>

#include <QString>
#include <QTemporaryDir>

#include "record_section_texts.h"
#include "run_record/record_search_tables.h"
#include "tests/support/search_records.h"
#include "tool_output.h"
#include "ui/record/run_record_print.h"

namespace {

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
    // pdftotext breaks lines where the page does, and a long text where its cell does.
    const QString flat = ui_testing::PdfText(pdf).remove(QLatin1Char('\n'));
    const std::vector<std::string> texts =
        ui_testing::SectionTexts(run_record::SearchHeader(record), run_record::SearchTables(record));
    ASSERT_GT(texts.size(), 20u);
    for (const std::string& text : texts) EXPECT_TRUE(flat.contains(QString::fromUtf8(text))) << text;
}

}  // namespace
