// The run record saved as PDF for rosters of 60, 1,000 and 10,000 subjects
// (Chinese IDs, decimal weights), on Qt's offscreen platform: the time from
// the call to the finished file, its size and pages, and beside it the part
// spent cutting the record's faces down to its characters; in the same run
// the same pages painted into Qt's own PDF writer, as the measure.
//
//   build/default/bench/record_pdf_bench [--repetitions=N] [--keep=FOLDER]

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QFont>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/grouping_run.h"
#include "run_record/record_text.h"
#include "tests/support/qt_sha256.h"
#include "tests/support/recording_run.h"
#include "ui/platform/pdf_text_faces.h"
#include "ui/record/run_record_print.h"

namespace {

// Times the saving of a run record as PDF for three roster sizes, with the same record written
// through Qt's PDF writer as the measure. RecordOf makes the record from a made-up roster, and
// each repetition times the faces, WriteRecordPdf and WriteRecordPdfThroughQt in turn, so a slow
// spell of the machine tends to fall on all three. The medians form a row, beside the sizes and
// page counts of the files the last repetition left.
run_record::RunRecord RecordOf(int subjects) {
    const std::vector<std::string> stems = {"大鼠", "小鼠", "雌行", "雄日", "方比", "子", "M"};
    std::vector<core::RosterRow> roster;
    for (int s = 0; s < subjects; ++s) {
        // Subject 13 gets stem 13 % 7 = 6 and weight 18 + 4: M1013 with 22.35. The running number
        // keeps the IDs distinct though the stems repeat.
        roster.push_back({stems[s % stems.size()] + std::to_string(1000 + s),
                          std::to_string(18 + s % 9) + "." + std::to_string(s % 10) + "5"});
    }
    const int groups = subjects >= 1000 ? 10 : 4;
    const auto run =
        testing_support::RecordGroupingRunWith({"1", std::to_string(subjects), std::to_string(groups)},
                                               core::MemoryRoster(roster), core::BalanceRule::kNeighbouringGroups, 0);
    if (!run.outcome) {
        std::fprintf(stderr, "the run of %d subjects ended without groups\n", subjects);
        std::exit(1);
    }
    return run_record::MakeRecord(*run.outcome, {"2026-12-24 12:00:00", "1.0", 1}, &testing_support::QtSha256);
}

// Asks the pdfinfo program; -1 means that it did not start, did not finish within 60 seconds or
// printed no Pages line.
int Pages(const QString& pdf) {
    QProcess info;
    info.start(QStringLiteral("pdfinfo"), {pdf});
    if (!info.waitForFinished(60000)) return -1;
    for (const QByteArray& line : info.readAllStandardOutput().split('\n')) {
        if (line.startsWith("Pages:")) return line.mid(6).trimmed().toInt();
    }
    return -1;
}

// Sorts its own copy. An even count gives the upper of the two middle values (index 2 of 4). The
// list must not be empty, which main's minimum of one repetition ensures.
double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    // Must come before QApplication, which chooses its platform plugin when constructed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    int repetitions = 3;
    QString kept;  // where the files stay for a look; none: a folder removed at the end
    for (int i = 1; i < argc; ++i) {
        // 14 is the length of the option's text; atoi gives 0 for a value that is no number, and
        // max raises it to 1.
        if (std::strncmp(argv[i], "--repetitions=", 14) == 0) repetitions = std::max(1, std::atoi(argv[i] + 14));
        if (std::strncmp(argv[i], "--keep=", 7) == 0) kept = QString::fromLocal8Bit(argv[i] + 7);
    }
    QApplication app(argc, argv);
    QTemporaryDir temporary;
    const auto filePath = [&](const QString& name) {
        return kept.isEmpty() ? temporary.filePath(name) : kept + QLatin1Char('/') + name;
    };
    std::printf("%-8s %12s %12s %8s %10s %8s %12s %10s %8s %8s\n", "subjects", "pdf ms", "faces ms", "faces %", "bytes",
                "pages", "Qt pdf ms", "Qt bytes", "Qt pages", "ratio");
    for (const int subjects : {60, 1000, 10000}) {
        const run_record::RunRecord record = RecordOf(subjects);
        const QString text = QString::fromStdString(run_record::FormatRecordText(record));
        const QString pdf = filePath(QStringLiteral("record-%1.pdf").arg(subjects));
        const QString qtPdf = filePath(QStringLiteral("record-%1-qt.pdf").arg(subjects));
        std::vector<double> pdfTimes;
        std::vector<double> qtTimes;
        std::vector<double> faceTimes;
        const int runs = repetitions;
        for (int r = 0; r < runs; ++r) {
            QElapsedTimer timer;
            timer.start();
            { const PdfTextFaces faces(QFont(QStringLiteral("Noto Sans CJK SC")), text, true); }
            // The faces lived only in the block above, so the time covers freeing them as well as
            // making them.
            faceTimes.push_back(timer.nsecsElapsed() / 1e6);
            timer.restart();
            QString error;
            if (!WriteRecordPdf(record, pdf, &error)) {
                std::fprintf(stderr, "%s\n", qPrintable(error));
                return 1;
            }
            pdfTimes.push_back(timer.nsecsElapsed() / 1e6);
            timer.restart();
            if (!WriteRecordPdfThroughQt(record, qtPdf, &error)) {
                std::fprintf(stderr, "%s\n", qPrintable(error));
                return 1;
            }
            qtTimes.push_back(timer.nsecsElapsed() / 1e6);
        }
        const double pdfMs = Median(pdfTimes);
        const double facesMs = Median(faceTimes);
        const double qtMs = Median(qtTimes);
        // Faces of 10 ms beside a PDF of 40 ms print 25.0%. The ratio is Qt's time over
        // WriteRecordPdf's: 60 ms against 40 ms prints 1.50x, so above 1 Qt took longer.
        std::printf("%-8d %12.1f %12.1f %7.1f%% %10lld %8d %12.1f %10lld %8d %7.2fx\n", subjects, pdfMs, facesMs,
                    100 * facesMs / pdfMs, static_cast<long long>(QFileInfo(pdf).size()), Pages(pdf), qtMs,
                    static_cast<long long>(QFileInfo(qtPdf).size()), Pages(qtPdf), qtMs / pdfMs);
    }
    return 0;
}
