#pragma once

#include <cstddef>
#include <string_view>

// The rule by which a roster file that is not valid UTF-8 may be read as
// GB18030 (see DecodeText), in its two halves. Internal to roster_io.
namespace roster_io::detail {

// Whether bytes that break UTF-8 are damage in a UTF-8 file rather than the
// sign of another code: true when the file's well-formed UTF-8 characters of
// the kinds rosters hold (three- and four-byte ones: Chinese, full-width forms,
// most symbols; and accented Latin letters U+00C0-U+024F) are at least twice
// as many as its bytes that break UTF-8, or when its only fault is a character
// cut short by the end of the file. GB18030 text rarely forms such characters
// by chance (the bytes of one hanzi fall into a three-byte UTF-8 form only
// where a rare lead byte meets two trail-like bytes); a UTF-8 file with a
// stray byte or cut in the middle of a character forms little else.
bool LooksLikeDamagedUtf8(std::string_view bytes);

// Whether text that iconv decoded from GB18030 in full reads as text a person
// wrote: no character is a C1 control, private-use, unassigned or a
// noncharacter (what stray bytes of another code decode to), and at least half
// of the characters written with two bytes lie in GB2312's area (first byte
// A1-F7, second A1-FE: the hanzi and symbols of everyday text), as Latin-1
// letters before an ASCII letter do not ("Müller" in Latin-1 reads "M黮ler").
// `gb18030` is the file, `utf8` what iconv made of it.
bool IsPlausibleGb18030(std::string_view gb18030, std::string_view utf8);

}  // namespace roster_io::detail
