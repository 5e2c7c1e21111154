// Rosters in and groups out through the real window, next to the library
// alone and a plain copy of the same bytes, in one process, runs alternating:
//
//   - paste10k: Ctrl+V of a 10000-row tab-separated block into the roster's
//     cell editor (the roster grows from 1 to 10000 rows), until the window
//     is repainted; against ReadBlock of the same text and a copy of its bytes;
//   - copy10k: Ctrl+C of a result grid of 10000 subjects (10 groups of 1000);
//   - xlsx10k / csv10k: export of that result to a file;
//   - xlsx after a real run: 10000 subjects grouped into 1000 groups by the
//     button, then exported with the run-record sheet; beside it the same
//     workbook written through libxlsxwriter (the export as it was), zlib at
//     level 6 (that library's level) of the same XML parts read back from the
//     file, and libdeflate at the export's level of them on one thread (the
//     floor of a writer that deflated its parts one after the other).
//
// Runs on Qt's offscreen platform unless QT_QPA_PLATFORM says otherwise.
//
//   build/default/bench/roster_window_bench [repetitions]

#include <libdeflate.h>
#include <zlib.h>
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

#include <cstring>

#include "core/random_source.h"
#include "roster_io/block_reader.h"
#include "roster_io/xlsx_writer.h"
#include "roster_io/zip_writer.h"
#include "tests/support/reference_xlsx_writer.h"
#include "ui/Unit1.h"
#include "ui/platform/application.h"
#include "ui/roster/file_commands.h"
#include "ui/roster/grid_clipboard.h"
#include "ui/roster/roster_commands.h"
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
    for (int i = 1; i <= rows; ++i)
        text += "大鼠-" + std::to_string(i) + "\t" + std::to_string(180 + i % 80) + ".5\r\n";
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

std::uint32_t Le(const std::string& bytes, std::size_t at, int width) {
    std::uint32_t value = 0;
    for (int i = width - 1; i >= 0; --i) value = value << 8 | static_cast<unsigned char>(bytes.at(at + i));
    return value;
}

// The uncompressed parts of a workbook (a zip archive), from its central directory.
std::vector<std::string> ZipParts(const std::string& path) {
    std::string bytes;
    if (FILE* f = std::fopen(path.c_str(), "rb")) {
        char buffer[65536];
        for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;) bytes.append(buffer, n);
        std::fclose(f);
    }
    const std::size_t end = bytes.rfind(std::string("PK\5\6", 4));
    if (end == std::string::npos) std::abort();
    std::vector<std::string> parts;
    std::size_t entry = Le(bytes, end + 16, 4);
    for (std::uint32_t n = Le(bytes, end + 10, 2); n > 0; --n) {
        const std::uint32_t method = Le(bytes, entry + 10, 2), packed = Le(bytes, entry + 20, 4),
                            size = Le(bytes, entry + 24, 4), local = Le(bytes, entry + 42, 4);
        const std::size_t data = local + 30 + Le(bytes, local + 26, 2) + Le(bytes, local + 28, 2);
        std::string part(size, '\0');
        if (method == 0) {
            part = bytes.substr(data, size);
        } else {
            z_stream z{};
            inflateInit2(&z, -MAX_WBITS);
            z.next_in = reinterpret_cast<Bytef*>(bytes.data() + data);
            z.avail_in = packed;
            z.next_out = reinterpret_cast<Bytef*>(part.data());
            z.avail_out = size;
            if (inflate(&z, Z_FINISH) != Z_STREAM_END) std::abort();
            inflateEnd(&z);
        }
        parts.push_back(std::move(part));
        entry += 46 + Le(bytes, entry + 28, 2) + Le(bytes, entry + 30, 2) + Le(bytes, entry + 32, 2);
    }
    return parts;
}

// Each part deflated at level 6, as the library does it; returns the compressed bytes.
std::size_t DeflateLevel6(const std::vector<std::string>& parts) {
    std::size_t total = 0;
    std::vector<Bytef> out;
    for (const std::string& part : parts) {
        uLongf size = compressBound(part.size());
        out.resize(size);
        if (compress2(out.data(), &size, reinterpret_cast<const Bytef*>(part.data()), part.size(), 6) != Z_OK)
            std::abort();
        total += size;
    }
    return total;
}

// Each part deflated by libdeflate at the export's level on one thread; returns the compressed bytes.
std::size_t LibdeflateAlone(const std::vector<std::string>& parts) {
    libdeflate_compressor* compressor = libdeflate_alloc_compressor(roster_io::detail::kWorkbookDeflateLevel);
    std::size_t total = 0;
    std::vector<char> out;
    for (const std::string& part : parts) {
        out.resize(libdeflate_deflate_compress_bound(compressor, part.size()));
        total += libdeflate_deflate_compress(compressor, part.data(), part.size(), out.data(), out.size());
    }
    libdeflate_free_compressor(compressor);
    return total;
}

// A fresh window with 10000 subjects grouped into 1000 groups by its button.
Window GroupedWindow() {
    core::ProcessRandom().SetSeed(0);
    Window window = OpenWindow();
    Form1->Edit1->SetText("10000");
    Form1->Edit1Exit(nullptr);
    Form1->Edit2->SetText("1000");
    Form1->Edit2Exit(nullptr);
    Form1->Edit3->SetText("1");
    for (int i = 1; i <= 10000; ++i) {
        Form1->StringGrid1->SetCells(0, i, "大鼠-" + std::to_string(i));
        Form1->StringGrid1->SetCells(1, i, std::to_string(180 + (i * 37) % 81) + "." + std::to_string(i % 10));
    }
    Form1->Button1->click();
    return window;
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
            if (!window.commands->Files().ExportXlsx(xlsx)) std::abort();
        }));
        csvMs.push_back(TimeMs([&] {
            if (!window.commands->Files().ExportCsv(csv)) std::abort();
        }));
        Form1 = nullptr;
    }
    std::vector<double> runXlsxMs, writerMs, referenceWriterMs, deflateMs, libdeflateMs;
    std::vector<double> gridMs, longFormMs, recordSheetMs;  // the content taken from the window
    std::size_t xmlBytes = 0, deflatedBytes = 0, libdeflatedBytes = 0;
    {
        Window window = GroupedWindow();
        const std::string xlsx = dir.filePath(QStringLiteral("run.xlsx")).toStdString();
        const std::string direct = dir.filePath(QStringLiteral("direct.xlsx")).toStdString();
        // The content the export hands to the writer, for the writers timed alone.
        const roster_io::TextTable grid = GridCells(*Form1->StringGrid2, WholeGrid(*Form1->StringGrid2));
        const std::vector<roster_io::LongFormRow> longForm = ResultLongForm(*Form1->StringGrid2, *Form1->StringGrid1);
        const std::vector<std::string> others = FurtherColumnHeadings(*Form1->StringGrid1);
        const RunRecordSource& source = window.commands->Files().RunRecordSourceOfWorkbook();
        const roster_io::Sheet record = source ? source() : roster_io::Sheet();
        if (record.rows.empty()) std::abort();
        const roster_io::XlsxContent content{grid, longForm, &record, others};
        for (int r = 0; r < repetitions; ++r) {
            runXlsxMs.push_back(TimeMs([&] {
                if (!window.commands->Files().ExportXlsx(xlsx)) std::abort();
            }));
            writerMs.push_back(TimeMs([&] { roster_io::WriteXlsxFile(direct, content); }));
            gridMs.push_back(TimeMs([&] {
                if (GridCells(*Form1->StringGrid2, WholeGrid(*Form1->StringGrid2)).size() != grid.size()) std::abort();
            }));
            longFormMs.push_back(TimeMs([&] {
                if (ResultLongForm(*Form1->StringGrid2, *Form1->StringGrid1).size() != longForm.size()) std::abort();
            }));
            recordSheetMs.push_back(TimeMs([&] {
                if (source().rows.size() != record.rows.size()) std::abort();
            }));
            referenceWriterMs.push_back(TimeMs([&] { roster_io::reference::WriteXlsxFile(direct, content); }));
            const std::vector<std::string> parts = ZipParts(xlsx);
            xmlBytes = 0;
            for (const std::string& part : parts) xmlBytes += part.size();
            deflateMs.push_back(TimeMs([&] { deflatedBytes = DeflateLevel6(parts); }));
            libdeflateMs.push_back(TimeMs([&] { libdeflatedBytes = LibdeflateAlone(parts); }));
        }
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
    std::printf("%-30s %10.2f\n", "xlsx after a real run", Median(runXlsxMs));
    std::printf("%-30s %10.2f\n", "  the writer alone", Median(writerMs));
    std::printf("%-30s %10.2f\n", "  libxlsxwriter (as it was)", Median(referenceWriterMs));
    std::printf("%-30s %10.2f   (grid %.2f, long form %.2f, record sheet %.2f)\n", "  the content from the window",
                Median(gridMs) + Median(longFormMs) + Median(recordSheetMs), Median(gridMs), Median(longFormMs),
                Median(recordSheetMs));
    std::printf("%-30s %10.2f   (%zu bytes of XML to %zu)\n", "  zlib level 6 of the same XML", Median(deflateMs),
                xmlBytes, deflatedBytes);
    std::printf("%-30s %10.2f   (to %zu bytes)\n", "  libdeflate, one thread", Median(libdeflateMs), libdeflatedBytes);
    std::printf("xlsx after a run / zlib %.2fx (libxlsxwriter / zlib %.2fx)\n", Median(runXlsxMs) / Median(deflateMs),
                Median(referenceWriterMs) / Median(deflateMs));
    std::printf("paste / read %.1fx, paste / copy of bytes %.0fx\n", Median(pasteMs) / Median(readMs),
                Median(pasteMs) / Median(copyBytesMs));
    return 0;
}
