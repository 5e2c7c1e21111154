/*
 * Turns error codes and their values into the Chinese messages that ReadError and WriteError
 * carry. The constructors render the text once and hand it to std::runtime_error, while the raw
 * values stay in the fields. InSheet renders a read message again from those fields to add the
 * sheet name and, for a cell, its reference. What column and sysError mean depends on the code, so
 * a case here must agree with the code that throws it.
 */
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

// A cell as a spreadsheet names it: column letters and row (B12).
std::string CellReference(std::int64_t line, std::int64_t column) {
    // Column letters have no zero digit, hence the c - 1 in both steps. Column 28 gives 27 % 26 =
    // 1, so B, then 27 / 26 = 1, so A in front: AB. Column 26 gives Z and stops, as 25 / 26 is 0.
    std::string letters;
    for (std::int64_t c = column; c > 0; c = (c - 1) / 26)
        letters.insert(letters.begin(), static_cast<char>('A' + (c - 1) % 26));
    return letters + std::to_string(line);
}

}  // namespace

std::string SystemReason(int sysError) { return safe_files::SystemReason(sysError); }

std::string RenderReadError(ReadErrorCode code, std::int64_t line, std::int64_t column, std::int64_t limit,
                            int sysError, const std::string& detail) {
    const bool byByte = code == ReadErrorCode::kUnknownEncoding || code == ReadErrorCode::kDamagedUtf8;
    // Empty when no line is known, so the cases below can put it in front without a check.
    const std::string at = byByte ? BytePrefix(line, column) : LinePrefix(line, column);
    const std::string n = std::to_string(limit);
    switch (code) {
        case ReadErrorCode::kCannotOpenFile: return "无法读取文件：" + SystemReason(sysError);
        case ReadErrorCode::kNotARegularFile:
            return "无法读取文件：" + safe_files::FileTypeReason(static_cast<unsigned>(sysError));
        case ReadErrorCode::kInputTooLarge:
            // Whole-number division: a limit that is not a multiple of 1024 * 1024 is shown
            // rounded down.
            return at + "内容超过" + std::to_string(limit / (1024 * 1024)) + " MB，无法读取";
        case ReadErrorCode::kUnknownEncoding: return at + "无法识别文字编码（既不是UTF-8也不是GB18030）";
        case ReadErrorCode::kDamagedUtf8: return at + "UTF-8编码有误（文件可能已损坏或不完整）";
        case ReadErrorCode::kNulByte: return at + "含有空字符，不是文本内容";
        case ReadErrorCode::kUnclosedQuote: return at + "引号未闭合";
        case ReadErrorCode::kTooManyRows: return at + "超过了" + n + "行的上限";
        case ReadErrorCode::kTooManyColumns: return at + "超过了" + n + "列的上限";
        case ReadErrorCode::kTooManyCells: return at + "单元格总数超过了" + n + "个的上限";
        case ReadErrorCode::kCellTooLong: return at + "单元格超过" + n + "个字符";
        case ReadErrorCode::kUnclosedHtmlMarkup: return at + "HTML内容不完整（有未结束的标记）";
        case ReadErrorCode::kNotAWorkbook: return "不是XLSX或ODS工作簿（" + detail + "）";
        case ReadErrorCode::kDamagedWorkbook: return "工作簿已损坏（" + detail + "）";
        case ReadErrorCode::kEncryptedWorkbook:
            return "工作簿设有打开密码（已加密），无法读取；请在电子表格程序中取消密码后另存再打开";
        case ReadErrorCode::kLegacyWorkbook:
            return "这是旧版Excel（.xls）等复合文档格式，无法读取；请另存为XLSX、ODS或CSV后再打开";
        case ReadErrorCode::kNoSheet: return "工作簿中没有工作表";
        case ReadErrorCode::kNoSuchSheet:
            // An empty detail means the sheet was chosen by number, which then travels in column.
            return detail.empty() ? "工作簿中没有第" + std::to_string(column) + "个工作表"
                                  : "工作簿中没有名为“" + detail + "”的工作表";
        case ReadErrorCode::kMissingSheetPart: return "工作簿不完整：缺少" + detail;
        case ReadErrorCode::kXmlDoctype: return "工作簿中的" + detail + "含有文档类型声明（DTD），为安全起见不予读取";
        case ReadErrorCode::kUnpackedTooLarge:
            return "工作簿解压后的内容超过" + std::to_string(limit / (1024 * 1024)) + " MB，无法读取";
        case ReadErrorCode::kTooManyParts: return "工作簿的压缩包中有超过" + n + "个文件，无法读取";
        case ReadErrorCode::kMergedCell: return at + "是合并单元格的一部分，无法作为名单读取（请先取消合并）";
        case ReadErrorCode::kFormulaWithoutValue:
            return at + "公式没有保存计算结果（请在电子表格程序中重新计算并保存后再打开）";
    }
    // Reached only by a value outside the named codes. With no default label above, a compiler can
    // warn when a new code lacks its case.
    return at + "无法读取";
}

std::string RenderWriteError(WriteErrorCode code, int sysError, std::int64_t row, std::int64_t column,
                             const std::string& detail) {
    switch (code) {
        case WriteErrorCode::kCannotWriteFile: return "无法写入文件：" + SystemReason(sysError);
        case WriteErrorCode::kTargetReadOnly: return std::string("无法写入文件：") + safe_files::kReadOnlyTargetReason;
        case WriteErrorCode::kTargetNotARegularFile:
            return "无法写入文件：" + safe_files::FileTypeReason(static_cast<unsigned>(sysError));
        // The one write message that tells the place; the other cases leave row and column out of
        // the text. The three XLSX limits are the format's own and stand as literals, not taken
        // from a parameter.
        case WriteErrorCode::kCellTooLongForXlsx:
            return LinePrefix(row, column) + "单元格超过32767个字符，XLSX文件无法保存";
        case WriteErrorCode::kTooManyRowsForXlsx: return "超过1048576行，XLSX文件无法保存";
        case WriteErrorCode::kTooManyColumnsForXlsx: return "超过16384列，XLSX文件无法保存";
        case WriteErrorCode::kXlsxLibraryFailed: return "无法生成XLSX文件（" + detail + "）";
    }
    return "无法写入文件";
}

// The base class is initialised first, so the message is rendered while detail is still whole;
// only afterwards is it moved into its field.
ReadError::ReadError(ReadErrorCode code, std::int64_t line, std::int64_t column, std::int64_t limit, int sysError,
                     std::string detail)
    : std::runtime_error(RenderReadError(code, line, column, limit, sysError, detail)),
      code_(code),
      line_(line),
      column_(column),
      limit_(limit),
      sysError_(sysError),
      detail_(std::move(detail)) {}

// std::runtime_error cannot change its text once built, so placing an error in a sheet needs a
// second object: the fields are copied and the finished message is passed in.
ReadError::ReadError(const ReadError& error, const std::string& sheetName, std::string message)
    : std::runtime_error(message),
      code_(error.code_),
      line_(error.line_),
      column_(error.column_),
      limit_(error.limit_),
      sysError_(error.sysError_),
      detail_(error.detail_),
      sheet_(sheetName) {}

// Starts from the fields, not from what(), so calling it on an error that already has a sheet
// replaces the name instead of stacking a second one. The error itself stays unchanged.
ReadError ReadError::InSheet(const std::string& sheetName) const {
    std::string message = RenderReadError(code_, line_, column_, limit_, sysError_, detail_);
    // Its closing colon takes several bytes in UTF-8, so the cuts below measure the literal
    // instead of dropping one char.
    const std::string prefix = LinePrefix(line_, column_);
    if (column_ > 0 && message.starts_with(prefix)) {
        // "第3行第2列（B3）：", as the sheet's own cell name is what its user sees.
        message = prefix.substr(0, prefix.size() - std::string_view("：").size()) + "（" +
                  CellReference(line_, column_) + "）" + message.substr(prefix.size() - std::string_view("：").size());
    }
    // For sheet 甲, row 3, column 2 the result begins "工作表“甲”第3行第2列（B3）：".
    return ReadError(*this, sheetName, "工作表“" + sheetName + "”" + message);
}

// As in ReadError, the text is rendered before detail is moved. Row and column stay readable
// through the accessors even where the message omits them.
WriteError::WriteError(WriteErrorCode code, int sysError, std::int64_t row, std::int64_t column, std::string detail)
    : std::runtime_error(RenderWriteError(code, sysError, row, column, detail)),
      code_(code),
      sysError_(sysError),
      row_(row),
      column_(column),
      detail_(std::move(detail)) {}

}  // namespace roster_io
