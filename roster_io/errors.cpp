#include "roster_io/errors.h"

#include <string>

#include "safe_files/file_error.h"

namespace roster_io {
namespace {

std::string LinePrefix(std::int64_t line, std::int64_t column) {
    if (line <= 0) return {};
    std::string prefix = "第" + std::to_string(line) + "行";
    if (column > 0) prefix += "第" + std::to_string(column) + "列";
    return prefix + "：";
}

// Where a byte breaks the text's code: the byte within its line.
std::string BytePrefix(std::int64_t line, std::int64_t byte) {
    if (line <= 0) return {};
    if (byte <= 0) return LinePrefix(line, 0);
    return "第" + std::to_string(line) + "行第" + std::to_string(byte) + "个字节：";
}

}  // namespace

std::string SystemReason(int sysError) { return safe_files::SystemReason(sysError); }

std::string RenderReadError(ReadErrorCode code, std::int64_t line, std::int64_t column,
                            std::int64_t limit, int sysError) {
    const bool byByte = code == ReadErrorCode::kUnknownEncoding || code == ReadErrorCode::kDamagedUtf8;
    const std::string at = byByte ? BytePrefix(line, column) : LinePrefix(line, column);
    const std::string n = std::to_string(limit);
    switch (code) {
        case ReadErrorCode::kCannotOpenFile: return "无法读取文件：" + SystemReason(sysError);
        case ReadErrorCode::kNotARegularFile:
            return "无法读取文件：" + safe_files::FileTypeReason(static_cast<unsigned>(sysError));
        case ReadErrorCode::kInputTooLarge:
            return at + "内容超过" + std::to_string(limit / (1024 * 1024)) + " MB，无法读取";
        case ReadErrorCode::kUnknownEncoding:
            return at + "无法识别文字编码（既不是UTF-8也不是GB18030）";
        case ReadErrorCode::kDamagedUtf8: return at + "UTF-8编码有误（文件可能已损坏或不完整）";
        case ReadErrorCode::kNulByte: return at + "含有空字符，不是文本内容";
        case ReadErrorCode::kUnclosedQuote: return at + "引号未闭合";
        case ReadErrorCode::kTooManyRows: return at + "超过了" + n + "行的上限";
        case ReadErrorCode::kTooManyColumns: return at + "超过了" + n + "列的上限";
        case ReadErrorCode::kTooManyCells: return at + "单元格总数超过了" + n + "个的上限";
        case ReadErrorCode::kCellTooLong: return at + "单元格超过" + n + "个字符";
        case ReadErrorCode::kUnclosedHtmlMarkup: return at + "HTML内容不完整（有未结束的标记）";
    }
    return at + "无法读取";
}

std::string RenderWriteError(WriteErrorCode code, int sysError, std::int64_t row,
                             std::int64_t column, const std::string& detail) {
    switch (code) {
        case WriteErrorCode::kCannotWriteFile: return "无法写入文件：" + SystemReason(sysError);
        case WriteErrorCode::kTargetReadOnly: return std::string("无法写入文件：") + safe_files::kReadOnlyTargetReason;
        case WriteErrorCode::kTargetNotARegularFile:
            return "无法写入文件：" + safe_files::FileTypeReason(static_cast<unsigned>(sysError));
        case WriteErrorCode::kCellTooLongForXlsx:
            return LinePrefix(row, column) + "单元格超过32767个字符，XLSX文件无法保存";
        case WriteErrorCode::kTooManyRowsForXlsx: return "超过1048576行，XLSX文件无法保存";
        case WriteErrorCode::kTooManyColumnsForXlsx: return "超过16384列，XLSX文件无法保存";
        case WriteErrorCode::kXlsxLibraryFailed: return "无法生成XLSX文件（" + detail + "）";
    }
    return "无法写入文件";
}

ReadError::ReadError(ReadErrorCode code, std::int64_t line, std::int64_t column,
                     std::int64_t limit, int sysError)
    : std::runtime_error(RenderReadError(code, line, column, limit, sysError)),
      code_(code), line_(line), column_(column), limit_(limit), sysError_(sysError) {}

WriteError::WriteError(WriteErrorCode code, int sysError, std::int64_t row, std::int64_t column,
                       std::string detail)
    : std::runtime_error(RenderWriteError(code, sysError, row, column, detail)),
      code_(code), sysError_(sysError), row_(row), column_(column), detail_(std::move(detail)) {}

}  // namespace roster_io
