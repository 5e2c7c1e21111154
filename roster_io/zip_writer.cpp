#include "roster_io/zip_writer.h"

#include <libdeflate.h>

#include <limits>
#include <memory>

#include "roster_io/errors.h"

namespace roster_io::detail {
namespace {

constexpr std::uint64_t kMaxClassicSize = std::numeric_limits<std::uint32_t>::max();
constexpr std::size_t kMaxClassicEntries = std::numeric_limits<std::uint16_t>::max();
constexpr std::uint16_t kMethodStored = 0;
constexpr std::uint16_t kMethodDeflated = 8;
constexpr std::uint16_t kVersionNeeded = 20;                     // deflate
constexpr std::uint16_t kDosDate1980 = (0 << 9) | (1 << 5) | 1;  // 1980-01-01

[[noreturn]] void Fail(const char* detail) { throw WriteError(WriteErrorCode::kXlsxLibraryFailed, 0, 0, 0, detail); }

struct CompressorFree {
    void operator()(libdeflate_compressor* compressor) const { libdeflate_free_compressor(compressor); }
};

void Put16(std::string& out, std::uint64_t value) {
    out.push_back(static_cast<char>(value & 0xFF));
    out.push_back(static_cast<char>((value >> 8) & 0xFF));
}

void Put32(std::string& out, std::uint64_t value) {
    Put16(out, value & 0xFFFF);
    Put16(out, (value >> 16) & 0xFFFF);
}

// The fields a local header and its central directory record share.
void PutCommon(std::string& out, const ZipEntry& entry) {
    Put16(out, kVersionNeeded);
    Put16(out, 0);  // no flags: sizes known in advance, ASCII names
    Put16(out, entry.stored ? kMethodStored : kMethodDeflated);
    Put16(out, 0);  // 00:00
    Put16(out, kDosDate1980);
    Put32(out, entry.crc32);
    Put32(out, entry.data.size());
    Put32(out, entry.size);
    Put16(out, entry.name.size());
}

}  // namespace

ZipEntry DeflatedEntry(std::string name, std::string_view bytes, int level) {
    if (bytes.size() > kMaxClassicSize) Fail("工作表超过4 GB");
    std::unique_ptr<libdeflate_compressor, CompressorFree> compressor(libdeflate_alloc_compressor(level));
    if (!compressor) Fail("libdeflate_alloc_compressor");
    ZipEntry entry;
    entry.name = std::move(name);
    entry.size = bytes.size();
    entry.crc32 = libdeflate_crc32(0, bytes.data(), bytes.size());
    // Left uninitialised: of the bound, which is more than the part, only the
    // compressed bytes are ever touched.
    const std::size_t bound = libdeflate_deflate_compress_bound(compressor.get(), bytes.size());
    const std::unique_ptr<char[]> out(new char[bound]);
    const std::size_t packed =
        libdeflate_deflate_compress(compressor.get(), bytes.data(), bytes.size(), out.get(), bound);
    if (packed == 0 || packed >= bytes.size()) {
        // Deflate only ever gains nothing on tiny or random parts: keep them as they are.
        entry.data.assign(bytes);
        entry.stored = true;
    } else {
        entry.data.assign(out.get(), packed);
    }
    return entry;
}

std::string ZipArchive(const std::vector<ZipEntry>& entries) {
    if (entries.size() > kMaxClassicEntries) Fail("too many ZIP entries");
    std::uint64_t total = 22;
    for (const ZipEntry& entry : entries) total += 30 + 46 + 2 * entry.name.size() + entry.data.size();
    if (total > kMaxClassicSize) Fail("工作簿超过4 GB");

    std::string out;
    out.reserve(total);
    std::vector<std::uint64_t> offsets;
    offsets.reserve(entries.size());
    for (const ZipEntry& entry : entries) {
        offsets.push_back(out.size());
        Put32(out, 0x04034b50);
        PutCommon(out, entry);
        Put16(out, 0);  // no extra field
        out += entry.name;
        out += entry.data;
    }
    const std::uint64_t directoryStart = out.size();
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const ZipEntry& entry = entries[i];
        Put32(out, 0x02014b50);
        Put16(out, kVersionNeeded);  // made by: MS-DOS attributes, version 2.0
        PutCommon(out, entry);
        Put16(out, 0);  // no extra field
        Put16(out, 0);  // no comment
        Put16(out, 0);  // disk 0
        Put16(out, 0);  // internal attributes
        Put32(out, 0);  // external attributes
        Put32(out, offsets[i]);
        out += entry.name;
    }
    const std::uint64_t directorySize = out.size() - directoryStart;
    Put32(out, 0x06054b50);
    Put16(out, 0);  // this disk
    Put16(out, 0);  // the directory's disk
    Put16(out, entries.size());
    Put16(out, entries.size());
    Put32(out, directorySize);
    Put32(out, directoryStart);
    Put16(out, 0);  // no comment
    return out;
}

}  // namespace roster_io::detail
