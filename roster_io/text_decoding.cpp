#include "roster_io/text_decoding.h"

#include <iconv.h>

#include <cerrno>
#include <cstdint>
#include <memory>

#include "core/utf8.h"
#include "limits/limits.h"
#include "roster_io/errors.h"
#include "roster_io/gb18030_rule.h"

namespace roster_io {
namespace {

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";
constexpr std::string_view kUtf16LeBom = "\xFF\xFE";
constexpr std::string_view kUtf16BeBom = "\xFE\xFF";

struct Place {
    std::int64_t line;  // 1-based
    std::int64_t byte;  // 1-based within the line
};

// Where the byte at index lies: line breaks are ASCII in every encoding read
// here, so they can be counted in the raw bytes.
Place PlaceOfByte(std::string_view bytes, std::size_t index) {
    Place place{1, 1};
    for (std::size_t i = 0; i < index && i < bytes.size(); ++i) {
        const bool lineBreak =
            bytes[i] == '\n' || (bytes[i] == '\r' && (i + 1 >= bytes.size() || bytes[i + 1] != '\n'));
        if (lineBreak)
            place = {place.line + 1, 1};
        else
            ++place.byte;
    }
    return place;
}

Place PlaceOfUtf16(std::string_view bytes, std::size_t index, bool bigEndian) {
    Place place{1, 1};
    unsigned previous = 0;
    for (std::size_t i = 0; i + 1 < bytes.size() && i < index; i += 2) {
        const auto b0 = static_cast<unsigned char>(bytes[i]);
        const auto b1 = static_cast<unsigned char>(bytes[i + 1]);
        const unsigned unit = bigEndian ? (b0 << 8 | b1) : (b1 << 8 | b0);
        if (unit == '\r' || (unit == '\n' && previous != '\r'))
            place = {place.line + 1, 1};
        else if (unit != '\n')
            place.byte += 2;
        previous = unit;
    }
    return place;
}

Place PlaceOfUtf16Le(std::string_view bytes, std::size_t index) { return PlaceOfUtf16(bytes, index, false); }
Place PlaceOfUtf16Be(std::string_view bytes, std::size_t index) { return PlaceOfUtf16(bytes, index, true); }

[[noreturn]] void Refuse(ReadErrorCode code, Place place) { throw ReadError(code, place.line, place.byte); }

struct IconvCloser {
    void operator()(void* cd) const { iconv_close(static_cast<iconv_t>(cd)); }
};

struct Conversion {
    std::string text;      // UTF-8: all of it, or what came before the failure
    std::size_t failedAt;  // index of the first byte that does not fit, or the size
};

// Converts through iconv as far as the bytes fit the code.
Conversion Convert(const char* from, std::string_view bytes) {
    iconv_t cd = iconv_open("UTF-8", from);
    if (cd == reinterpret_cast<iconv_t>(-1)) return {std::string(), 0};
    std::unique_ptr<void, IconvCloser> closer(cd);

    // GB18030 needs at most 3 UTF-8 bytes for its 2-byte characters and 4 for
    // its 4-byte ones; UTF-16 at most 3 for 2. Twice the input always fits.
    std::string out(bytes.size() * 2 + 4, '\0');
    char* in = const_cast<char*>(bytes.data());
    std::size_t inLeft = bytes.size();
    char* outPtr = out.data();
    std::size_t outLeft = out.size();
    const bool failed = iconv(cd, &in, &inLeft, &outPtr, &outLeft) == static_cast<std::size_t>(-1);
    out.resize(out.size() - outLeft);
    return {std::move(out), failed ? bytes.size() - inLeft : bytes.size()};
}

std::string ConvertUtf16(const char* from, std::string_view bytes, Place (*placeOf)(std::string_view, std::size_t)) {
    Conversion converted = Convert(from, bytes);
    if (converted.failedAt != bytes.size()) Refuse(ReadErrorCode::kUnknownEncoding, placeOf(bytes, converted.failedAt));
    return std::move(converted.text);
}

// Bytes that are not UTF-8 and carry no mark: GB18030 when the rule allows it
// (see DecodeText), or a refusal that names the first byte of the fault in the
// code the file most resembles.
std::string DecodeWithoutMark(std::string_view bytes, std::size_t firstNotUtf8) {
    if (detail::LooksLikeDamagedUtf8(bytes)) Refuse(ReadErrorCode::kDamagedUtf8, PlaceOfByte(bytes, firstNotUtf8));
    Conversion converted = Convert("GB18030", bytes);
    if (converted.failedAt == bytes.size()) {
        if (detail::IsPlausibleGb18030(bytes, converted.text)) return std::move(converted.text);
        Refuse(ReadErrorCode::kUnknownEncoding, PlaceOfByte(bytes, firstNotUtf8));
    }
    // GB18030 stops: at that byte when what came before reads as GB18030
    // (a Chinese file with one bad byte), else where UTF-8 first broke.
    const bool gb18030SoFar = detail::IsPlausibleGb18030(bytes.substr(0, converted.failedAt), converted.text);
    Refuse(ReadErrorCode::kUnknownEncoding, PlaceOfByte(bytes, gb18030SoFar ? converted.failedAt : firstNotUtf8));
}

}  // namespace

DecodedText DecodeText(std::string_view bytes) {
    if (bytes.size() > limits::kMaxInputBytes)
        throw ReadError(ReadErrorCode::kInputTooLarge, 0, 0, static_cast<std::int64_t>(limits::kMaxInputBytes));
    if (bytes.starts_with(kUtf8Bom)) {
        // The mark says UTF-8: a byte that breaks it is damage, not another code.
        const auto rest = bytes.substr(kUtf8Bom.size());
        const std::size_t bad = core::FirstInvalidUtf8(rest);
        if (bad == rest.size()) return {std::string(rest), Encoding::kUtf8WithBom};
        Refuse(ReadErrorCode::kDamagedUtf8, PlaceOfByte(rest, bad));
    } else if (bytes.starts_with(kUtf16LeBom)) {
        return {ConvertUtf16("UTF-16LE", bytes.substr(2), PlaceOfUtf16Le), Encoding::kUtf16Le};
    } else if (bytes.starts_with(kUtf16BeBom)) {
        return {ConvertUtf16("UTF-16BE", bytes.substr(2), PlaceOfUtf16Be), Encoding::kUtf16Be};
    }
    const std::size_t bad = core::FirstInvalidUtf8(bytes);
    if (bad == bytes.size()) return {std::string(bytes), Encoding::kUtf8};
    return {DecodeWithoutMark(bytes, bad), Encoding::kGb18030};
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
