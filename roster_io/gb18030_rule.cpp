#include "roster_io/gb18030_rule.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <cstdint>

#include "core/utf8.h"

namespace roster_io::detail {
namespace {

struct Utf8Tally {
    std::size_t rosterLike = 0;  // well-formed characters of the kinds rosters hold
    std::size_t badBytes = 0;    // bytes that break UTF-8
    bool onlyCutAtEnd = false;   // the one fault is a character cut by the end
};

// Walks the bytes as UTF-8, stepping one byte past each that breaks it.
Utf8Tally TallyUtf8(std::string_view bytes) {
    Utf8Tally tally;
    bool faultBefore = false;
    for (std::size_t i = 0; i < bytes.size();) {
        const std::size_t good = core::FirstInvalidUtf8(bytes.substr(i));
        // Only leads are 0xC0 and above in well-formed UTF-8. C3-C9 begin
        // U+00C0-U+027F: the accented Latin letters, and IPA (C9 90-BF), rare
        // in either reading.
        for (std::size_t k = i; k < i + good; ++k) {
            const auto c = static_cast<unsigned char>(bytes[k]);
            if (c >= 0xE0 || (c >= 0xC3 && c <= 0xC9)) ++tally.rosterLike;
        }
        i += good;
        if (i >= bytes.size()) break;
        if (core::IsCutUtf8Character(bytes.substr(i))) {
            tally.badBytes += bytes.size() - i;
            tally.onlyCutAtEnd = !faultBefore;
            break;
        }
        faultBefore = true;
        ++tally.badBytes;
        ++i;
    }
    return tally;
}

bool IsImplausibleCharacter(UChar32 cp) {
    if (cp < 0x80) return false;
    if (!u_isdefined(cp)) return true;  // unassigned, and the noncharacters
    const auto type = static_cast<UCharCategory>(u_charType(cp));
    return type == U_CONTROL_CHAR || type == U_PRIVATE_USE_CHAR || type == U_SURROGATE;
}

}  // namespace

bool LooksLikeDamagedUtf8(std::string_view bytes) {
    const Utf8Tally tally = TallyUtf8(bytes);
    if (tally.badBytes == 0) return false;
    return tally.onlyCutAtEnd || tally.rosterLike >= 2 * tally.badBytes;
}

bool IsPlausibleGb18030(std::string_view gb18030, std::string_view utf8) {
    std::int32_t at = 0;
    const auto length = static_cast<std::int32_t>(utf8.size());
    while (at < length) {
        UChar32 cp;
        U8_NEXT(reinterpret_cast<const std::uint8_t*>(utf8.data()), at, length, cp);
        if (cp < 0 || IsImplausibleCharacter(cp)) return false;
    }
    // The two-byte codes, by the byte structure GB18030 defines: ASCII alone,
    // a lead 81-FE with a second byte 30-39 begins a four-byte code, with any
    // other second byte a two-byte one.
    std::size_t twoByte = 0;
    std::size_t inGb2312 = 0;
    for (std::size_t i = 0; i < gb18030.size();) {
        const auto lead = static_cast<unsigned char>(gb18030[i]);
        if (lead < 0x80 || i + 1 >= gb18030.size()) {
            ++i;
            continue;
        }
        const auto second = static_cast<unsigned char>(gb18030[i + 1]);
        if (second >= 0x30 && second <= 0x39) {
            i += 4;
            continue;
        }
        ++twoByte;
        if (lead >= 0xA1 && lead <= 0xF7 && second >= 0xA1 && second <= 0xFE) ++inGb2312;
        i += 2;
    }
    return 2 * inGb2312 >= twoByte;
}

}  // namespace roster_io::detail
