#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace pdf_writer {

// The character identifier of each glyph of a CID-keyed compact font (a
// "CFF " table): a PDF reader finds the glyphs of such a font by these
// numbers, not by glyph index. Nothing when the font is not CID-keyed (its
// glyph indexes are then used as they are) or the table is malformed.
std::optional<std::vector<std::uint16_t>> CidsOfGlyphs(std::string_view cff);

}  // namespace pdf_writer
