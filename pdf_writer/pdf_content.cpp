/*
 * Appends PDF operators to one string, which Take hands over at the end. Rules go between
 * BeginRules and EndRules, glyph runs between BeginText and EndText, and each bracket must be
 * closed before another begins. Across the runs of a text block the class remembers the font, size
 * and line start last written, because PDF keeps them too and moves are relative.
 */
#include "pdf_writer/pdf_content.h"

#include <charconv>
#include <cmath>

namespace pdf_writer {

void PageContent::Number(double value) {
    // Thousandths of a point: far finer than any printer's dot.
    long long thousandths = std::llround(value * 1000);
    if (thousandths < 0) {
        out_ += '-';
        thousandths = -thousandths;
    }
    char digits[24];
    const auto whole = std::to_chars(digits, digits + sizeof digits, thousandths / 1000);
    out_.append(digits, whole.ptr);
    int fraction = static_cast<int>(thousandths % 1000);
    if (fraction != 0) {
        out_ += '.';
        char decimals[3] = {static_cast<char>('0' + fraction / 100), static_cast<char>('0' + fraction / 10 % 10),
                            static_cast<char>('0' + fraction % 10)};
        // Ends before the first digit at the latest, since the fraction is not 0.
        int length = 3;
        while (decimals[length - 1] == '0') --length;
        out_.append(decimals, static_cast<std::size_t>(length));
    }
}

void PageContent::BeginRules(double width, double grey) {
    out_ += "q 2 J ";
    Number(grey);
    out_ += " G ";
    Number(width);
    out_ += " w\n";
}

void PageContent::Rule(double x1, double y1, double x2, double y2) {
    Number(x1);
    out_ += ' ';
    Number(y1);
    out_ += " m ";
    Number(x2);
    out_ += ' ';
    Number(y2);
    out_ += " l\n";
}

// One stroke draws all the lines gathered since BeginRules; Q then restores the cap, grey and
// width saved by its q.
void PageContent::EndRules() { out_ += "S Q\n"; }

// An image fills the unit square, so the matrix scales that to width by height and moves it to (x,
// y). q and Q keep the matrix from what follows.
void PageContent::Picture(std::string_view name, double x, double y, double width, double height) {
    out_ += "q ";
    Number(width);
    out_ += " 0 0 ";
    Number(height);
    out_ += ' ';
    Number(x);
    out_ += ' ';
    Number(y);
    out_ += " cm /";
    out_ += name;
    out_ += " Do Q\n";
}

void PageContent::BeginText() {
    out_ += "BT 0 g\n";
    // BT puts the line start back at the origin, and -1 makes the first run name its font.
    font_ = -1;
    lineX_ = lineY_ = 0;
}

void PageContent::Glyphs(int font, double size, double y, const std::uint16_t* codes, const double* xs,
                         const double* advances, std::size_t count) {
    if (count == 0) return;
    if (font != font_ || size != size_) {
        out_ += "/F" + std::to_string(font) + ' ';
        Number(size);
        out_ += " Tf\n";
        font_ = font;
        size_ = size;
    }
    // Td counts from the start of the previous run, not from its end: runs at (100, 700) and (100,
    // 688) write 100 700, then 0 -12.
    Number(xs[0] - lineX_);
    out_ += ' ';
    Number(y - lineY_);
    out_ += " Td[<";
    lineX_ = xs[0];
    lineY_ = y;
    static constexpr char kHex[] = "0123456789ABCDEF";
    double pen = xs[0];
    for (std::size_t i = 0; i < count; ++i) {
        // A shift left over after the glyph before: in thousandths of the
        // size, positive moving back.
        const double shift = (pen - xs[i]) * 1000 / size;
        // At size 10 with an advance of 500, the pen stands at 5 after a glyph at 0; a next glyph
        // at 6 gives (5 - 6) * 1000 / 10 = -100. The pen moves by the rounded shift, and shifts
        // too small to write stay in it, so errors do not add up along the run.
        if (i > 0 && std::fabs(shift) >= 0.5) {
            out_ += '>';
            Number(std::round(shift * 10) / 10);
            out_ += '<';
            pen -= std::round(shift * 10) / 10 * size / 1000;
        }
        const std::uint16_t code = codes[i];
        const char hex[4] = {kHex[code >> 12], kHex[(code >> 8) & 15], kHex[(code >> 4) & 15], kHex[code & 15]};
        out_.append(hex, 4);
        pen += advances[i] * size / 1000;
    }
    out_ += ">]TJ\n";
}

void PageContent::EndText() { out_ += "ET\n"; }

}  // namespace pdf_writer
