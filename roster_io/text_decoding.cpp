#include "roster_io/text_decoding.h"

#include <iconv.h>

#include <cerrno>
#include <cstdint>
#include <memory>

#include "roster_io/errors.h"
#include "roster_io/limits.h"

namespace roster_io {
namespace {

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";
constexpr std::string_view kUtf16LeBom = "\xFF\xFE";
constexpr std::string_view kUtf16BeBom = "\xFE\xFF";

}  // namespace

std::size_t FirstInvalidUtf8(std::string_view bytes) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::size_t n = bytes.size();
    std::size_t i = 0;
    while (i < n) {
        // Runs of ASCII are most of a roster: skip them eight at a time.
        while (i + 8 <= n) {
            std::uint64_t word;
            __builtin_memcpy(&word, p + i, 8);
            if (word & 0x8080808080808080ull) break;
            i += 8;
        }
        if (i >= n) break;
        const unsigned char c = p[i];
        if (c < 0x80) { ++i; continue; }
        std::size_t length;
        unsigned char low = 0x80, high = 0xBF;  // allowed range of the second byte
        if (c >= 0xC2 && c <= 0xDF) length = 2;
        else if (c == 0xE0) { length = 3; low = 0xA0; }
        else if (c >= 0xE1 && c <= 0xEC) length = 3;
        else if (c == 0xED) { length = 3; high = 0x9F; }  // no surrogates
        else if (c >= 0xEE && c <= 0xEF) length = 3;
        else if (c == 0xF0) { length = 4; low = 0x90; }
        else if (c >= 0xF1 && c <= 0xF3) length = 4;
        else if (c == 0xF4) { length = 4; high = 0x8F; }  // up to U+10FFFF
        else return i;
        if (i + length > n) return i;
        if (p[i + 1] < low || p[i + 1] > high) return i;
        for (std::size_t k = 2; k < length; ++k)
            if ((p[i + k] & 0xC0) != 0x80) return i;
        i += length;
    }
    return n;
}

namespace {

// 1-based line of the byte at index: line breaks are ASCII in every encoding
// read here, so they can be counted in the raw bytes.
std::int64_t LineOfByte(std::string_view bytes, std::size_t index) {
    std::int64_t line = 1;
    for (std::size_t i = 0; i < index && i < bytes.size(); ++i) {
        if (bytes[i] == '\n') ++line;
        else if (bytes[i] == '\r' && (i + 1 >= bytes.size() || bytes[i + 1] != '\n')) ++line;
    }
    return line;
}

struct IconvCloser {
    void operator()(void* cd) const { iconv_close(static_cast<iconv_t>(cd)); }
};

// Converts through iconv; throws kUnknownEncoding at the first byte that
// does not fit, on the line counted by lineOf.
std::string Convert(const char* from, std::string_view bytes,
                    std::int64_t (*lineOf)(std::string_view, std::size_t)) {
    iconv_t cd = iconv_open("UTF-8", from);
    if (cd == reinterpret_cast<iconv_t>(-1)) throw ReadError(ReadErrorCode::kUnknownEncoding, 0);
    std::unique_ptr<void, IconvCloser> closer(cd);

    // GB18030 needs at most 3 UTF-8 bytes for its 2-byte characters and 4 for
    // its 4-byte ones; UTF-16 at most 3 for 2. Twice the input always fits.
    std::string out(bytes.size() * 2 + 4, '\0');
    char* in = const_cast<char*>(bytes.data());
    std::size_t inLeft = bytes.size();
    char* outPtr = out.data();
    std::size_t outLeft = out.size();
    if (iconv(cd, &in, &inLeft, &outPtr, &outLeft) == static_cast<std::size_t>(-1)) {
        const std::size_t at = bytes.size() - inLeft;
        throw ReadError(ReadErrorCode::kUnknownEncoding, lineOf(bytes, at));
    }
    out.resize(out.size() - outLeft);
    return out;
}

std::int64_t LineOfUtf16(std::string_view bytes, std::size_t index, bool bigEndian) {
    std::int64_t line = 1;
    unsigned previous = 0;
    for (std::size_t i = 0; i + 1 < bytes.size() && i < index; i += 2) {
        const auto b0 = static_cast<unsigned char>(bytes[i]);
        const auto b1 = static_cast<unsigned char>(bytes[i + 1]);
        const unsigned unit = bigEndian ? (b0 << 8 | b1) : (b1 << 8 | b0);
        if (unit == '\n' && previous != '\r') ++line;
        if (unit == '\r') ++line;
        previous = unit;
    }
    return line;
}

std::int64_t LineOfUtf16Le(std::string_view bytes, std::size_t index) {
    return LineOfUtf16(bytes, index, false);
}
std::int64_t LineOfUtf16Be(std::string_view bytes, std::size_t index) {
    return LineOfUtf16(bytes, index, true);
}

}  // namespace

bool IsValidUtf8(std::string_view bytes) { return FirstInvalidUtf8(bytes) == bytes.size(); }

DecodedText DecodeText(std::string_view bytes) {
    if (bytes.size() > kMaxInputBytes)
        throw ReadError(ReadErrorCode::kInputTooLarge, 0, 0, static_cast<std::int64_t>(kMaxInputBytes));
    if (bytes.starts_with(kUtf8Bom)) {
        // The mark says UTF-8: a byte that breaks it is not read as another code.
        const auto rest = bytes.substr(kUtf8Bom.size());
        const std::size_t bad = FirstInvalidUtf8(rest);
        if (bad == rest.size()) return {std::string(rest), Encoding::kUtf8WithBom};
        throw ReadError(ReadErrorCode::kUnknownEncoding, LineOfByte(rest, bad));
    } else if (bytes.starts_with(kUtf16LeBom)) {
        return {Convert("UTF-16LE", bytes.substr(2), LineOfUtf16Le), Encoding::kUtf16Le};
    } else if (bytes.starts_with(kUtf16BeBom)) {
        return {Convert("UTF-16BE", bytes.substr(2), LineOfUtf16Be), Encoding::kUtf16Be};
    } else if (IsValidUtf8(bytes)) {
        return {std::string(bytes), Encoding::kUtf8};
    }
    return {Convert("GB18030", bytes, LineOfByte), Encoding::kGb18030};
}

const char* EncodingName(Encoding encoding) {
    switch (encoding) {
        case Encoding::kUtf8: return "UTF-8";
        case Encoding::kUtf8WithBom: return "UTF-8（带BOM）";
        case Encoding::kGb18030: return "GB18030";
        case Encoding::kUtf16Le: return "UTF-16LE";
        case Encoding::kUtf16Be: return "UTF-16BE";
    }
    return "";
}

}  // namespace roster_io
