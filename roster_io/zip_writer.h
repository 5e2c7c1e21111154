#pragma once

// A ZIP archive built in memory from parts that are deflated here (Debian's
// libdeflate, whole-buffer and fast) or stored, for the workbooks the program
// writes. Every entry carries the fixed time stamp 1980-01-01 00:00, so that
// the same content gives the same bytes.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace roster_io::detail {

// The workbooks' libdeflate level: files about as small as zlib's default
// level makes them (within 1 % on a large export), at more than twice its speed.
inline constexpr int kWorkbookDeflateLevel = 4;

// One part of the archive, compressed and checked, ready to be laid out.
struct ZipEntry {
    std::string name;         // ASCII path inside the archive
    std::string data;         // the bytes as stored (deflated unless `stored`)
    std::uint32_t crc32 = 0;  // of the uncompressed bytes
    std::uint64_t size = 0;   // uncompressed
    bool stored = false;      // kept as they are instead of deflated
};

// Deflates the part at the given libdeflate level (1..12). Throws WriteError
// kXlsxLibraryFailed when it cannot (out of memory, a part beyond 4 GiB).
ZipEntry DeflatedEntry(std::string name, std::string_view bytes, int level);

// Lays out the entries as one archive (local headers, data, central
// directory), in their order. Throws WriteError kXlsxLibraryFailed when the
// archive would need the 64-bit extension (more than 4 GiB or 65535 entries).
std::string ZipArchive(const std::vector<ZipEntry>& entries);

}  // namespace roster_io::detail
