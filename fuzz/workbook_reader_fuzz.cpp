// Fuzz target: the workbook reader (XLSX and ODS rosters) on the input as
// an opened file, or, for inputs that begin with 'P', on an archive made of
// the input's parts (name, zero byte, content, zero byte, ...) stored
// uncompressed, so that mutations reach the XML and not only the ZIP
// framing and its checksums. The second byte sets small limits
// (maxRows = byte % 8, keptColumns = byte / 8 % 4) for the second reading.
//
// Invariants:
// - only ReadError escapes, with a code the workbook reader or the row and
//   cell limits raise, and a non-empty UTF-8 message; errors in a sheet
//   name it ("工作表“...”");
// - a sheet that was read has no more data rows than allowed, rows of one
//   field at least and no more than the kept columns, valid UTF-8 cells
//   without zero bytes within the cell-length and cell-count limits, and
//   rows whose sheet rows increase;
// - the first sheet by place and by its listed name read the same; a sheet
//   read by place lies within the listed sheets;
// - ReadRosterBytes of a workbook's bytes is ReadWorkbookSheet's reading.

#include <zip.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "fuzz/roster_block_model.h"
#include "roster_io/roster_io.h"

namespace {

using fuzz::Fail;
using roster_io::Block;
using roster_io::ReadError;
using roster_io::ReadErrorCode;
using roster_io::ReadOptions;
using roster_io::SheetChoice;

std::string StoredZip(std::string_view parts) {
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* buffer = zip_source_buffer_create(nullptr, 0, 0, &error);
    zip_t* archive = zip_open_from_source(buffer, ZIP_TRUNCATE, &error);
    zip_error_fini(&error);
    if (archive == nullptr) Fail("libzip cannot make an archive");
    zip_source_keep(buffer);
    std::vector<std::string> pieces;
    std::size_t start = 0;
    while (start <= parts.size()) {
        const std::size_t zero = std::min(parts.find('\0', start), parts.size());
        pieces.emplace_back(parts.substr(start, zero - start));
        start = zero + 1;
    }
    for (std::size_t i = 0; i + 1 < pieces.size(); i += 2) {
        zip_source_t* data = zip_source_buffer(archive, pieces[i + 1].data(), pieces[i + 1].size(), 0);
        const zip_int64_t index = zip_file_add(archive, pieces[i].c_str(), data, ZIP_FL_OVERWRITE);
        if (index < 0) {
            zip_source_free(data);
            continue;
        }
        zip_set_file_compression(archive, static_cast<zip_uint64_t>(index), ZIP_CM_STORE, 0);
    }
    std::string bytes;
    if (zip_close(archive) != 0) {
        zip_discard(archive);
    } else {
        zip_stat_t stat;
        zip_source_open(buffer);
        zip_source_stat(buffer, &stat);
        bytes.resize(static_cast<std::size_t>(stat.size));
        zip_source_read(buffer, bytes.data(), stat.size);
        zip_source_close(buffer);
    }
    zip_source_free(buffer);
    return bytes;
}

bool WorkbookCode(ReadErrorCode code) {
    switch (code) {
        case ReadErrorCode::kInputTooLarge:
        case ReadErrorCode::kTooManyRows:
        case ReadErrorCode::kTooManyColumns:
        case ReadErrorCode::kTooManyCells:
        case ReadErrorCode::kCellTooLong:
        case ReadErrorCode::kNotAWorkbook:
        case ReadErrorCode::kDamagedWorkbook:
        case ReadErrorCode::kEncryptedWorkbook:
        case ReadErrorCode::kLegacyWorkbook:
        case ReadErrorCode::kNoSheet:
        case ReadErrorCode::kNoSuchSheet:
        case ReadErrorCode::kMissingSheetPart:
        case ReadErrorCode::kXmlDoctype:
        case ReadErrorCode::kUnpackedTooLarge:
        case ReadErrorCode::kTooManyParts:
        case ReadErrorCode::kMergedCell:
        case ReadErrorCode::kFormulaWithoutValue: return true;
        default: return false;
    }
}

template <typename Read>
auto Checked(Read&& read, const std::string& reader) -> std::optional<decltype(read())> {
    try {
        return read();
    } catch (const ReadError& e) {
        const std::string message = e.what();
        FUZZ_REQUIRE(WorkbookCode(e.code()), reader + " raised code " + std::to_string(static_cast<int>(e.code())));
        FUZZ_REQUIRE(!message.empty() && fuzz::ModelValidUtf8(message), reader + ": message not UTF-8");
        FUZZ_REQUIRE(e.line() <= 0 || e.sheet().empty() || message.starts_with("工作表“" + e.sheet() + "”"),
                     reader + ": an error in a sheet that does not name it: " + message);
    } catch (const std::exception& e) {
        Fail(reader + " let escape " + e.what());
    }
    return std::nullopt;
}

void CheckBlock(const Block& block, const ReadOptions& options, const std::string& reader) {
    FUZZ_REQUIRE(block.rows.size() == block.firstLines.size(), reader + ": first lines do not match the rows");
    FUZZ_REQUIRE(block.DataRowCount() <= options.maxRows, reader + ": rows beyond the limit");
    const std::size_t kept = options.keptColumns == 0 ? limits::kMaxColumns : options.keptColumns;
    std::size_t cells = 0;
    std::int64_t previous = 0;
    for (std::size_t r = 0; r < block.rows.size(); ++r) {
        const auto& row = block.rows[r];
        FUZZ_REQUIRE(!row.empty() && row.size() <= kept,
                     reader + ": a row of " + std::to_string(row.size()) + " fields");
        FUZZ_REQUIRE(block.firstLines[r] > previous, reader + ": sheet rows do not increase");
        previous = block.firstLines[r];
        cells += row.size();
        for (const std::string& field : row) {
            FUZZ_REQUIRE(fuzz::ModelValidUtf8(field) && field.find('\0') == std::string::npos,
                         reader + ": a cell that is not UTF-8 text: " + fuzz::Quoted(field));
            std::size_t chars = 0;
            for (const char c : field) chars += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
            FUZZ_REQUIRE(chars <= limits::kMaxCellChars, reader + ": a cell beyond the limit");
        }
    }
    FUZZ_REQUIRE(cells <= limits::kMaxCells, reader + ": more cells than the limit");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view input(reinterpret_cast<const char*>(data), size);
    ReadOptions small;
    if (input.size() >= 2) {
        small.maxRows = static_cast<unsigned char>(input[1]) % 8;
        small.keptColumns = static_cast<unsigned char>(input[1]) / 8 % 4;
    }
    const std::string bytes =
        input.starts_with('P') ? StoredZip(input.substr(std::min<std::size_t>(2, input.size()))) : std::string(input);

    const auto names = Checked([&] { return roster_io::WorkbookSheetNames(bytes); }, "WorkbookSheetNames");
    const ReadOptions defaults;
    for (const ReadOptions* options : {&defaults, static_cast<const ReadOptions*>(&small)}) {
        const auto first = Checked([&] { return roster_io::ReadWorkbookSheet(bytes, SheetChoice::First(), *options); },
                                   "ReadWorkbookSheet");
        if (first) {
            CheckBlock(*first, *options, "ReadWorkbookSheet");
            // Listing an ODS reads all of content.xml, reading its first sheet may stop early.
            FUZZ_REQUIRE(!names || !names->empty(), "a sheet read from a workbook that lists none");
        }
        const auto viaRoster =
            Checked([&] { return roster_io::ReadRosterBytes(bytes, "roster.xlsx", SheetChoice::First(), *options); },
                    "ReadRosterBytes");
        FUZZ_REQUIRE(viaRoster.has_value() == first.has_value() && (!first || viaRoster->rows == first->rows),
                     "ReadRosterBytes reads a workbook otherwise");
        if (names && !names->empty()) {
            const auto byName = Checked(
                [&] { return roster_io::ReadWorkbookSheet(bytes, SheetChoice::ByName(names->front()), *options); },
                "ReadWorkbookSheet by name");
            // Two sheets may share a name in a damaged file: the first of that name is read.
            FUZZ_REQUIRE(byName.has_value() == first.has_value() && (!first || byName->rows == first->rows),
                         "the first sheet by name reads otherwise than by place");
        }
        const auto second =
            Checked([&] { return roster_io::ReadWorkbookSheet(bytes, SheetChoice::ByIndex(1), *options); },
                    "ReadWorkbookSheet of the second sheet");
        if (second) {
            CheckBlock(*second, *options, "the second sheet");
            FUZZ_REQUIRE(!names || names->size() >= 2, "a second sheet read from a workbook that lists fewer");
        }
    }
    return 0;
}
