// Rosters in and groups out through the real window, next to the library
// alone and a plain copy of the same bytes, in one process, runs alternating:
//
//   - paste10k: Ctrl+V of a 10000-row tab-separated block into the roster's
//     cell editor (the roster grows from 1 to 10000 rows), until the window
//     is repainted; against ReadBlock of the same text and a copy of its bytes;
//   - copy10k: Ctrl+C of a result grid of 10000 subjects (10 groups of 1000);
//   - xlsx10k / csv10k: export of that result to a file.
//
// Runs on Qt's offscreen platform unless QT_QPA_PLATFORM says otherwise.
//
//   build/default/bench/roster_window_bench [repetitions]

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "roster_io/block_reader.h"
#include "ui/Unit1.h"
#include "ui/platform/application.h"
#include "ui/roster_commands.h"
#include "ui/window_features.h"

namespace {

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

template <class Work>
double TimeMs(Work work) {
    QElapsedTimer clock;
    clock.start();
    work();
    return static_cast<double>(clock.nsecsElapsed()) / 1e6;
}

struct Window {
    std::unique_ptr<TForm1> form;
    RosterCommands* commands = nullptr;
};

Window OpenWindow() {
    Window window;
    window.form = std::make_unique<TForm1>();
    Form1 = window.form.get();
    AttachWindowFeatures(*Form1);
    Form1->Show();
    if (!QTest::qWaitForWindowExposed(Form1)) std::abort();
    window.commands = RosterCommandsOf(*Form1);
    return window;
}

std::string RosterBlock(int rows) {
    std::string text = "编号\t体重\r\n";
    for (int i = 1; i <= rows; ++i) text += "大鼠-" + std::to_string(i) + "\t" + std::to_string(180 + i % 80) + ".5\r\n";
    return text;
}

void FillResult(TStringGrid& result, int groups, int members) {
    result.SetRowCount(3 * groups);
    result.SetColCount(members + 1);
    for (int g = 0; g < groups; ++g) {
        result.SetCells(0, 3 * g, std::to_string(g + 1) + "组:");
        result.SetCells(0, 3 * g + 1, "编号");
        result.SetCells(0, 3 * g + 2, "体重");
        for (int m = 1; m <= members; ++m) {
            result.SetCells(m, 3 * g + 1, "大鼠-" + std::to_string(g * members + m));
            result.SetCells(m, 3 * g + 2, std::to_string(180 + m % 80) + ".5");
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    const int repetitions = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
    TApplication application(argc, argv);
    Application->Initialize();
    QTemporaryDir dir;

    const std::string block = RosterBlock(10000);
    const QString blockText = QString::fromStdString(block);
    std::vector<double> pasteMs, readMs, copyBytesMs, copyMs, xlsxMs, csvMs;
    for (int r = 0; r < repetitions; ++r) {
        Window window = OpenWindow();
        QGuiApplication::clipboard()->setText(blockText);
        QLineEdit* editor = Form1->StringGrid1->CellEditor();
        editor->setFocus();
        QApplication::processEvents();
        // Until the window has handled what the paste left to do (layout, repaint).
        pasteMs.push_back(TimeMs([&] {
            QTest::keyClick(editor, Qt::Key_V, Qt::ControlModifier);
            QApplication::processEvents();
            Form1->repaint();
        }));
        if (Form1->StringGrid1->RowCount() != 10001) {
            std::fprintf(stderr, "paste10k: the roster has %d rows, not 10001\n", Form1->StringGrid1->RowCount());
            return 1;
        }
        readMs.push_back(TimeMs([&] {
            const QByteArray utf8 = QGuiApplication::clipboard()->text().toUtf8();
            const roster_io::Block read = roster_io::ReadBlock(std::string_view(utf8.constData(), utf8.size()));
            if (read.rows.size() != 10001) std::abort();
        }));
        copyBytesMs.push_back(TimeMs([&] {
            std::string copy(block);
            if (copy.size() != block.size()) std::abort();
        }));

        FillResult(*Form1->StringGrid2, 10, 1000);
        Form1->StringGrid2->setFocus();
        copyMs.push_back(TimeMs([&] { QTest::keyClick(Form1->StringGrid2, Qt::Key_C, Qt::ControlModifier); }));
        const std::string xlsx = dir.filePath(QString("groups%1.xlsx").arg(r)).toStdString();
        const std::string csv = dir.filePath(QString("groups%1.csv").arg(r)).toStdString();
        xlsxMs.push_back(TimeMs([&] {
            if (!window.commands->ExportXlsx(xlsx)) std::abort();
        }));
        csvMs.push_back(TimeMs([&] {
            if (!window.commands->ExportCsv(csv)) std::abort();
        }));
        Form1 = nullptr;
    }
    std::printf("platform: %s, %d runs of each; medians in ms (target for paste and export: < 100)\n",
                qPrintable(QGuiApplication::platformName()), repetitions);
    std::printf("%-30s %10.2f\n", "paste10k in the window", Median(pasteMs));
    std::printf("%-30s %10.2f\n", "  ReadBlock of the same text", Median(readMs));
    std::printf("%-30s %10.2f\n", "  copy of the same bytes", Median(copyBytesMs));
    std::printf("%-30s %10.2f\n", "copy10k (Ctrl+C, result grid)", Median(copyMs));
    std::printf("%-30s %10.2f\n", "xlsx10k export", Median(xlsxMs));
    std::printf("%-30s %10.2f\n", "csv10k export", Median(csvMs));
    std::printf("paste / read %.1fx, paste / copy of bytes %.0fx\n", Median(pasteMs) / Median(readMs),
                Median(pasteMs) / Median(copyBytesMs));
    return 0;
}
