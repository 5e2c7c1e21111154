/*
 * Tells whether a row of fields is a heading by comparing its first two fields with a fixed list
 * of captions. A field passes through TrimCaption, then WithoutUnit, then ASCII lower-casing in
 * IsCaption, and must then equal a list entry exactly. The trimming steps work on views into the
 * field and keep no state.
 */
#include "roster_io/heading_rule.h"

#include <algorithm>
#include <array>
#include <string>
#include <string_view>

namespace roster_io {
namespace {

// Captions of an ID or a weight column, lower case.
constexpr std::array<std::string_view, 31> kCaptions = {
    "id",        "no",   "no.",    "nr",          "number",     "subject", "subject id", "animal",
    "animal id", "name", "编号",   "动物编号",    "序号",       "名称",    "姓名",       "鼠号",
    "耳号",      "标号", "weight", "body weight", "bodyweight", "mass",    "bw",         "wt",
    "wt.",       "体重", "重量",   "质量",        "动物体重",   "称重",    "体重值",
};

constexpr std::string_view kIdeographicSpace = "\xE3\x80\x80";

// Repeats until a pass removes nothing, because one kind of blank can hide another: "ID ："
// followed by an ideographic space loses that space and the colon in the first pass and the plain
// space in the second.
std::string_view TrimCaption(std::string_view text) {
    for (;;) {
        const std::size_t before = text.size();
        while (!text.empty() && static_cast<unsigned char>(text.front()) <= 32) text.remove_prefix(1);
        while (!text.empty() && static_cast<unsigned char>(text.back()) <= 32) text.remove_suffix(1);
        if (text.starts_with(kIdeographicSpace)) text.remove_prefix(kIdeographicSpace.size());
        if (text.ends_with(kIdeographicSpace)) text.remove_suffix(kIdeographicSpace.size());
        // a colon after the caption: ":" or the full-width "："
        if (text.ends_with(":")) text.remove_suffix(1);
        if (text.ends_with("\xEF\xBC\x9A")) text.remove_suffix(3);
        if (text.size() == before) return text;
    }
}

// Drops a unit after the caption: "(g)", "（g）", "[g]", "【g】", "/g".
std::string_view WithoutUnit(std::string_view text) {
    struct Brackets {
        std::string_view open, close;
    };
    constexpr Brackets kBrackets[] = {
        {"(", ")"},
        {"\xEF\xBC\x88", "\xEF\xBC\x89"},
        {"[", "]"},
        {"\xE3\x80\x90", "\xE3\x80\x91"},
    };
    for (const auto& b : kBrackets) {
        if (!text.ends_with(b.close)) continue;
        const std::size_t open = text.rfind(b.open);
        // At position 0 the bracket is the whole text, so "(g)" alone is kept instead of becoming
        // empty.
        if (open != std::string_view::npos && open > 0) return TrimCaption(text.substr(0, open));
    }
    const std::size_t slash = text.rfind('/');
    // At most three letters after the slash count as a unit: "BW/kg" becomes "BW", while
    // "weight/gram" stays whole.
    if (slash != std::string_view::npos && slash > 0 && text.size() - slash <= 4) {
        const auto unit = text.substr(slash + 1);
        if (!unit.empty() && std::all_of(unit.begin(), unit.end(),
                                         [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }))
            return TrimCaption(text.substr(0, slash));
    }
    return text;
}

bool IsCaption(std::string_view field) {
    const std::string_view caption = WithoutUnit(TrimCaption(field));
    // The limit is in bytes. The longest caption has 12, so long fields are dropped before they
    // are copied.
    if (caption.empty() || caption.size() > 32) return false;
    std::string lower(caption);
    // ASCII letters alone change, so the UTF-8 bytes of Chinese captions stay intact.
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; });
    return std::find(kCaptions.begin(), kCaptions.end(), lower) != kCaptions.end();
}

}  // namespace

bool LooksLikeHeading(const Row& fields) {
    // An empty row leaves nothing to look at and is no heading.
    const std::size_t looked = std::min<std::size_t>(fields.size(), 2);
    for (std::size_t i = 0; i < looked; ++i)
        if (IsCaption(fields[i])) return true;
    return false;
}

}  // namespace roster_io
