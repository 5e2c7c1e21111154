#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

namespace roster_io {

// Why a block, a text or a file could not be read. Every reason has one fixed
// Chinese message (RenderReadError); the reader never cuts input silently.
enum class ReadErrorCode {
    kCannotOpenFile,      // the file cannot be opened or read (sysError says why)
    kNotARegularFile,     // a named pipe, device or socket (sysError holds its st_mode & S_IFMT)
    kInputTooLarge,       // more than limits::kMaxInputBytes
    kUnknownEncoding,     // neither UTF-8 nor GB18030 (nor UTF-16 with its mark)
    kDamagedUtf8,         // UTF-8 with bytes that break it, or cut in a character
    kNulByte,             // a zero byte: binary data, not text
    kUnclosedQuote,       // a quoted field that never closes
    kTooManyRows,         // more data rows than the caller allows
    kTooManyColumns,      // more than limits::kMaxColumns fields in one line
    kTooManyCells,        // more than limits::kMaxCells fields kept in all
    kCellTooLong,         // one field of more than limits::kMaxCellChars characters
    kUnclosedHtmlMarkup,  // HTML that breaks off inside a tag or comment
    // Workbooks (XLSX, ODS). detail names the part or sheet where one applies;
    // line and column are the sheet's row and column where a cell is at fault.
    kNotAWorkbook,         // named as a workbook, or a ZIP archive, but no workbook (detail: what it is)
    kDamagedWorkbook,      // the archive or one of its parts cannot be read (detail: what and where)
    kEncryptedWorkbook,    // protected by a password (an encrypted entry, or encrypted OOXML)
    kLegacyWorkbook,       // a compound file without encryption: an old .xls or similar
    kNoSheet,              // a workbook without a worksheet
    kNoSuchSheet,          // the chosen sheet is not there (detail: its name; else column: its number)
    kMissingSheetPart,     // the workbook names a sheet whose part is missing (detail: the part)
    kXmlDoctype,           // a part with a document type declaration (entities) (detail: the part)
    kUnpackedTooLarge,     // more than kMaxInputBytes uncompressed in all (limit)
    kTooManyParts,         // an archive of more entries than a workbook has (limit)
    kMergedCell,           // a cell covered by a merged range
    kFormulaWithoutValue,  // a formula whose result was never saved
};

// Thrown by every reader. what() is the complete Chinese message, beginning
// with "第N行：" when a line is known (line 1-based, 0 when none applies),
// e.g. "第3行：引号未闭合". Lines count the input's own line breaks (CR LF, LF,
// lone CR), including those inside quoted fields; for HTML they count table rows.
// For the two encoding errors the column is the 1-based byte within the line
// (the file's bytes, a byte-order mark not counted): "第2行第5个字节：...".
class ReadError : public std::runtime_error {
public:
    ReadError(ReadErrorCode code, std::int64_t line, std::int64_t column = 0, std::int64_t limit = 0, int sysError = 0,
              std::string detail = {});
    // The same error placed in a worksheet: the message begins with
    // "工作表“name”" before its row and column.
    ReadError InSheet(const std::string& sheetName) const;

    ReadErrorCode code() const { return code_; }
    std::int64_t line() const { return line_; }            // 0: not tied to a line
    std::int64_t column() const { return column_; }        // 0: not tied to a column (or byte)
    std::int64_t limit() const { return limit_; }          // the limit exceeded, if any
    int sysError() const { return sysError_; }             // errno for kCannotOpenFile, the type for kNotARegularFile
    const std::string& detail() const { return detail_; }  // workbook errors: the part or sheet
    const std::string& sheet() const { return sheet_; }    // the worksheet, empty outside workbooks

private:
    ReadError(const ReadError& error, const std::string& sheetName, std::string message);

    ReadErrorCode code_;
    std::int64_t line_;
    std::int64_t column_;
    std::int64_t limit_;
    int sysError_;
    std::string detail_;
    std::string sheet_;
};

// Why an export could not be written.
enum class WriteErrorCode {
    kCannotWriteFile,        // creating, writing or replacing the file failed (sysError)
    kTargetReadOnly,         // the file to be replaced is read-only
    kTargetNotARegularFile,  // a named pipe, device or socket is there (sysError: its st_mode & S_IFMT)
    kCellTooLongForXlsx,     // a cell of more than 32767 characters
    kTooManyRowsForXlsx,     // more than 1048576 rows in one sheet
    kTooManyColumnsForXlsx,  // more than 16384 columns in one sheet
    kXlsxLibraryFailed,      // the XLSX library reported another failure (detail)
};

// Thrown by every file writer. Nothing is left at the target path when it is
// thrown (an existing file there is kept unchanged). what() is Chinese.
class WriteError : public std::runtime_error {
public:
    WriteError(WriteErrorCode code, int sysError = 0, std::int64_t row = 0, std::int64_t column = 0,
               std::string detail = {});

    WriteErrorCode code() const { return code_; }
    int sysError() const { return sysError_; }
    std::int64_t row() const { return row_; }        // 1-based sheet row, 0: none
    std::int64_t column() const { return column_; }  // 1-based sheet column, 0: none
    const std::string& detail() const { return detail_; }

private:
    WriteErrorCode code_;
    int sysError_;
    std::int64_t row_;
    std::int64_t column_;
    std::string detail_;
};

// The Chinese messages, as what() gives them.
std::string RenderReadError(ReadErrorCode code, std::int64_t line, std::int64_t column, std::int64_t limit,
                            int sysError, const std::string& detail = {});
std::string RenderWriteError(WriteErrorCode code, int sysError, std::int64_t row, std::int64_t column,
                             const std::string& detail);

// A short Chinese reason for an errno value ("没有权限", "磁盘空间不足", ...),
// never a bare number.
std::string SystemReason(int sysError);

}  // namespace roster_io
