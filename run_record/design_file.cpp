/*
 * Turns a design into the text of a design file and back, and moves that text to and from disk.
 * Loading goes from a size-limited read to ParseDesign, which parses strictly, settles the format
 * and version, reads the members shared with run records, and then those that only version 2 has.
 * Saving picks the version from whether the design has a plan. Failures of file access and
 * refusals of content both reach the caller as DesignFileError.
 */
#include "run_record/design_file.h"

#include <rapidjson/document.h>

#include "core/blind_codes.h"
#include "run_record/plan_json.h"
#include "run_record/record_file.h"
#include "run_record/strict_json.h"
#include "safe_files/file_error.h"
#include "safe_files/regular_file_reader.h"
#include "safe_files/safe_file_writer.h"

namespace run_record {

namespace {

// Also handed to kDesignVoice, so that faults reported through the strict reader become
// DesignFileError too.
[[noreturn]] void Refuse(const std::string& message) { throw DesignFileError(message); }

const strict_json::Voice kDesignVoice{"设计文件", Refuse};

std::string Named(const std::filesystem::path& path) { return "“" + path.string() + "”"; }

// The design file's version, 1 or 2.
std::int64_t CheckFormat(const strict_json::Reader& in, const rapidjson::Value& root) {
    if (!root.IsObject() || !root.HasMember("format")) {
        Refuse("文件不是本程序的分组设计（没有格式名）。");  // not this program's design (no format name)
    }
    const rapidjson::Value& format = root["format"];
    if (!format.IsString()) Refuse("文件不是本程序的分组设计（格式名无效）。");  // (format name invalid)
    // Built with the explicit length so that a name containing a NUL character is compared whole,
    // not cut short.
    const std::string name(format.GetString(), format.GetStringLength());
    // A run record gets its own message because it is a file of this program, just opened in the
    // wrong place.
    if (name == kRecordFormatName) {
        // "the file is a run record, not a design"
        Refuse("文件是分组运行记录，不是分组设计；请打开分组设计文件。");
    }
    if (name != kDesignFormatName) {
        Refuse("文件不是本程序的分组设计（格式名为" + strict_json::Quoted(name) + "）。");  // (its format name is "…")
    }
    const rapidjson::Value& version = in.Member(root, "version", "");
    if (version.IsInt64() &&
        (version.GetInt64() == kDesignFormatVersion || version.GetInt64() == kPlannedDesignFormatVersion))
        return version.GetInt64();
    const std::string readable = "本程序只能读取版本" + std::to_string(kDesignFormatVersion) + "和" +
                                 std::to_string(kPlannedDesignFormatVersion) + "。";
    // A number such as 1.0 or a string is no Int64 and ends here, while an integer such as 3 gets
    // the next message, which names it.
    if (!version.IsInt64()) Refuse("分组设计的格式版本无效，" + readable);  // the version is invalid; only 1 is read
    // "the design's format version is N; this program reads version 1 only"
    Refuse("分组设计的格式版本为" + std::to_string(version.GetInt64()) + "，" + readable);
}

}  // namespace

std::string SaveDesign(const core::Design& design) {
    const bool planned = !design.plan.IsEmpty();
    std::string out = "{\n\t\"format\": \"";
    out.append(kDesignFormatName).append("\",\n\t\"version\": ");
    out.append(std::to_string(planned ? kPlannedDesignFormatVersion : kDesignFormatVersion));
    out.append(",\n");
    // The shared members end without a comma or line end, so each version 2 member below brings
    // its own leading ",\n".
    detail::WriteDesignMembers(out, design, "\t");
    if (planned) {
        out.append(",\n\t\"treatments\": ");
        detail::WriteTreatments(out, design.plan.treatments);
        out.append(",\n\t\"blinding\": \"").append(core::BlindCodingName(design.plan.coding)).append("\"");
        out.append(",\n\t\"study\": ");
        detail::WriteStudy(out, design.plan.study);
    }
    out.append("\n}\n");
    return out;
}

core::Design ParseDesign(std::string_view text) {
    // Checked here as well as in LoadDesignFile, since text can reach this function without coming
    // from a file.
    if (text.size() > kMaxDesignFileBytes) {
        // "the file has N bytes, more than a design file can have (M)"
        Refuse("文件有" + std::to_string(text.size()) + "字节，超过分组设计文件的上限" +
               std::to_string(kMaxDesignFileBytes) + "字节。");
    }
    if (text.find_first_not_of(" \t\r\n") == std::string_view::npos) Refuse("文件是空的，不是分组设计。");  // empty
    rapidjson::Document document;
    strict_json::Parse(document, text, kDesignVoice);
    const strict_json::Reader in(kDesignVoice, kMaxRecordTextChars);
    const std::int64_t version = CheckFormat(in, document);
    core::Design design = detail::ReadDesignMembers(in, document, "");
    if (version == kDesignFormatVersion) {
        // A version 1 text that carries "treatments", "blinding" or "study" is refused here, not
        // read with those members ignored.
        in.NoOtherMembers(document, {"format", "version", "columns", "balanceWithinStrata", "weightReading", "seed"},
                          "");
        return design;
    }
    design.plan.treatments = detail::ReadTreatments(in, document, "");
    design.plan.coding = detail::ReadCoding(in, in.Member(document, "blinding", ""), "blinding", true);
    design.plan.study = detail::ReadStudy(in, document, "");
    in.NoOtherMembers(document,
                      {"format", "version", "columns", "balanceWithinStrata", "weightReading", "seed", "treatments",
                       "blinding", "study"},
                      "");
    // "a design of version 2 without treatments, blinding or study: saved as version 1"
    if (design.plan.IsEmpty()) Refuse("分组设计的格式版本为2，却没有处理、盲法编码或研究信息。");
    return design;
}

void SaveDesignFile(const std::filesystem::path& path, const core::Design& design) {
    const std::string text = SaveDesign(design);
    try {
        safe_files::WriteWholeFile(path.string(), text);
    } catch (const safe_files::FileError& error) {
        throw DesignFileError("无法写入文件" + Named(path) + "：" + error.what() + "。");  // cannot write the file: why
    }
}

core::Design LoadDesignFile(const std::filesystem::path& path) {
    std::string text;
    try {
        // Only the read is inside the try: an oversized file gets a message with the limit, other
        // file errors keep their reason, and ParseDesign's refusals pass through unchanged.
        text = safe_files::ReadRegularFile(path.string(), kMaxDesignFileBytes);
    } catch (const safe_files::FileError& error) {
        if (error.problem() == safe_files::FileProblem::kTooLarge) {
            Refuse("文件" + Named(path) + "超过分组设计文件的上限" + std::to_string(kMaxDesignFileBytes) + "字节。");
        }
        throw DesignFileError("无法打开文件" + Named(path) + "：" + error.what() + "。");  // cannot open the file: why
    }
    return ParseDesign(text);
}

}  // namespace run_record
