#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace pdf_writer {

// A page's content stream, in PDF's units (points, y upwards).
class PageContent {
public:
    // Straight lines of one width and grey (0 black, 1 white), their ends squared off.
    void BeginRules(double width, double grey);
    void Rule(double x1, double y1, double x2, double y2);
    void EndRules();

    // A picture put by its resource name into the rectangle with its lower
    // left corner at (x, y).
    void Picture(std::string_view name, double x, double y, double width, double height);

    // Black text: glyphs by their codes in the font named `font` of `size`
    // points, glyph i at (xs[i], y); `advances`: each glyph's advance in
    // thousandths of the size, so that only where a glyph stands elsewhere
    // than the one before it leaves off is its place written.
    void BeginText();
    void Glyphs(int font, double size, double y, const std::uint16_t* codes, const double* xs, const double* advances,
                std::size_t count);
    void EndText();

    std::string Take() { return std::move(out_); }

private:
    void Number(double value);

    std::string out_;
    int font_ = -1;
    double size_ = 0;
    double lineX_ = 0, lineY_ = 0;
};

}  // namespace pdf_writer
