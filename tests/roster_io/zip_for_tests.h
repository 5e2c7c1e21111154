#pragma once

// ZIP archives made in memory with libzip for the workbook reader's tests:
// hand-written parts, encrypted entries, and archives whose headers lie.

#include <zip.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace zip_for_tests {

struct Entry {
    std::string name;
    std::string bytes;
    bool encrypted = false;  // AES-256 with a password
    bool stored = false;     // not compressed
};

inline std::string MakeZip(const std::vector<Entry>& entries) {
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* buffer = zip_source_buffer_create(nullptr, 0, 0, &error);
    zip_t* archive = zip_open_from_source(buffer, ZIP_TRUNCATE, &error);
    if (archive == nullptr) throw std::runtime_error("zip_open_from_source failed");
    zip_source_keep(buffer);
    for (const Entry& entry : entries) {
        zip_source_t* data = zip_source_buffer(archive, entry.bytes.data(), entry.bytes.size(), 0);
        const zip_int64_t index = zip_file_add(archive, entry.name.c_str(), data, ZIP_FL_ENC_UTF_8);
        if (index < 0) throw std::runtime_error("zip_file_add failed");
        const auto at = static_cast<zip_uint64_t>(index);
        if (entry.stored) zip_set_file_compression(archive, at, ZIP_CM_STORE, 0);
        if (entry.encrypted) zip_file_set_encryption(archive, at, ZIP_EM_AES_256, "secret");
    }
    if (zip_close(archive) != 0) throw std::runtime_error("zip_close failed");
    zip_stat_t stat;
    zip_source_open(buffer);
    zip_source_stat(buffer, &stat);
    std::string bytes(static_cast<std::size_t>(stat.size), '\0');
    zip_source_read(buffer, bytes.data(), stat.size);
    zip_source_close(buffer);
    zip_source_free(buffer);
    zip_error_fini(&error);
    return bytes;
}

// Writes a little-endian number over the bytes at `at`.
inline void Patch(std::string& bytes, std::size_t at, std::uint64_t value, std::size_t width) {
    for (std::size_t i = 0; i < width; ++i) bytes[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

// Makes every header of the archive claim `size` uncompressed bytes for the
// named entry (its local header and its central directory record).
inline void ClaimUncompressedSize(std::string& bytes, const std::string& name, std::uint32_t size) {
    for (std::size_t at = bytes.find("PK\x03\x04"); at != std::string::npos; at = bytes.find("PK\x03\x04", at + 4)) {
        if (bytes.compare(at + 30, name.size(), name) == 0) Patch(bytes, at + 22, size, 4);
    }
    for (std::size_t at = bytes.find("PK\x01\x02"); at != std::string::npos; at = bytes.find("PK\x01\x02", at + 4)) {
        if (bytes.compare(at + 46, name.size(), name) == 0) Patch(bytes, at + 24, size, 4);
    }
}

}  // namespace zip_for_tests
