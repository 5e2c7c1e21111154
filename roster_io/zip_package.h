#pragma once

// A workbook's ZIP archive, read from memory with libzip. Every byte taken
// out of it is counted while it is inflated against one budget, so that a
// small archive that unpacks to gigabytes (a "zip bomb") is refused after
// limits::kMaxInputBytes, whatever sizes its headers claim.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace roster_io::detail {

// Uncompressed bytes still allowed for one reading of a workbook.
class UnpackBudget {
public:
    explicit UnpackBudget(std::size_t bytes);
    // Throws ReadError kUnpackedTooLarge once more than the budget is taken.
    void Take(std::size_t bytes);

private:
    std::size_t left_;
};

// More entries than any workbook holds; each costs libzip some memory
// before a byte is read.
inline constexpr std::size_t kMaxArchiveEntries = 20000;

class ZipPackage {
public:
    // The bytes must outlive the package. Throws ReadError: kDamagedWorkbook
    // (no ZIP archive, or a broken one), kTooManyParts.
    explicit ZipPackage(std::string_view bytes);
    ~ZipPackage();
    ZipPackage(const ZipPackage&) = delete;
    ZipPackage& operator=(const ZipPackage&) = delete;

    // The entry of that name, ignoring ASCII case as package part names do;
    // a leading '/' is not part of it.
    std::optional<std::uint64_t> Find(std::string_view name) const;
    std::string NameOf(std::uint64_t entry) const;

    // Hands the entry's uncompressed bytes to `consume` in chunks until it
    // returns false or the entry ends. Throws ReadError kEncryptedWorkbook
    // (an encrypted entry), kDamagedWorkbook (bad data, a checksum that does
    // not match: detail names the entry), kUnpackedTooLarge.
    void Read(std::uint64_t entry, UnpackBudget& budget,
              const std::function<bool(std::string_view chunk)>& consume) const;
    // The whole entry, for small parts; at most `maxBytes` (more is damage).
    std::string ReadSmall(std::uint64_t entry, UnpackBudget& budget, std::size_t maxBytes) const;

private:
    struct Archive;
    std::unique_ptr<Archive> archive_;
};

// Whether the bytes begin as a ZIP archive does (a local file header, or
// the end record of an empty archive).
bool LooksLikeZip(std::string_view bytes);

}  // namespace roster_io::detail
