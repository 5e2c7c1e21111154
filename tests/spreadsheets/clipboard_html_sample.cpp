// Not a test by itself: groups a roster of awkward IDs and weights in the
// offscreen window, copies the result grid and the long form with the
// program's own commands, and writes the HTML flavour each put on the
// clipboard, byte for byte, beside the texts the cells hold (as JSON), for a
// spreadsheet to import. Arguments: the output directory.

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QMimeData>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "core/random_source.h"
#include "ui/Unit1.h"
#include "ui/platform/application.h"
#include "ui/roster/edit_commands.h"
#include "ui/roster/file_commands.h"
#include "ui/roster/grid_clipboard.h"
#include "ui/roster/roster_commands.h"
#include "ui/window_features.h"

namespace {

// IDs a spreadsheet would read as numbers, dates or formulas, and weights
// with zeros that must stay as typed.
const std::vector<std::pair<std::string, std::string>> kSubjects = {
    {"007", "20.50"},     {"M001", "23.1"}, {"1001", "180"}, {"00123", "22.29"}, {"=1+1", "25kg"}, {"1-2", "0.5"},
    {"大鼠 雄", "21.00"}, {"3/4", "-3.25"}, {"1e3", "19"},   {"0.50", "24"},     {"A 1", "23.10"}, {"+5", "20"},
};

bool WriteFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QByteArray ClipboardHtmlBytes() {
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    if (data == nullptr || !data->hasFormat(QStringLiteral("text/html"))) return {};
    return data->data(QStringLiteral("text/html"));
}

nlohmann::json Cells(const roster_io::TextTable& table) {
    nlohmann::json rows = nlohmann::json::array();
    for (const roster_io::Row& row : table) rows.push_back(row);
    return rows;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT_DIRECTORY\n", argv[0]);
        return 2;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    TApplication application(argc, argv);
    Application->Initialize();
    core::ProcessRandom().SetSeed(0);
    const QString outDir = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(outDir);

    TForm1 form;
    Form1 = &form;
    AttachWindowFeatures(form);
    form.Show();
    form.Edit1->SetText(std::to_string(kSubjects.size()));
    form.Edit1Exit(&form);
    form.Edit2->SetText("3");
    form.Edit2Exit(&form);
    form.Edit3->SetText("1");  // every attempt passes: the first deal is kept
    for (std::size_t i = 0; i < kSubjects.size(); ++i) {
        form.StringGrid1->SetCells(0, static_cast<std::int32_t>(i + 1), kSubjects[i].first);
        form.StringGrid1->SetCells(1, static_cast<std::int32_t>(i + 1), kSubjects[i].second);
    }
    form.Button1Click(&form);
    if (form.StringGrid2->Cells(1, 1).empty()) {
        std::fprintf(stderr, "the grouping run left no groups\n");
        return 1;
    }

    RosterCommands& commands = *RosterCommandsOf(form);
    nlohmann::json expected;
    commands.Edits().Copy(commands.Edits().ForKeyIn(*form.StringGrid2));
    const QByteArray gridHtml = ClipboardHtmlBytes();
    expected["grid"] = Cells(GridCells(*form.StringGrid2, WholeGrid(*form.StringGrid2)));
    commands.Files().CopyLongForm();
    const QByteArray longFormHtml = ClipboardHtmlBytes();
    roster_io::TextTable longForm{{"组别", "编号", "体重"}};
    for (const roster_io::LongFormRow& row : ResultLongForm(*form.StringGrid2)) {
        longForm.push_back({row.group, row.id, row.weight});
    }
    expected["long_form"] = Cells(longForm);

    const QByteArray json = QByteArray::fromStdString(expected.dump(1));
    if (gridHtml.isEmpty() || longFormHtml.isEmpty() || !WriteFile(outDir + "/grid.html", gridHtml) ||
        !WriteFile(outDir + "/long_form.html", longFormHtml) || !WriteFile(outDir + "/expected.json", json)) {
        std::fprintf(stderr, "could not write the copied HTML into %s\n", argv[1]);
        return 1;
    }
    return 0;
}
