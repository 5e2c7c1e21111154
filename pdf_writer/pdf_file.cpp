/*
 * Collects a PDF's objects and writes them out as one file. Reserve hands out a number, so that
 * other objects can refer to it before its body exists; Put or PutStream fills it in; Finish
 * writes the bodies in number order with the table of their positions. Deflated and TextString
 * stand apart from this state and prepare stream data and text for the bodies.
 */
#include "pdf_writer/pdf_file.h"

#include <libdeflate.h>

#include <cstdio>
#include <memory>
#include <stdexcept>

namespace pdf_writer {

std::string Deflated(std::string_view data, int level) {
    struct Free {
        void operator()(libdeflate_compressor* c) const { libdeflate_free_compressor(c); }
    };
    const std::unique_ptr<libdeflate_compressor, Free> compressor(libdeflate_alloc_compressor(level));
    // libdeflate also gives null for a level it does not support, so that too ends in bad_alloc.
    if (!compressor) throw std::bad_alloc();
    std::string out(libdeflate_zlib_compress_bound(compressor.get(), data.size()), '\0');
    const std::size_t size =
        libdeflate_zlib_compress(compressor.get(), data.data(), data.size(), out.data(), out.size());
    if (size == 0) throw std::runtime_error("deflate found no room");  // the bound leaves room: never
    out.resize(size);
    return out;
}

// Numbers count from 1, as object 0 is reserved by PDF: object n lives in bodies_[n - 1].
int PdfFile::Reserve() {
    bodies_.emplace_back();
    return static_cast<int>(bodies_.size());
}

// at() throws for 0 or a number never reserved. A second Put replaces the first body.
void PdfFile::Put(int object, std::string body) { bodies_.at(static_cast<std::size_t>(object - 1)) = std::move(body); }

// The data must already be encoded as `filter` says; nothing is compressed here. The filter is
// joined straight onto its key, so it brings its own slash or bracket, as in "/FlateDecode".
void PdfFile::PutStream(int object, std::string_view dictionary, std::string_view data, std::string_view filter) {
    std::string body = "<<";
    body += dictionary;
    if (!filter.empty()) {
        body += "/Filter";
        body += filter;
    }
    // The length counts the data alone, without the line end written before endstream.
    body += "/Length " + std::to_string(data.size()) + ">>\nstream\n";
    body += data;
    body += "\nendstream";
    Put(object, std::move(body));
}

std::string PdfFile::Finish(int catalog, int info) const {
    // Only a guess at the size to spare reallocations; the output does not depend on it.
    std::size_t total = 64;
    for (const std::string& body : bodies_) total += body.size() + 40;
    std::string out;
    out.reserve(total + 20 * bodies_.size());
    // The comment's high bytes tell transfer programs the file is binary.
    out += "%PDF-1.6\n%\xE2\xE3\xCF\xD3\n";
    std::vector<std::size_t> offsets;
    offsets.reserve(bodies_.size());
    for (std::size_t i = 0; i < bodies_.size(); ++i) {
        // Taken before the object is written, as the table needs the byte where its number begins.
        offsets.push_back(out.size());
        out += std::to_string(i + 1) + " 0 obj\n";
        // A number reserved but never filled becomes a null object, which keeps the numbering
        // whole.
        out += bodies_[i].empty() ? std::string("null") : bodies_[i];
        out += "\nendobj\n";
    }
    const std::size_t xref = out.size();
    out += "xref\n0 " + std::to_string(bodies_.size() + 1) + "\n0000000000 65535 f \n";
    char entry[32];
    for (const std::size_t offset : offsets) {
        // Readers find entries by multiplication, so each must be exactly 20 bytes: 10 digits, 5
        // digits, the letter, three blanks and the line feed.
        std::snprintf(entry, sizeof entry, "%010zu 00000 n \n", offset);
        out += entry;
    }
    // Size is one more than the bodies because the table's entry for object 0 counts.
    out += "trailer\n<</Size " + std::to_string(bodies_.size() + 1) + "/Root " + std::to_string(catalog) + " 0 R";
    if (info > 0) out += "/Info " + std::to_string(info) + " 0 R";
    out += ">>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
    return out;
}

namespace {

// The next character of UTF-8 text; a malformed byte stands for U+FFFD.
char32_t NextCharacter(std::string_view text, std::size_t& at) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    // The lead byte's high bits give the length; 0 marks a continuation byte or another byte that
    // cannot start a character.
    int length = lead < 0x80 ? 1 : (lead >> 5) == 6 ? 2 : (lead >> 4) == 14 ? 3 : (lead >> 3) == 30 ? 4 : 0;
    if (length == 0 || at + static_cast<std::size_t>(length) > text.size()) {
        ++at;
        return 0xFFFD;
    }
    char32_t c = length == 1 ? lead : lead & (0x7F >> length);
    for (int i = 1; i < length; ++i) {
        if ((byte(at + static_cast<std::size_t>(i)) & 0xC0) != 0x80) {
            // Moves on by one byte only, so what follows is read afresh: E4 41 42 gives U+FFFD,
            // then A and B.
            ++at;
            return 0xFFFD;
        }
        c = (c << 6) | (byte(at + static_cast<std::size_t>(i)) & 0x3F);
    }
    at += static_cast<std::size_t>(length);
    return c;
}

}  // namespace

std::string Utf16BigEndianHex(char32_t c) {
    char hex[16];
    if (c >= 0x10000 && c <= 0x10FFFF) {
        // U+1F600 leaves F600, whose upper bits 3D and lower ten bits 200 give the surrogates D83D
        // and DE00.
        const char32_t v = c - 0x10000;
        std::snprintf(hex, sizeof hex, "%04X%04X", static_cast<unsigned>(0xD800 + (v >> 10)),
                      static_cast<unsigned>(0xDC00 + (v & 0x3FF)));
    } else {
        std::snprintf(hex, sizeof hex, "%04X", static_cast<unsigned>(c > 0xFFFF ? 0xFFFD : c));
    }
    return hex;
}

// FEFF marks the string as big-endian UTF-16: "A" becomes <FEFF0041>. In hex form, brackets and
// backslashes in the text need no escaping.
std::string TextString(std::string_view utf8) {
    std::string out = "<FEFF";
    for (std::size_t at = 0; at < utf8.size();) out += Utf16BigEndianHex(NextCharacter(utf8, at));
    return out + ">";
}

}  // namespace pdf_writer
