#pragma once

#include <string>
#include <string_view>

namespace roster_io {

// How the bytes of a file were written.
enum class Encoding {
    kUtf8,         // valid UTF-8 without byte-order mark (plain ASCII included)
    kUtf8WithBom,  // valid UTF-8 after the mark EF BB BF
    kGb18030,      // GB18030 (GBK, GB2312), as Chinese spreadsheets save CSV
    kUtf16Le,      // UTF-16 after the mark FF FE (a spreadsheet's "Unicode text")
    kUtf16Be,      // UTF-16 after the mark FE FF
};

struct DecodedText {
    std::string text;  // UTF-8, without any byte-order mark
    Encoding encoding;
};

// Valid UTF-8 is taken as it is (its mark removed); text with a UTF-16 mark
// is converted. Anything else is never guessed silently: it is read as
// GB18030 only when
//   1. it does not look like a damaged UTF-8 file (detail::LooksLikeDamagedUtf8:
//      a stray byte, or a character cut short at the end, among UTF-8 text),
//   2. iconv decodes every byte of it as GB18030, and
//   3. the result reads as written text (detail::IsPlausibleGb18030: no C1
//      control, private-use, unassigned or noncharacter, and at least half of
//      the two-byte characters in GB2312's area).
// A file with a UTF-8 mark is UTF-8 and nothing else.
// Throws ReadError kInputTooLarge beyond limits::kMaxInputBytes; kDamagedUtf8 (1, or
// a marked file) at the first byte that breaks UTF-8; kUnknownEncoding when
// 2 or 3 fails: at the byte where GB18030 stops if the text before it reads as
// GB18030, otherwise at the first byte that breaks UTF-8. The error's line and
// column are that byte's line and its byte within the line. Zero bytes are
// left in place for the block reader to report.
DecodedText DecodeText(std::string_view bytes);

// "UTF-8", "UTF-8（带BOM）", "GB18030", "UTF-16LE", "UTF-16BE".
const char* EncodingName(Encoding encoding);

}  // namespace roster_io
