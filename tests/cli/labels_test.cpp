// Label sheets from the command line as a PDF: its text layer (read by
// poppler's pdftotext) holds every ID, a blinded run's labels hold codes and
// no treatment or group number, a sheet that cannot be cut is refused and
// an existing file stays as it was.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "program_run.h"
#include "scratch.h"

namespace {

using cli_testing::ReadWhole;
using cli_testing::RunProgram;
using cli_testing::WriteWhole;

const std::string kRats = GROUPING_SOURCE_DIR "/tests/cli/forty_rats.csv";

// "R07\n": the roster's ID of subject 7, on a line of its own.
std::string IdLine(int n) {
    std::string line = n < 10 ? "R0" : "R";
    line.append(std::to_string(n)).append("\n");
    return line;
}

// The PDF's text as pdftotext gives it, each page ended by a form feed.
std::string PdfText(const ScratchFolder& folder, const std::string& pdf) {
    const auto read = RunProgram(PDFTOTEXT, {pdf, "labels.txt"}, folder.Path());
    EXPECT_EQ(read.status, 0) << read.err;
    return ReadWhole(folder / "labels.txt");
}

TEST(LabelsOnTheCommandLine, ThePdfsTextHoldsEveryIdOnTheSheetsNeeded) {
    struct Case {
        std::vector<std::string> options;
        long pages;  // 40 subjects
    };
    for (const Case& c : {Case{{}, 2}, Case{{"--label-layout", "3x8"}, 2}, Case{{"--label-layout", "4x10"}, 1},
                          Case{{"--label-layout", "2X5"}, 4},
                          // Without QR codes: the text alone, across the label.
                          Case{{"--label-layout", "4x20", "--no-label-qr"}, 1}}) {
        ScratchFolder folder;
        std::vector<std::string> arguments = {"group", kRats, "-g", "4", "--seed", "7", "--labels", "labels.pdf"};
        arguments.insert(arguments.end(), c.options.begin(), c.options.end());
        const auto result = RunProgram(GROUPING_CLI, arguments, folder.Path());
        ASSERT_EQ(result.status, 0) << result.err;
        EXPECT_EQ(result.err, "");
        // The groups on standard output as without labels.
        EXPECT_EQ(result.out, RunProgram(GROUPING_CLI, {"group", kRats, "-g", "4", "--seed", "7"}, folder.Path()).out);
        const std::string text = PdfText(folder, "labels.pdf");
        EXPECT_EQ(std::count(text.begin(), text.end(), '\f'), c.pages) << c.options.size();
        for (int n = 1; n <= 40; ++n) {
            const std::string id = IdLine(n);
            EXPECT_NE(text.find(id), std::string::npos) << id << text;
        }
        EXPECT_NE(text.find("组别："), std::string::npos);
        EXPECT_NE(text.find("体重：180"), std::string::npos);  // R01's weight as typed
    }
}

TEST(LabelsOnTheCommandLine, BlindedLabelsShowCodesNeverTreatmentsOrGroupNumbers) {
    for (const std::string coding : {"letters", "digits"}) {
        ScratchFolder folder;
        const auto result =
            RunProgram(GROUPING_CLI,
                       {"group", kRats, "-g", "4", "--treatments", "溶媒对照,低剂量,中剂量,高剂量", "--blind", coding,
                        "--key", "key.csv", "--study", "TX-2026-07", "--labels", "labels.pdf", "--label-layout", "1x8"},
                       folder.Path());
        ASSERT_EQ(result.status, 0) << result.err;
        const std::string text = PdfText(folder, "labels.pdf");
        for (const char* hidden : {"溶媒对照", "低剂量", "中剂量", "高剂量", "组别", "1组", "2组", "3组", "4组"})
            EXPECT_EQ(text.find(hidden), std::string::npos) << coding << ": " << hidden;
        EXPECT_NE(text.find("TX-2026-07"), std::string::npos);
        // Each subject's code as standard output gives it (编码, 编号, …); one
        // label a row, so that pdftotext reads the labels one after another.
        std::size_t line = result.out.find('\n') + 1;
        int subjects = 0;
        while (line < result.out.size()) {
            const std::size_t tab = result.out.find('\t', line);
            const std::size_t idEnd = result.out.find('\t', tab + 1);
            const std::string code = result.out.substr(line, tab - line);
            const std::string id = result.out.substr(tab + 1, idEnd - tab - 1);
            const std::size_t label = text.find(id + "\n");
            ASSERT_NE(label, std::string::npos) << id;
            EXPECT_EQ(text.find("编码：", label), text.find("编码：" + code + "\n", label)) << id;
            line = result.out.find('\n', line) + 1;
            ++subjects;
        }
        EXPECT_EQ(subjects, 40);
    }
}

TEST(LabelsOnTheCommandLine, ARefusedSheetWritesNothingAndLeavesAnExistingFileAlone) {
    struct Case {
        std::vector<std::string> options;
        std::string message;
        bool afterTheRun;  // refused once the labels are laid out: the groups are shown
    };
    const std::vector<Case> cases = {
        {{"--label-layout", "50x50"},
         "此版式放不下：页宽210.0毫米减去左右页边距和列间距后，每列标签只剩4.2毫米宽，至少须10.0毫米。"
         "请减少列数、页边距或间距!\n",
         false},
        {{"--label-layout", "3×8 "}, "--label-layout 的值须为 3x8、4x10 或 列数x行数（如 2x5）：“3×8 ”\n", false},
        {{"--label-unit", "cage"},
         "每笼一张标签须有写笼号的列：名单中须有标题含“笼”或cage的列，且须给出 --design、--stratify、--measure "
         "或 --seed（名单的各列才随记录保存）\n",
         false},
        {{"--label-unit", "box"}, "--label-unit 的值须为 subject（每只动物一张）或 cage（每笼一张）：“box”\n", false},
        // A label 52.5 × 5.9 mm: the ID, group, weight and date fit in no size of type.
        {{"--label-layout", "4x50"}, "", true},
    };
    for (const Case& c : cases) {
        ScratchFolder folder;
        WriteWhole(folder / "labels.pdf", "the labels of another run");
        std::vector<std::string> arguments = {"group", kRats, "-g", "4", "--labels", "labels.pdf", "-r", "run.json"};
        arguments.insert(arguments.end(), c.options.begin(), c.options.end());
        const auto result = RunProgram(GROUPING_CLI, arguments, folder.Path());
        EXPECT_EQ(result.status, 2) << c.options[1];
        EXPECT_EQ(ReadWhole(folder / "labels.pdf"), "the labels of another run") << c.options[1];
        if (c.afterTheRun) {
            EXPECT_EQ(result.err.rfind("无法保存标签“labels.pdf”：", 0), 0u) << result.err;
            EXPECT_NE(result.out, "");
        } else {
            EXPECT_EQ(result.err, c.message);
            EXPECT_EQ(result.out, "");
            EXPECT_FALSE(std::filesystem::exists(folder / "run.json"));
        }
        // stdin, stdout, stderr, labels.pdf, and the record once the groups were made: nothing else.
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path()), {}), c.afterTheRun ? 5 : 4);
    }
    // Label options without --labels, and a name of another ending.
    ScratchFolder folder;
    EXPECT_EQ(RunProgram(GROUPING_CLI, {"group", kRats, "-g", "4", "--label-layout", "4x10"}, folder.Path()).err,
              "--label-layout、--label-unit 和 --no-label-qr 只用于 --labels\n");
    EXPECT_EQ(RunProgram(GROUPING_CLI, {"group", kRats, "-g", "4", "--labels", "labels.png"}, folder.Path()).err,
              "--labels 的文件名须以 .pdf 结尾：“labels.png”\n");
    EXPECT_EQ(
        RunProgram(GROUPING_CLI, {"group", kRats, "-g", "4", "--labels", "x.pdf", "-r", "./x.pdf"}, folder.Path()).err,
        "标签须保存为单独的文件：“x.pdf”已用于另一项输出\n");
}

TEST(LabelsOnTheCommandLine, ALabelACageNamesItsSubjects) {
    ScratchFolder folder;
    WriteWhole(folder / "mice.csv", "编号,体重,笼号\nM1,20,C1\nM2,21,C1\nM3,22,C2\nM4,23,C2\nM5,24,C3\nM6,25,C3\n");
    const auto result = RunProgram(
        GROUPING_CLI,
        {"group", "mice.csv", "-g", "2", "-e", "5", "--seed", "3", "--labels", "cages.pdf", "--label-unit", "cage"},
        folder.Path());
    ASSERT_EQ(result.status, 0) << result.err;
    const std::string text = PdfText(folder, "cages.pdf");
    for (const char* shown : {"C1\n", "C2\n", "C3\n", "M1", "M2", "M3", "M4", "M5", "M6"})
        EXPECT_NE(text.find(shown), std::string::npos) << shown << text;
    EXPECT_EQ(text.find("C1\n"), text.rfind("C1\n")) << "one label a cage";
}

}  // namespace
