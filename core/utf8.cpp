#include "core/utf8.h"

#include <cstdint>
#include <cstring>

namespace core {

namespace {

// A lead byte's character length and the range its second byte must lie in.
struct Lead {
    std::size_t length;  // 0: not a lead
    unsigned char low = 0x80, high = 0xBF;
};

constexpr Lead LeadOf(unsigned char c) {
    if (c >= 0xC2 && c <= 0xDF) return {2};
    if (c == 0xE0) return {3, 0xA0};        // no overlong forms
    if (c == 0xED) return {3, 0x80, 0x9F};  // no surrogates
    if (c >= 0xE1 && c <= 0xEF) return {3};
    if (c == 0xF0) return {4, 0x90};  // no overlong forms
    if (c >= 0xF1 && c <= 0xF3) return {4};
    if (c == 0xF4) return {4, 0x80, 0x8F};  // up to U+10FFFF
    return {0};
}

}  // namespace

std::size_t Utf8CharacterBytes(std::string_view text, std::size_t at) {
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    if (p[at] < 0x80) return 1;
    const Lead lead = LeadOf(p[at]);
    if (lead.length == 0 || at + lead.length > text.size()) return 0;
    if (p[at + 1] < lead.low || p[at + 1] > lead.high) return 0;
    for (std::size_t k = 2; k < lead.length; ++k)
        if ((p[at + k] & 0xC0) != 0x80) return 0;
    return lead.length;
}

bool IsCutUtf8Character(std::string_view rest) {
    if (rest.empty()) return false;
    const auto* p = reinterpret_cast<const unsigned char*>(rest.data());
    const Lead lead = LeadOf(p[0]);
    if (lead.length == 0 || rest.size() >= lead.length) return false;
    for (std::size_t k = 1; k < rest.size(); ++k) {
        if (k == 1 ? (p[k] < lead.low || p[k] > lead.high) : (p[k] & 0xC0) != 0x80) return false;
    }
    return true;
}

std::size_t FirstInvalidUtf8(std::string_view bytes) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::size_t n = bytes.size();
    std::size_t i = 0;
    while (i < n) {
        // Runs of ASCII are most of a roster: skip them eight at a time.
        while (i + 8 <= n) {
            std::uint64_t word;
            std::memcpy(&word, p + i, 8);
            if (word & 0x8080808080808080ull) break;
            i += 8;
        }
        if (i >= n) break;
        const std::size_t length = Utf8CharacterBytes(bytes, i);
        if (length == 0) return i;
        i += length;
    }
    return n;
}

bool IsValidUtf8(std::string_view bytes) { return FirstInvalidUtf8(bytes) == bytes.size(); }

}  // namespace core
