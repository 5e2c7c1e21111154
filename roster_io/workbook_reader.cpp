#include "roster_io/workbook_reader.h"

#include <algorithm>
#include <memory>

#include "limits/limits.h"
#include "roster_io/errors.h"
#include "roster_io/ods_workbook.h"
#include "roster_io/workbook_parts.h"
#include "roster_io/xlsx_workbook.h"
#include "roster_io/zip_package.h"

namespace roster_io {
namespace {

constexpr std::string_view kCompoundFileMark = "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1";

bool EndsWithNoCase(std::string_view text, std::string_view suffix) {
    if (text.size() < suffix.size()) return false;
    return std::equal(
        suffix.begin(), suffix.end(), text.end() - static_cast<std::ptrdiff_t>(suffix.size()),
        [](char a, char b) { return a == (b >= 'A' && b <= 'Z' ? static_cast<char>(b - 'A' + 'a') : b); });
}

// Not .xls: instruments and older programs save tab-separated text or HTML
// under that name, which the text reader reads; a real .xls is told by its bytes.
bool NamedAsWorkbook(std::string_view fileName) {
    for (const char* extension : {".xlsx", ".xlsm", ".xltx", ".xltm", ".ods", ".ots"})
        if (EndsWithNoCase(fileName, extension)) return true;
    return false;
}

// An encrypted OOXML workbook is a compound file holding the streams
// EncryptionInfo and EncryptedPackage; their names are stored as UTF-16LE.
bool HoldsEncryptedPackage(std::string_view bytes) {
    const std::string_view name("E\0n\0c\0r\0y\0p\0t\0i\0o\0n\0I\0n\0f\0o\0", 28);
    return bytes.find(name) != std::string_view::npos;
}

struct OpenedWorkbook {
    std::unique_ptr<detail::ZipPackage> package;
    std::unique_ptr<detail::Workbook> workbook;
};

OpenedWorkbook OpenWorkbook(std::string_view bytes, detail::UnpackBudget& budget) {
    if (bytes.size() > limits::kMaxInputBytes)
        throw ReadError(ReadErrorCode::kInputTooLarge, 0, 0, static_cast<std::int64_t>(limits::kMaxInputBytes));
    if (bytes.starts_with(kCompoundFileMark)) {
        if (HoldsEncryptedPackage(bytes)) throw ReadError(ReadErrorCode::kEncryptedWorkbook, 0);
        throw ReadError(ReadErrorCode::kLegacyWorkbook, 0);
    }
    if (!detail::LooksLikeZip(bytes)) throw ReadError(ReadErrorCode::kNotAWorkbook, 0, 0, 0, 0, "不是ZIP压缩包");
    OpenedWorkbook opened;
    opened.package = std::make_unique<detail::ZipPackage>(bytes);
    const detail::ZipPackage& package = *opened.package;
    if (detail::IsXlsxPackage(package)) {
        opened.workbook = detail::OpenXlsx(package, budget);
    } else if (detail::IsOdfPackage(package)) {
        opened.workbook = detail::OpenOds(package, budget);
    } else {
        throw ReadError(ReadErrorCode::kNotAWorkbook, 0, 0, 0, 0, "压缩包中没有工作簿");
    }
    return opened;
}

}  // namespace

FileKind KindOfRosterFile(std::string_view bytes, std::string_view fileName) {
    if (detail::LooksLikeZip(bytes) || bytes.starts_with(kCompoundFileMark) || NamedAsWorkbook(fileName))
        return FileKind::kWorkbook;
    return FileKind::kText;
}

std::vector<std::string> WorkbookSheetNames(std::string_view bytes) {
    detail::UnpackBudget budget(limits::kMaxInputBytes);
    const OpenedWorkbook opened = OpenWorkbook(bytes, budget);
    return opened.workbook->SheetNames(budget);
}

Block ReadWorkbookSheet(std::string_view bytes, const SheetChoice& sheet, const ReadOptions& options) {
    // Opening and the sheet share one budget: one reading inflates at most
    // limits::kMaxInputBytes in all, whatever the archive claims.
    detail::UnpackBudget budget(limits::kMaxInputBytes);
    const OpenedWorkbook opened = OpenWorkbook(bytes, budget);
    return opened.workbook->ReadSheet(sheet, options, budget);
}

Block ReadRosterBytes(std::string_view bytes, std::string_view fileName, const SheetChoice& sheet,
                      const ReadOptions& options) {
    if (KindOfRosterFile(bytes, fileName) == FileKind::kWorkbook) return ReadWorkbookSheet(bytes, sheet, options);
    return ReadBlockFromBytes(bytes, options);
}

}  // namespace roster_io
