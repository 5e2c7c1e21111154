#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <system_error>

#include "run_record/record_file.h"

namespace run_record {

namespace {

std::string Named(const std::filesystem::path& path) { return "“" + path.string() + "”"; }

}  // namespace

void SaveRecordFile(const std::filesystem::path& path, const RunRecord& record) {
    const std::string text = SaveRecord(record);
    std::filesystem::path temporary = path;
    temporary += ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        if (!out) throw RecordError("无法写入文件" + Named(path) + "。");  // cannot write the file
        out.write(text.data(), static_cast<std::streamsize>(text.size()));
        out.flush();
        if (!out) {
            out.close();
            std::error_code ignored;
            std::filesystem::remove(temporary, ignored);
            throw RecordError("无法写入文件" + Named(path) + "。");
        }
    }
    std::error_code error;
    std::filesystem::rename(temporary, path, error);
    if (error) {
        std::error_code ignored;
        std::filesystem::remove(temporary, ignored);
        throw RecordError("无法写入文件" + Named(path) + "。");
    }
}

RunRecord LoadRecordFile(const std::filesystem::path& path, const Sha256Function& sha256) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw RecordError("无法打开文件" + Named(path) + "。");  // cannot open the file
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    if (size < 0) throw RecordError("无法读取文件" + Named(path) + "。");  // cannot read the file
    const std::string tooLarge = RecordSizeRefusal(static_cast<std::uint64_t>(size), AvailableMemoryBytes());
    if (!tooLarge.empty()) throw RecordError(tooLarge);
    in.seekg(0, std::ios::beg);
    std::string text(static_cast<std::size_t>(size), '\0');
    in.read(text.data(), size);
    if (in.gcount() != size) throw RecordError("无法读取文件" + Named(path) + "。");
    return ParseRecord(text, sha256);
}

}  // namespace run_record
