// The record's PDF as the program writes it itself, against the same pages
// painted into Qt's PDF writer: poppler's pdftotext reads the same words on
// every page, the page count is the same, the fonts are embedded cut down and
// mapped back to their characters, and characters beyond U+FFFF (which Qt's
// file leaves out of its text layer) are found in the program's file.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStringList>
#include <QTemporaryDir>
#include <cstdlib>
#include <functional>

#include "tests/run_record/record_fixture.h"
#include "tests/support/designed_records.h"
#include "tests/support/search_records.h"
#include "tests/ui/tool_output.h"
#include "ui/record/run_record_print.h"

namespace {

QString Output(const QString& program, const QStringList& arguments) {
    return ui_testing::ToolOutput(program, arguments);
}

// Each page's words, in sorted order: the same words on the same page,
// however a reader's reading order joins a page's foot to its last line.
std::vector<QStringList> WordsOfPages(const QString& pdf) {
    const QStringList pages =
        Output(QStringLiteral("pdftotext"), {QStringLiteral("-enc"), QStringLiteral("UTF-8"), pdf, QStringLiteral("-")})
            .split(QLatin1Char('\f'));
    std::vector<QStringList> words;
    for (const QString& page : pages) {
        QStringList found = page.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
        found.sort();
        words.push_back(found);
    }
    while (!words.empty() && words.back().isEmpty()) words.pop_back();
    return words;
}

// The first pages drawn by poppler in grey at a low resolution: width,
// height and the bytes of each page.
struct Grey {
    int width = 0, height = 0;
    QByteArray pixels;
};
std::vector<Grey> Drawn(const QString& pdf, const QString& stem) {
    QProcess render;
    render.start(QStringLiteral("pdftoppm"),
                 {QStringLiteral("-r"), QStringLiteral("50"), QStringLiteral("-gray"), QStringLiteral("-f"),
                  QStringLiteral("1"), QStringLiteral("-l"), QStringLiteral("4"), pdf, stem});
    if (!render.waitForFinished(120000)) {
        render.kill();
        render.waitForFinished(5000);
        ADD_FAILURE() << "pdftoppm did not finish";
        return {};
    }
    EXPECT_EQ(render.exitCode(), 0);
    EXPECT_EQ(render.readAllStandardError(), QByteArray()) << "poppler complained";
    std::vector<Grey> pages;
    for (const QFileInfo& file :
         QDir(QFileInfo(stem).path())
             .entryInfoList({QFileInfo(stem).fileName() + QStringLiteral("-*.pgm")}, QDir::Files, QDir::Name)) {
        QFile in(file.filePath());
        if (!in.open(QIODevice::ReadOnly)) continue;
        const QByteArray bytes = in.readAll();
        // P5, width, height, 255, one byte of white space, the pixels.
        const QList<QByteArray> fields = bytes.left(64).simplified().split(' ');
        if (fields.size() < 4 || fields[0] != "P5") continue;
        Grey page{fields[1].toInt(), fields[2].toInt(), {}};
        page.pixels = bytes.right(static_cast<qsizetype>(page.width) * page.height);
        pages.push_back(page);
    }
    return pages;
}

std::vector<core::RosterRow> Roster(int subjects, const std::vector<std::string>& stems) {
    std::vector<core::RosterRow> roster;
    for (int s = 0; s < subjects; ++s)
        roster.push_back({stems[static_cast<std::size_t>(s) % stems.size()] + std::to_string(1000 + s),
                          std::to_string(18 + s % 9) + "." + std::to_string(s % 10) + "5"});
    return roster;
}

run_record::RunRecord PlainRecord(int subjects, const std::vector<std::string>& stems) {
    const int groups = subjects >= 1000 ? 10 : 4;
    return record_testing::RecordOfRun({"1", std::to_string(subjects), std::to_string(groups)},
                                       core::MemoryRoster(Roster(subjects, stems)));
}

const std::vector<std::string> kLabStems = {"大鼠", "小鼠", "雌行", "雄日", "方比", "子", "M", "墫", "壿", "⾏"};

struct WritersCase {
    const char* name;
    std::function<run_record::RunRecord()> record;
    const char* beyondBmp;  // an ID with a character beyond U+FFFF, or null
};

void PrintTo(const WritersCase& tested, std::ostream* out) { *out << tested.name; }

// A designed run with treatments, letter codes and study details: the record
// carries the blinded plan and the methods paragraphs.
run_record::RunRecord BlindedRecord() {
    core::Design design = testing_support::RatDesign({core::SeedSource::kTyped, 20261224});
    design.plan.treatments = {"溶媒对照", "低剂量", "高剂量"};
    design.plan.coding = core::BlindCoding::kLetters;
    design.plan.study = {"S-9 大鼠", "张三", "备注"};
    return testing_support::DesignedRecord(testing_support::Rats(), design, testing_support::Sha256ForTests);
}

class RecordPdfWriters : public testing::TestWithParam<WritersCase> {};

TEST_P(RecordPdfWriters, ReadBackAsQtsFileWithEmbeddedCutFontsMappedToTheirCharacters) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    folder.setAutoRemove(!qEnvironmentVariableIsSet("KEEP_RECORD_PDF"));
    const run_record::RunRecord record = GetParam().record();
    const QString own = folder.filePath(QStringLiteral("own.pdf"));
    const QString qt = folder.filePath(QStringLiteral("qt.pdf"));
    QString error;
    ASSERT_TRUE(WriteRecordPdf(record, own, &error)) << error.toStdString();
    ASSERT_TRUE(WriteRecordPdfThroughQt(record, qt, &error)) << error.toStdString();

    std::vector<QStringList> ownWords = WordsOfPages(own);
    std::vector<QStringList> qtWords = WordsOfPages(qt);
    ASSERT_EQ(ownWords.size(), qtWords.size());
    const QString info = Output(QStringLiteral("pdfinfo"), {own});
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+%1\\b").arg(qtWords.size()))))
        << info.toStdString();
    if (GetParam().beyondBmp != nullptr) {
        const QString id = QString::fromUtf8(GetParam().beyondBmp);
        bool found = false;
        for (const QStringList& page : ownWords) found = found || page.contains(id);
        EXPECT_TRUE(found) << "no " << GetParam().beyondBmp << " in the text layer";
        // Qt's file drops the character: compare the rest.
        for (auto* words : {&ownWords, &qtWords}) {
            for (QStringList& page : *words) {
                for (QString& word : page) word.remove(QRegularExpression(QStringLiteral("[\\x{10000}-\\x{10FFFF}]")));
                page.sort();
            }
        }
    }
    for (std::size_t page = 0; page < ownWords.size(); ++page)
        EXPECT_EQ(ownWords[page], qtWords[page]) << "page " << page + 1;

    // Every font embedded, cut down ("+" in its name) and with a map to Unicode.
    const QStringList fonts = Output(QStringLiteral("pdffonts"), {own}).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_GT(fonts.size(), 2);
    for (qsizetype line = 2; line < fonts.size(); ++line) {
        const QStringList columns = fonts[line].split(QLatin1Char(' '), Qt::SkipEmptyParts);
        ASSERT_GE(columns.size(), 7) << fonts[line].toStdString();
        EXPECT_TRUE(columns[0].contains(QLatin1Char('+'))) << fonts[line].toStdString();
        const qsizetype yes = columns.size() - 5;  // emb sub uni, then the object's number and generation
        EXPECT_EQ(columns.mid(yes, 3), QStringList({"yes", "yes", "yes"})) << fonts[line].toStdString();
    }
    // The first pages look as Qt's: the same glyphs, rules and picture at the
    // same places, but for the edges' smoothing (at most 1 % of the pixels
    // more than a quarter of the way from white to black apart).
    const std::vector<Grey> ownPages = Drawn(own, folder.filePath(QStringLiteral("own")));
    const std::vector<Grey> qtPages = Drawn(qt, folder.filePath(QStringLiteral("qt")));
    ASSERT_EQ(ownPages.size(), qtPages.size());
    ASSERT_FALSE(ownPages.empty());
    for (std::size_t page = 0; page < ownPages.size(); ++page) {
        ASSERT_EQ(ownPages[page].pixels.size(), qtPages[page].pixels.size());
        qsizetype apart = 0;
        for (qsizetype i = 0; i < ownPages[page].pixels.size(); ++i) {
            const int difference = static_cast<unsigned char>(ownPages[page].pixels[i]) -
                                   static_cast<unsigned char>(qtPages[page].pixels[i]);
            if (std::abs(difference) > 64) ++apart;
        }
        EXPECT_LT(static_cast<double>(apart) / static_cast<double>(ownPages[page].pixels.size()), 0.01)
            << "page " << page + 1 << ": " << apart << " pixels apart";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Records, RecordPdfWriters,
    testing::Values(WritersCase{"Plain60", [] { return PlainRecord(60, kLabStems); }, nullptr},
                    WritersCase{"Plain1000", [] { return PlainRecord(1000, kLabStems); }, nullptr},
                    WritersCase{"Plain10000", [] { return PlainRecord(10000, kLabStems); }, nullptr},
                    WritersCase{"Blinded", BlindedRecord, nullptr},
                    WritersCase{"BeyondBmp",
                                [] {
                                    return PlainRecord(60, {"大鼠",
                                                            "\xF0\xA0\xAE\xB7"
                                                            "鼠",
                                                            "M"});
                                },
                                "\xF0\xA0\xAE\xB7"
                                "鼠1001"},
                    WritersCase{"Designed",
                                [] {
                                    return testing_support::DesignedRecord(
                                        testing_support::Rats(),
                                        testing_support::RatDesign({core::SeedSource::kTyped, 20261224}),
                                        testing_support::Sha256ForTests);
                                },
                                nullptr},
                    WritersCase{"BestOf",
                                [] {
                                    const auto result = testing_support::SearchOf(
                                        {testing_support::SpreadWeights(12), "0.05", "3", "500", 7});
                                    return testing_support::SearchRecordOf(*result);
                                },
                                nullptr}),
    [](const testing::TestParamInfo<WritersCase>& tested) { return std::string(tested.param.name); });

}  // namespace
