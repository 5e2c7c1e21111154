/*
 * Moves a record between memory and disk: saving turns it into text for the file writer, loading
 * reads the bytes under a size limit and hands them to ParseRecord. A FileError from either
 * direction is rethrown as a RecordError.
 */
#include <algorithm>
#include <optional>
#include <string>
#include <system_error>

#include "run_record/record_file.h"
#include "safe_files/file_error.h"
#include "safe_files/regular_file_reader.h"
#include "safe_files/safe_file_writer.h"

namespace run_record {

namespace {

std::string Named(const std::filesystem::path& path) { return "“" + path.string() + "”"; }

}  // namespace

void SaveRecordFile(const std::filesystem::path& path, const RunRecord& record) {
    const std::string text = SaveRecord(record);
    try {
        safe_files::WriteWholeFile(path.string(), text);
    } catch (const safe_files::FileError& error) {
        throw RecordError("无法写入文件" + Named(path) + "：" + error.what() + "。");  // cannot write the file: why
    }
}

RunRecord LoadRecordFile(const std::filesystem::path& path, const Sha256Function& sha256) {
    // Measured once, so that the limit given to the reader and the reason given in a refusal rest
    // on the same figure.
    const std::optional<std::uint64_t> available = AvailableMemoryBytes();
    std::string text;
    try {
        text = safe_files::ReadRegularFile(path.string(), ReadableRecordBytes(available));
    } catch (const safe_files::FileError& error) {
        if (error.problem() == safe_files::FileProblem::kTooLarge) {
            // Named by the file's size when it can be told, else as just past the limit.
            std::error_code unknown;
            const std::uint64_t size = std::filesystem::file_size(path, unknown);
            // The size is raised to at least one byte past the limit because the file may have
            // shrunk since the read, and RecordSizeRefusal returns an empty text for a size it
            // accepts.
            throw RecordError(
                RecordSizeRefusal(unknown ? error.limit() + 1 : std::max(size, error.limit() + 1), available));
        }
        throw RecordError("无法打开文件" + Named(path) + "：" + error.what() + "。");  // cannot open the file: why
    }
    return ParseRecord(text, sha256);
}

}  // namespace run_record
