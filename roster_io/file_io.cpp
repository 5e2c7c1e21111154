/*
 * Reads and writes whole files through safe_files and turns its FileError into this library's
 * ReadError or WriteError. Both directions take the same path: the work is done inside a try
 * block, and a failure is translated in detail from its problem kind and system error. Exceptions
 * of other types pass through untranslated.
 */
#include "roster_io/file_io.h"

#include <cerrno>

#include "limits/limits.h"
#include "roster_io/errors.h"
#include "roster_io/file_error_mapping.h"
#include "safe_files/regular_file_reader.h"
#include "safe_files/safe_file_writer.h"

namespace roster_io {

namespace detail {

// sizeLimit travels with kInputTooLarge so that the message can name the limit; the FileError
// supplies the rest.
ReadError ToReadError(const safe_files::FileError& error, std::int64_t sizeLimit) {
    switch (error.problem()) {
        case safe_files::FileProblem::kTooLarge: return {ReadErrorCode::kInputTooLarge, 0, 0, sizeLimit};
        case safe_files::FileProblem::kNotARegularFile:
            return {ReadErrorCode::kNotARegularFile, 0, 0, 0, static_cast<int>(error.fileType())};
        case safe_files::FileProblem::kReadOnlyTarget:  // a reader does not replace anything
        case safe_files::FileProblem::kSystemError: break;
    }
    // An error without a system code is reported as EIO, so the ReadError does not carry 0, which
    // would read as success.
    return {ReadErrorCode::kCannotOpenFile, 0, 0, 0, error.systemError() != 0 ? error.systemError() : EIO};
}

WriteError ToWriteError(const safe_files::FileError& error) {
    switch (error.problem()) {
        case safe_files::FileProblem::kReadOnlyTarget: return WriteError(WriteErrorCode::kTargetReadOnly);
        case safe_files::FileProblem::kNotARegularFile:
            return WriteError(WriteErrorCode::kTargetNotARegularFile, static_cast<int>(error.fileType()));
        // A size limit concerns reading, so here it counts as an ordinary write failure.
        case safe_files::FileProblem::kTooLarge:
        case safe_files::FileProblem::kSystemError: break;
    }
    return WriteError(WriteErrorCode::kCannotWriteFile, error.systemError() != 0 ? error.systemError() : EIO);
}

}  // namespace detail

std::string ReadFileBytes(const std::string& path) {
    try {
        return safe_files::ReadRegularFile(path, limits::kMaxInputBytes);
    } catch (const safe_files::FileError& error) {
        throw detail::ToReadError(error, static_cast<std::int64_t>(limits::kMaxInputBytes));
    }
}

void WriteTextFile(const std::string& path, std::string_view bytes) {
    try {
        safe_files::WriteWholeFile(path, bytes);
    } catch (const safe_files::FileError& error) {
        throw detail::ToWriteError(error);
    }
}

void WriteTextFile(const std::string& path, std::string_view bytes, const WriteStep& write) {
    try {
        safe_files::SafeFileWriter file(path);
        file.Write(bytes, write);
        // Commit comes after the complete Write: when Write throws, this line is not reached and
        // path is not replaced.
        file.Commit();
    } catch (const safe_files::FileError& error) {
        throw detail::ToWriteError(error);
    }
}

}  // namespace roster_io
