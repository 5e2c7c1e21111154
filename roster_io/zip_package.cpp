/*
 * Opens a ZIP archive held in memory and inflates single entries in chunks. The constructor checks
 * the declared entry count, lets libzip open the buffer, then checks the count libzip found. Find
 * turns a name into an index, which Read and ReadSmall take together with an UnpackBudget; one
 * budget passed to several reads limits their sum. Failures of libzip are turned into ReadError,
 * with the reason worded by ZipReason where a code is known.
 */
#include "roster_io/zip_package.h"

#include <zip.h>

#include <algorithm>
#include <cstring>

#include "limits/limits.h"
#include "roster_io/errors.h"

namespace roster_io::detail {
namespace {

constexpr std::string_view kLocalHeader = "PK\x03\x04";
constexpr std::string_view kEndRecord = "PK\x05\x06";
constexpr std::string_view kZip64Locator = "PK\x06\x07";
constexpr std::string_view kZip64EndRecord = "PK\x06\x06";

// Starts at the last, most significant byte: 34 12 gives 0x1234. The cast to unsigned keeps bytes
// from 0x80 up from being sign-extended. The caller must make sure that at + width lies within the
// bytes.
std::uint64_t LittleEndian(std::string_view bytes, std::size_t at, std::size_t width) {
    std::uint64_t value = 0;
    for (std::size_t i = width; i-- > 0;) value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
    return value;
}

// What a libzip error means to the user, in Chinese.
std::string ZipReason(int zipError) {
    switch (zipError) {
        case ZIP_ER_NOZIP: return "不是ZIP压缩包";
        case ZIP_ER_INCONS: return "ZIP压缩包的结构前后不一致";
        case ZIP_ER_CRC: return "校验和（CRC）不符";
        case ZIP_ER_COMPNOTSUPP: return "使用了不支持的压缩方式";
        case ZIP_ER_ENCRNOTSUPP:
        case ZIP_ER_NOPASSWD:
        case ZIP_ER_WRONGPASSWD: return "已加密";
        case ZIP_ER_EOF:
        case ZIP_ER_READ:
        case ZIP_ER_SEEK: return "文件不完整";
        case ZIP_ER_MEMORY: return "内存不足";
        case ZIP_ER_ZLIB:
#ifdef ZIP_ER_COMPRESSED_DATA
        case ZIP_ER_COMPRESSED_DATA:
#endif
            return "压缩数据已损坏";
        default: break;
    }
    return "无法解压（libzip错误" + std::to_string(zipError) + "）";
}

[[noreturn]] void ThrowDamaged(const std::string& what) {
    throw ReadError(ReadErrorCode::kDamagedWorkbook, 0, 0, 0, 0, what);
}

// The entry count the archive's end record declares, read before libzip
// builds its directory (which costs memory for every entry). Nothing when
// no end record is found: libzip then says what is wrong.
std::optional<std::uint64_t> DeclaredEntries(std::string_view bytes) {
    constexpr std::size_t kEndRecordSize = 22;
    if (bytes.size() < kEndRecordSize) return std::nullopt;
    // The end record is 22 bytes plus a comment of at most 65535, so it cannot start earlier than
    // this. The search runs backwards from the last possible place: in 100 bytes, from 78 down to
    // 0.
    const std::size_t earliest = bytes.size() > kEndRecordSize + 0xFFFF ? bytes.size() - kEndRecordSize - 0xFFFF : 0;
    for (std::size_t at = bytes.size() - kEndRecordSize + 1; at-- > earliest;) {
        if (bytes.compare(at, 4, kEndRecord) != 0) continue;
        const std::uint64_t entries = LittleEndian(bytes, at + 10, 2);
        // A count of 0xFFFF may mean that the real one is in the ZIP64 end record. The 20-byte
        // locator directly before this record holds its offset; without a locator, 65535 is taken
        // literally.
        if (entries != 0xFFFF || at < 20 || bytes.compare(at - 20, 4, kZip64Locator) != 0) return entries;
        const std::uint64_t zip64End = LittleEndian(bytes, at - 20 + 8, 8);
        // Below 56 bytes the subtraction wraps to a huge number and the first test may pass; the
        // second then stops the chain before compare could be given an offset past the end.
        if (zip64End > bytes.size() - 56 || bytes.size() < 56 || bytes.compare(zip64End, 4, kZip64EndRecord) != 0)
            return entries;
        return LittleEndian(bytes, static_cast<std::size_t>(zip64End) + 32, 8);
    }
    return std::nullopt;
}

}  // namespace

UnpackBudget::UnpackBudget(std::size_t bytes) : left_(bytes) {}

void UnpackBudget::Take(std::size_t bytes) {
    // Taking exactly what is left is allowed: with 100 left, Take(100) leaves 0 and a further
    // Take(1) throws. A refused amount is not subtracted.
    if (bytes > left_)
        throw ReadError(ReadErrorCode::kUnpackedTooLarge, 0, 0, static_cast<std::int64_t>(limits::kMaxInputBytes));
    left_ -= bytes;
}

// Owns the libzip handle, so a constructor that throws after opening still releases it;
// zip_discard closes without writing anything.
struct ZipPackage::Archive {
    zip_t* zip = nullptr;
    ~Archive() {
        if (zip != nullptr) zip_discard(zip);
    }
};

bool LooksLikeZip(std::string_view bytes) { return bytes.starts_with(kLocalHeader) || bytes.starts_with(kEndRecord); }

ZipPackage::ZipPackage(std::string_view bytes) : archive_(std::make_unique<Archive>()) {
    if (const auto entries = DeclaredEntries(bytes); entries && *entries > kMaxArchiveEntries)
        throw ReadError(ReadErrorCode::kTooManyParts, 0, 0, static_cast<std::int64_t>(kMaxArchiveEntries));
    zip_error_t error;
    zip_error_init(&error);
    // An empty buffer is an empty archive to libzip; to the user it is no archive.
    if (bytes.empty()) ThrowDamaged(ZipReason(ZIP_ER_NOZIP));
    // The 0 leaves the buffer with the caller: libzip reads from it for as long as the archive is
    // open and does not free it.
    zip_source_t* source = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &error);
    if (source == nullptr) {
        const int code = zip_error_code_zip(&error);
        zip_error_fini(&error);
        ThrowDamaged(ZipReason(code));
    }
    archive_->zip = zip_open_from_source(source, ZIP_RDONLY, &error);
    if (archive_->zip == nullptr) {
        // The archive takes over the source only when opening succeeds; after a failure it must be
        // freed here.
        zip_source_free(source);
        const int code = zip_error_code_zip(&error);
        zip_error_fini(&error);
        // An archive that begins as one but has no directory was cut short.
        if (code == ZIP_ER_NOZIP && LooksLikeZip(bytes)) ThrowDamaged("压缩包不完整，找不到其目录（文件可能被截断）");
        ThrowDamaged(ZipReason(code));
    }
    zip_error_fini(&error);
    // Counted again because DeclaredEntries may have found no end record, or a number other than
    // the one libzip arrives at.
    if (static_cast<std::uint64_t>(zip_get_num_entries(archive_->zip, 0)) > kMaxArchiveEntries)
        throw ReadError(ReadErrorCode::kTooManyParts, 0, 0, static_cast<std::int64_t>(kMaxArchiveEntries));
}

ZipPackage::~ZipPackage() = default;

std::optional<std::uint64_t> ZipPackage::Find(std::string_view name) const {
    while (name.starts_with('/')) name.remove_prefix(1);
    const std::string terminated(name);
    // libzip takes a C string, so a name with an embedded NUL would be cut there and could match
    // another entry. A name made only of slashes is empty by now.
    if (terminated.empty() || terminated.find('\0') != std::string::npos) return std::nullopt;
    const zip_int64_t index = zip_name_locate(archive_->zip, terminated.c_str(), ZIP_FL_NOCASE | ZIP_FL_ENC_RAW);
    if (index < 0) return std::nullopt;
    return static_cast<std::uint64_t>(index);
}

std::string ZipPackage::NameOf(std::uint64_t entry) const {
    const char* name = zip_get_name(archive_->zip, entry, ZIP_FL_ENC_RAW);
    return name != nullptr ? name : std::string();
}

void ZipPackage::Read(std::uint64_t entry, UnpackBudget& budget,
                      const std::function<bool(std::string_view chunk)>& consume) const {
    const std::string name = NameOf(entry);
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_stat_index(archive_->zip, entry, 0, &stat) != 0) ThrowDamaged(name + "无法读取");
    if ((stat.valid & ZIP_STAT_ENCRYPTION_METHOD) != 0 && stat.encryption_method != ZIP_EM_NONE)
        throw ReadError(ReadErrorCode::kEncryptedWorkbook, 0);
    zip_file_t* file = zip_fopen_index(archive_->zip, entry, 0);
    if (file == nullptr) {
        const int code = zip_error_code_zip(zip_get_error(archive_->zip));
        if (code == ZIP_ER_NOPASSWD || code == ZIP_ER_ENCRNOTSUPP || code == ZIP_ER_WRONGPASSWD)
            throw ReadError(ReadErrorCode::kEncryptedWorkbook, 0);
        ThrowDamaged(name + "：" + ZipReason(code));
    }
    const std::unique_ptr<zip_file_t, int (*)(zip_file_t*)> closer(file, zip_fclose);
    // The header's size is not trusted: every byte is counted as it comes.
    char chunk[64 * 1024];
    for (;;) {
        const zip_int64_t got = zip_fread(file, chunk, sizeof chunk);
        if (got < 0) ThrowDamaged(name + "：" + ZipReason(zip_error_code_zip(zip_file_get_error(file))));
        if (got == 0) return;
        // Charged before the chunk is handed on, so consume is not given bytes beyond the budget.
        // It may still have received earlier chunks when a later one fails.
        budget.Take(static_cast<std::size_t>(got));
        if (!consume(std::string_view(chunk, static_cast<std::size_t>(got)))) return;
    }
}

std::string ZipPackage::ReadSmall(std::uint64_t entry, UnpackBudget& budget, std::size_t maxBytes) const {
    std::string bytes;
    Read(entry, budget, [&](std::string_view chunk) {
        // The bytes held stay within maxBytes, so the subtraction cannot wrap. With maxBytes 100
        // and 60 held, a chunk of 41 is refused before it is appended.
        if (chunk.size() > maxBytes - bytes.size()) ThrowDamaged(NameOf(entry) + "过大");
        bytes.append(chunk);
        return true;
    });
    return bytes;
}

}  // namespace roster_io::detail
