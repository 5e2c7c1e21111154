#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace pdf_writer {

// Bytes deflated (zlib format, as PDF's FlateDecode reads them).
std::string Deflated(std::string_view data, int level = 6);

// A PDF file built object by object: numbers are handed out first, bodies
// put in any order, and the file (header, objects, cross-reference table,
// trailer) made at the end.
class PdfFile {
public:
    int Reserve();
    // `body`: a dictionary, an array or any other object, without "obj".
    void Put(int object, std::string body);
    // A stream of `data` as it stands, with `dictionary` ("/Key value" entries)
    // and its length added; `filter`: "/FlateDecode" when `data` is deflated.
    void PutStream(int object, std::string_view dictionary, std::string_view data, std::string_view filter = {});
    // The whole file with `catalog` as its root and `info` (0: none) as its
    // document information.
    std::string Finish(int catalog, int info) const;

private:
    std::vector<std::string> bodies_;  // index: object number - 1
};

// A text string of a document's information or a name shown to the user:
// UTF-16BE with its byte order mark, written in hex.
std::string TextString(std::string_view utf8);

// One character as UTF-16BE in hex digits (a surrogate pair beyond U+FFFF).
std::string Utf16BigEndianHex(char32_t c);

}  // namespace pdf_writer
