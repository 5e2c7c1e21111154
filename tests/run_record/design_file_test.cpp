// The design file: saved and opened again unchanged, and every file this
// program did not write for a design refused with a reason naming what was found.

#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <string>

#include "run_record/design_file.h"

namespace {

// Builds the design most tests here start from. The refusal table edits its saved text and names
// columns by place, so the order and captions matter: the column at index 2 is "columns[2]" in a
// member path and "第3列" in a sentence counted from 1.
core::Design SexAndTumourDesign() {
    core::Design design;
    design.columns = {{"性别", core::ColumnRole::kStratum, "", core::WeightReading::kDecimal},
                      {"肿瘤体积", core::ColumnRole::kMeasure, "0.1", core::WeightReading::kDecimal},
                      {"笼位", core::ColumnRole::kNote, "", core::WeightReading::kDecimal},
                      {"批次", core::ColumnRole::kStratum, "", core::WeightReading::kDecimal},
                      {"年龄（周）", core::ColumnRole::kMeasure, "0.05 ", core::WeightReading::kWholeNumber}};
    design.balanceWithinStrata = true;
    design.weights = core::WeightReading::kDecimal;
    // The largest value 32 bits hold. The refusal table raises it by one, to 4294967296, and
    // expects that to be refused.
    design.seed = {core::SeedSource::kTyped, 4294967295u};
    return design;
}

// Compares only what the file stores. It returns void because ASSERT_EQ needs that, and a failed
// ASSERT_EQ leaves this helper, not the test that called it.
void ExpectSameDesign(const core::Design& read, const core::Design& written) {
    // Checked first, since the loop indexes both lists by the same i and a shorter list would be
    // read past its end.
    ASSERT_EQ(read.columns.size(), written.columns.size());
    for (std::size_t i = 0; i < read.columns.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(read.columns[i].caption, written.columns[i].caption);
        EXPECT_EQ(read.columns[i].role, written.columns[i].role);
        // Tolerance and reading are written for measures alone; the saved text below has just a
        // caption and a role for strata and notes. Values set on those columns would not come
        // back, so they are not compared.
        if (written.columns[i].role != core::ColumnRole::kMeasure) continue;
        EXPECT_EQ(read.columns[i].toleranceText, written.columns[i].toleranceText);
        EXPECT_EQ(read.columns[i].reading, written.columns[i].reading);
    }
    EXPECT_EQ(read.balanceWithinStrata, written.balanceWithinStrata);
    EXPECT_EQ(read.weights, written.weights);
    EXPECT_EQ(read.seed.source, written.seed.source);
    // Compared for every seed source. A "value" member is refused beside a "process" seed, so a
    // design whose seed was not typed should hold 0 here to compare equal after reading.
    EXPECT_EQ(read.seed.typed, written.seed.typed);
}

TEST(DesignFile, SavedDesignsOpenUnchanged) {
    core::Design plain;
    core::Design system = SexAndTumourDesign();
    system.seed = {core::SeedSource::kOperatingSystem, 0};
    system.balanceWithinStrata = false;
    core::Design awkward;  // a caption of bytes that are not UTF-8, texts with quotes and control bytes
    // The first caption starts with a byte that cannot begin a UTF-8 sequence. The second has a
    // quote, a backslash and a tab, and its tolerance ends in a line break; JSON allows none of
    // these raw in a string, so each has to be escaped and restored.
    awkward.columns = {{"\xB4\xF3\xCA\xF3", core::ColumnRole::kNote, "", core::WeightReading::kDecimal},
                       {"体\"重\\2\t", core::ColumnRole::kMeasure, "1e-3\n", core::WeightReading::kDecimal}};
    // A typed 0 is a seed in its own right and must still be marked as typed after reading.
    awkward.seed = {core::SeedSource::kTyped, 0};
    for (const core::Design* design : {&plain, &system, &awkward}) {
        const std::string text = run_record::SaveDesign(*design);
        const core::Design read = run_record::ParseDesign(text);
        ExpectSameDesign(read, *design);
        // Saving what was read must give the same bytes, so opening and saving a design does not
        // alter its file.
        EXPECT_EQ(run_record::SaveDesign(read), text);
    }
    // The members as a hand or another tool would write them.
    EXPECT_EQ(
        run_record::SaveDesign(SexAndTumourDesign()),
        "{\n\t\"format\": \"subject-grouping-design\",\n\t\"version\": 1,\n\t\"columns\": [\n"
        "\t\t{\"caption\": \"性别\", \"role\": \"stratum\"},\n"
        "\t\t{\"caption\": \"肿瘤体积\", \"role\": \"measure\", \"tolerance\": \"0.1\", \"reading\": \"decimal\"},\n"
        "\t\t{\"caption\": \"笼位\", \"role\": \"note\"},\n"
        "\t\t{\"caption\": \"批次\", \"role\": \"stratum\"},\n"
        "\t\t{\"caption\": \"年龄（周）\", \"role\": \"measure\", \"tolerance\": \"0.05 \", \"reading\": "
        "\"whole-number\"}\n\t],\n"
        "\t\"balanceWithinStrata\": true,\n\t\"weightReading\": \"decimal\",\n"
        "\t\"seed\": {\"source\": \"typed\", \"value\": 4294967295}\n}\n");
    // Written by hand in another layout, it reads the same.
    const core::Design compact = run_record::ParseDesign(
        R"({"seed":{"value":7,"source":"typed"},"weightReading":"whole-number","balanceWithinStrata":false,)"
        R"("columns":[{"role":"measure","reading":"decimal","tolerance":"0.2","caption":"肿瘤体积"}],)"
        R"("version":1,"format":"subject-grouping-design"})");
    ASSERT_EQ(compact.columns.size(), 1u);
    EXPECT_EQ(compact.columns[0].toleranceText, "0.2");
    EXPECT_EQ(compact.seed.typed, 7u);
}

// The design above with one change, as text.
std::string Edited(const std::string& from, const std::string& to) {
    // Saves a fresh design each time, so edits never build on one another.
    std::string text = run_record::SaveDesign(SexAndTumourDesign());
    // Finds the first match only. Replacing "role": "stratum"} therefore changes column 0 and
    // leaves 批次, the other stratum, alone.
    const std::size_t at = text.find(from);
    // An edit that no longer matches the saved layout fails the test here, with the text it looked
    // for, instead of quietly testing an unedited design.
    EXPECT_NE(at, std::string::npos) << from;
    // Calling replace with npos would throw std::out_of_range, so the unedited text is returned
    // once the failure is recorded.
    return at == std::string::npos ? text : text.replace(at, from.size(), to);
}

// One row of the refusal table: a label for the failure trace, the text to parse, and the whole
// message expected from it.
struct Refusal {
    const char* what;
    std::string text;
    std::string message;
};

TEST(DesignFile, EveryFaultIsRefusedNamingWhatWasFound) {
    const std::string record = R"({"format": "subject-grouping-run-record", "version": 2})";
    std::string columns;  // 65 notes
    for (int i = 0; i < 65; ++i) {
        // The comma goes before every item but the first. The captions run from c0 to c64, all
        // different, so the column limit is what refuses the text and not a duplicate caption.
        columns += std::string(i ? "," : "") + R"({"caption": "c)" + std::to_string(i) + R"(", "role": "note"})";
    }
    // Each row has one expected reason, so several also fix which check comes first. The oversize
    // text is all blanks, yet its size is reported and not that it is empty. For "cut short", the
    // first 40 bytes end with the line break after the format member, so the fault lies at byte
    // 41, one past the end. Captions are compared without their outer blanks but quoted as
    // written.
    const Refusal refusals[] = {
        {"another program", R"({"format": "lab-tool-layout", "version": 1})",
         "文件不是本程序的分组设计（格式名为“lab-tool-layout”）。"},
        {"a run record", record, "文件是分组运行记录，不是分组设计；请打开分组设计文件。"},
        {"no format name", R"({"version": 1})", "文件不是本程序的分组设计（没有格式名）。"},
        {"not an object", "[1]", "文件不是本程序的分组设计（没有格式名）。"},
        {"another version", Edited("\"version\": 1", "\"version\": 3"),
         "分组设计的格式版本为3，本程序只能读取版本1和2。"},
        {"a version as text", Edited("\"version\": 1", "\"version\": \"1\""),
         "分组设计的格式版本无效，本程序只能读取版本1和2。"},
        {"missing member", Edited("\t\"balanceWithinStrata\": true,\n", ""),
         "设计文件不完整：缺少“balanceWithinStrata”项。"},
        {"missing role", Edited("\"caption\": \"笼位\", \"role\": \"note\"", "\"caption\": \"笼位\""),
         "设计文件不完整：缺少“columns[2].role”项。"},
        {"missing typed value", Edited(", \"value\": 4294967295", ""), "设计文件不完整：缺少“seed.value”项。"},
        {"unknown member", Edited("\"version\": 1,", "\"version\": 1, \"author\": \"x\","),
         "设计文件中有本程序不认识的“author”项。"},
        {"tolerance on a stratum", Edited("\"role\": \"stratum\"}", "\"role\": \"stratum\", \"tolerance\": \"0.1\"}"),
         "设计文件中有本程序不认识的“columns[0].tolerance”项。"},
        {"value with another seed", Edited("\"typed\"", "\"process\""), "设计文件中有本程序不认识的“seed.value”项。"},
        {"unknown role", Edited("\"role\": \"note\"", "\"role\": \"remark\""),
         "设计文件中“columns[2].role”项的值无效。"},
        {"unknown reading", Edited("\"reading\": \"decimal\"", "\"reading\": \"float\""),
         "设计文件中“columns[1].reading”项的值无效。"},
        {"seed beyond 32 bits", Edited("4294967295", "4294967296"), "设计文件中“seed.value”项的值无效。"},
        {"a flag as text", Edited("\"balanceWithinStrata\": true", "\"balanceWithinStrata\": \"true\""),
         "设计文件中“balanceWithinStrata”项的类型不对。"},
        {"duplicate caption", Edited("\"笼位\"", "\"性别\""), "分组设计中第3列“性别”与第1列的标题相同。"},
        {"duplicate caption but for blanks", Edited("\"笼位\"", "\" 性别 \""),
         "分组设计中第3列“ 性别 ”与第1列的标题相同。"},
        {"blank caption", Edited("\"笼位\"", "\"  \""), "分组设计的第3列没有标题。"},
        {"measure without tolerance", Edited("\"tolerance\": \"0.1\", ", ""),
         "分组设计中均衡指标第2列“肿瘤体积”没有误差范围。"},
        {"measure with a blank tolerance", Edited("\"tolerance\": \"0.1\"", "\"tolerance\": \" \""),
         "分组设计中均衡指标第2列“肿瘤体积”没有误差范围。"},
        {"a member twice", Edited("\"version\": 1,", "\"version\": 1, \"version\": 1,"),
         "设计文件中“version”项出现了不止一次。"},
        {"too many columns",
         R"({"format": "subject-grouping-design", "version": 1, "columns": [)" + columns +
             R"(], "balanceWithinStrata": false, "weightReading": "decimal", "seed": {"source": "process"}})",
         "分组设计有65列，超过本程序的上限64列。"},
        {"cut short", run_record::SaveDesign(SexAndTumourDesign()).substr(0, 40),
         "文件不是完整的JSON文本（第41字节处出错），可能被截断或改动过。"},
        {"empty", " \n", "文件是空的，不是分组设计。"},
        {"oversize", std::string(run_record::kMaxDesignFileBytes + 1, ' '),
         "文件有" + std::to_string(run_record::kMaxDesignFileBytes + 1) + "字节，超过分组设计文件的上限" +
             std::to_string(run_record::kMaxDesignFileBytes) + "字节。"},
    };
    for (const Refusal& refusal : refusals) {
        SCOPED_TRACE(refusal.what);
        // Only DesignFileError is caught. Any other exception leaves the loop and fails the test,
        // and the rows after it are not run.
        try {
            run_record::ParseDesign(refusal.text);
            // Reached only if the text was accepted; without it an accepted fault would pass
            // unnoticed.
            ADD_FAILURE() << "read";
        } catch (const run_record::DesignFileError& error) {
            EXPECT_EQ(error.what(), refusal.message);
        }
    }
}

TEST(DesignFile, ACaptionLongerThanACellHoldsIsRefused) {
    std::string caption;
    // Each 字 takes three bytes in UTF-8, so the caption has 32768 characters but 98304 bytes. The
    // expected message shows that the limit of 32767 counts characters, and the caption is just
    // one over it.
    for (int i = 0; i < 32768; ++i) caption += "字";
    try {
        run_record::ParseDesign(Edited("\"笼位\"", "\"" + caption + "\""));
        ADD_FAILURE() << "read";
    } catch (const run_record::DesignFileError& error) {
        EXPECT_EQ(std::string(error.what()),
                  "设计文件中“columns[2].caption”项有32768个字符，超过本程序的上限32767个。");
    }
}

TEST(DesignFile, SavedAndOpenedThroughFiles) {
    // The process id in the folder name keeps test processes running at the same time out of each
    // other's files.
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("design-file-test-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    // The file name is not ASCII, so paths of this kind are covered as well.
    const std::filesystem::path path = folder / "设计.json";
    run_record::SaveDesignFile(path, SexAndTumourDesign());
    ExpectSameDesign(run_record::LoadDesignFile(path), SexAndTumourDesign());
    // Saving again replaces the file whole.
    run_record::SaveDesignFile(path, core::Design{});
    // The default design is shorter than the one saved before it. Any remains of the old text
    // would break the JSON or bring columns back.
    EXPECT_TRUE(run_record::LoadDesignFile(path).columns.empty());
    // A folder given as the file, a missing file and a missing parent folder must all end in
    // DesignFileError, so callers need to catch one type only. Saving does not create the parent
    // folder.
    EXPECT_THROW(run_record::LoadDesignFile(folder), run_record::DesignFileError);
    EXPECT_THROW(run_record::LoadDesignFile(folder / "missing.json"), run_record::DesignFileError);
    EXPECT_THROW(run_record::SaveDesignFile(folder / "no-such-folder" / "d.json", core::Design{}),
                 run_record::DesignFileError);
    {
        // The inner block closes the stream, which flushes it, before the file is loaded below.
        std::ofstream big(folder / "big.json", std::ios::binary);
        big << std::string(run_record::kMaxDesignFileBytes + 1, ' ');
    }
    try {
        run_record::LoadDesignFile(folder / "big.json");
        ADD_FAILURE() << "read";
    } catch (const run_record::DesignFileError& error) {
        // Looks for the phrase about the limit only, so the test does not depend on the rest of
        // the message.
        EXPECT_NE(std::string(error.what()).find("超过分组设计文件的上限"), std::string::npos) << error.what();
    }
    std::filesystem::remove_all(folder);
}

}  // namespace
