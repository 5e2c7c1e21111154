/*
 * Flows texts, tables and pictures down a list of pages, keeping one writing position, y_, on the
 * last page. The adding methods cut a text with Cut, shape it once through Shape and store
 * finished positions in that page; NewPage adds a page and sets y_ back to zero. AddTable works
 * out column widths and cell lines, and PlaceRows spreads the rows over pages with their rules.
 * New content goes after what is already there, so calls must come in reading order. Painting only
 * reads the stored pages.
 */
#include "ui/record/record_pages.h"

#include <QPaintDevice>
#include <QPainter>
#include <QTextLayout>
#include <algorithm>
#include <numeric>

namespace {

// Measures in points, as the record's pages show them.
constexpr qreal kTitleSize = 14;
constexpr qreal kHeadingSize = 11;
constexpr qreal kTitleSpaceBelow = 6;
constexpr qreal kHeadingSpaceAbove = 10;
constexpr qreal kHeadingSpaceBelow = 3;
constexpr qreal kTableSpaceAbove = 2;
constexpr qreal kCellPadding = 2;
constexpr qreal kRuleWidth = 0.5;

// Column widths that fit `room`: as the texts need when they all fit.
// Otherwise each column first gets what its rows need (`least`, the rows'
// own texts; a caption may wrap), and the room left is shared out evenly
// among the columns that want more, a column that needs less than its share
// passing the rest on.
// When even the rows do not fit, see below.
std::vector<qreal> FitColumns(const std::vector<qreal>& natural, std::vector<qreal> least, qreal room) {
    const qreal total = std::accumulate(natural.begin(), natural.end(), qreal(0));
    if (total <= room || natural.empty()) return natural;
    const qreal leastTotal = std::accumulate(least.begin(), least.end(), qreal(0));
    if (leastTotal > room) {
        // Some text is wider than the page: the columns that need less than
        // an even share keep what they need, the wide ones share the rest.
        const qreal fair = room / static_cast<qreal>(natural.size());
        qreal narrow = 0;
        qreal wide = 0;
        for (std::size_t c = 0; c < natural.size(); ++c) {
            if (natural[c] <= fair) {
                narrow += natural[c];
            } else {
                wide += least[c];
            }
        }
        // With room 300, natural widths 50, 400 and 600 and least widths 50, 300 and 600, the even
        // share is 100. The first column keeps 50, and the other 250 are split 300 to 600, giving
        // about 83 and 167.
        std::vector<qreal> widths = natural;
        for (std::size_t c = 0; c < natural.size(); ++c) {
            if (natural[c] > fair) widths[c] = (room - narrow) * least[c] / wide;
        }
        return widths;
    }
    std::vector<qreal> widths = least;
    qreal left = room - leastTotal;
    std::vector<std::size_t> wanting;
    for (std::size_t c = 0; c < widths.size(); ++c) {
        if (natural[c] > widths[c]) wanting.push_back(c);
    }
    // With room 300, natural widths 70, 200 and 300 and least widths of 50 each, 150 is left and
    // the share is 50. The first column wants only 20 and stops at 70; the 130 still left give the
    // others 65 each, so the widths are 70, 115 and 115. Each pass either drops a column from
    // `wanting` or ends the loop.
    while (!wanting.empty() && left > 0) {
        const qreal share = left / static_cast<qreal>(wanting.size());
        std::vector<std::size_t> still;
        for (const std::size_t c : wanting) {
            const qreal want = natural[c] - widths[c];
            if (want <= share) {
                widths[c] = natural[c];
                left -= want;
            } else {
                still.push_back(c);
            }
        }
        if (still.size() == wanting.size()) {
            for (const std::size_t c : still) widths[c] += share;
            break;
        }
        wanting = std::move(still);
    }
    return widths;
}

}  // namespace

// The device is kept by reference and must outlive this object. Points are scaled by its vertical
// resolution: at 600 dots per inch a point is 600 / 72, about 8.33 units, and the cell padding of
// 2 points about 16.7.
RecordPages::RecordPages(const QFont& font, QPaintDevice& device, QSizeF body, qreal roomBelowHeading)
    : device_(device), body_(body), pointsToDevice_(device.logicalDpiY() / 72.0) {
    fonts_[kBody] = font;
    fonts_[kBold] = font;
    fonts_[kBold].setBold(true);
    fonts_[kTitle] = fonts_[kBold];
    fonts_[kTitle].setPointSizeF(kTitleSize);
    fonts_[kHeading] = fonts_[kBold];
    fonts_[kHeading].setPointSizeF(kHeadingSize);
    for (int f = 0; f < kFontCount; ++f) {
        metrics_.emplace_back(fonts_[f], &device_);
        lineHeight_[f] = metrics_.back().height();
        ascent_[f] = metrics_.back().ascent();
    }
    padding_ = Points(kCellPadding);
    roomBelowHeading_ = Points(roomBelowHeading);
    // One page exists from the start, so pages_.back() is valid in each placing method, and an
    // empty document counts one page.
    pages_.emplace_back();
}

// Shapes a text only the first time it is asked for in a font. Placed texts keep plain pointers to
// the result, so an entry must stay in shaped_ as long as the pages do; being held by a shared
// pointer, it keeps its address when the hash grows.
const RecordPages::Shaped& RecordPages::Shape(const QString& text, int font) const {
    std::shared_ptr<const Shaped>& slot = shaped_[font][text];
    if (slot) return *slot;
    auto shaped = std::make_shared<Shaped>();
    QTextLayout layout(text, fonts_[font], &device_);
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    if (line.isValid()) {
        line.setLineWidth(1e6);
        shaped->width = line.naturalTextWidth();
        shaped->ascent = line.ascent();
    }
    layout.endLayout();
    for (const QGlyphRun& run : layout.glyphRuns()) {
        // One text can give several runs, for instance when a fallback font supplies some
        // characters. Each distinct pair of raw font and flags is kept once in faces_, without
        // glyphs. Runs refer to it by index, which stays right because faces_ only grows.
        std::size_t face = 0;
        while (face < faces_.size() && (faces_[face].rawFont() != run.rawFont() || faces_[face].flags() != run.flags()))
            ++face;
        if (face == faces_.size()) {
            QGlyphRun style;
            style.setRawFont(run.rawFont());
            style.setFlags(run.flags());
            faces_.push_back(style);
        }
        shaped->runs.push_back({static_cast<int>(face), run.glyphIndexes(), run.positions()});
    }
    slot = std::move(shaped);
    return *slot;
}

// Text that fits comes back with `lines` empty and is drawn whole. Otherwise it is broken between
// words, or inside a word too long for the line, and each line is kept as a start and length
// within the unchanged text.
RecordPages::CellLines RecordPages::Cut(const QString& text, int font, qreal width, qreal measured, bool even) const {
    CellLines cut;
    cut.text = text;
    cut.font = font;
    cut.width = measured >= 0 ? measured : Width(text, font);
    // (the column was made from this very width; sums of widths round)
    if (cut.width <= width + 0.01) return cut;
    const auto lines = [&](qreal lineWidth) {
        std::vector<std::pair<int, int>> found;
        QTextLayout layout(text, fonts_[font], &device_);
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(lineWidth);
            found.emplace_back(line.textStart(), line.textLength());
        }
        layout.endLayout();
        return found;
    };
    cut.lines = lines(width);
    // A short cell text that wraps gets lines of even length: a wrapped caption
    // then leaves clear space beside it, and a reader's text extraction does
    // not run its first line into the next cell's.
    constexpr int kEvenedLength = 200;
    // Halves its way towards the narrowest width that still gives the same number of lines;
    // cut.lines holds the result for `wide` throughout. For two lines in a width of 100 the search
    // runs between 50 and 100, tries 75 first, and after eight steps is down to about 0.2 (50 /
    // 256).
    if (even && cut.lines.size() > 1 && text.size() <= kEvenedLength) {
        qreal wide = width;
        qreal narrow = width / static_cast<qreal>(cut.lines.size());
        for (int step = 0; step < 8; ++step) {
            const qreal middle = (wide + narrow) / 2;
            auto tried = lines(middle);
            if (tried.size() == cut.lines.size()) {
                wide = middle;
                cut.lines = std::move(tried);
            } else {
                narrow = middle;
            }
        }
    }
    if (cut.lines.size() <= 1) cut.lines.clear();
    return cut;
}

void RecordPages::NewPage() {
    pages_.emplace_back();
    y_ = 0;
}

void RecordPages::PlaceLines(const CellLines& lines) {
    const qreal height = lineHeight_[lines.font];
    for (int l = 0; l < lines.LineCount(); ++l) {
        // The test on y_ keeps a line higher than the page from leaving an empty page before it.
        if (y_ + height > body_.height() && y_ > 0) NewPage();
        const QString text =
            lines.lines.empty() ? lines.text : lines.text.mid(lines.lines[l].first, lines.lines[l].second);
        pages_.back().texts.push_back({QPointF(0, y_ + ascent_[lines.font]), &Shape(text, lines.font)});
        y_ += height;
    }
}

void RecordPages::Title(const QString& text) {
    PlaceLines(Cut(text, kTitle, body_.width()));
    y_ += Points(kTitleSpaceBelow);
}

void RecordPages::Heading(const QString& text) {
    if (y_ > 0) y_ += Points(kHeadingSpaceAbove);
    const CellLines lines = Cut(text, kHeading, body_.width());
    // With too little room under it the heading goes to the next page with
    // what it heads.
    if (y_ > 0 && y_ + lines.LineCount() * lineHeight_[kHeading] + roomBelowHeading_ > body_.height()) NewPage();
    // The counts before and after placing let MoveOnWithLastHeading see whether anything followed
    // the heading, and take its texts off again. A heading that itself ran over a page end is not
    // recorded; the older record then names an earlier page and does not match.
    const std::size_t page = pages_.size();
    const std::size_t before = pages_.back().texts.size();
    PlaceLines(lines);
    y_ += Points(kHeadingSpaceBelow);
    const Page& placed = pages_.back();
    if (pages_.size() == page)
        lastHeading_ = {lines, before, page, placed.texts.size(), placed.lines.size(), placed.images.size()};
}

// The heading counts as just placed when its page is still the last and no text, rule or picture
// has joined it since. Before a heading is recorded its page number is 0, which no page has, so
// this is a plain page change.
void RecordPages::MoveOnWithLastHeading() {
    const Page& page = pages_.back();
    const bool headingJustPlaced = lastHeading_.page == pages_.size() && lastHeading_.texts == page.texts.size() &&
                                   lastHeading_.rules == page.lines.size() && lastHeading_.images == page.images.size();
    // (a heading alone at a page's top stays: moving it would gain nothing)
    const bool headingAtTop = page.lines.empty() && page.images.empty() && lastHeading_.textsBefore == 0;
    if (!headingJustPlaced || headingAtTop) {
        NewPage();
        return;
    }
    // The heading's texts are the last on the page, so cutting the list back to the earlier count
    // removes just them. The same cut lines are then placed again, without the space above, at the
    // new page's top.
    pages_.back().texts.resize(lastHeading_.textsBefore);
    NewPage();
    PlaceLines(lastHeading_.lines);
    y_ += Points(kHeadingSpaceBelow);
}

void RecordPages::Paragraph(const QString& text) { PlaceLines(Cut(text, kBody, body_.width())); }

// The height follows from the body width: a size of 1600 by 900 in a body 800 wide gives 450. A
// width below 1 counts as 1, which avoids a division by zero.
void RecordPages::Picture(QSizeF size, std::function<QImage()> image) {
    const qreal height = body_.width() * size.height() / std::max<qreal>(1, size.width());
    if (y_ > 0 && y_ + height > body_.height()) NewPage();
    pages_.back().images.push_back({QRectF(0, y_, body_.width(), height), std::move(image)});
    y_ += height;
}

void RecordPages::PageBreak() { NewPage(); }

int RecordPages::RowLines(const RowLayout& row) {
    int lines = 1;
    for (const CellLines& cell : row.cells) lines = std::max(lines, cell.LineCount());
    return lines;
}

// Places `lines` lines of the row at y_, starting with `firstLine`, so a row split over pages
// takes several calls. cells and spans run side by side and need the same length. A cell with
// fewer lines than the row leaves the rest blank.
void RecordPages::PlaceRowPart(const RowLayout& row, int firstLine, int lines, bool verticalRules) {
    Page& page = pages_.back();
    const qreal top = y_;
    const qreal height = RowHeight(lines);
    for (std::size_t c = 0; c < row.cells.size(); ++c) {
        const CellLines& cell = row.cells[c];
        const auto [x, width] = row.spans[c];
        const int last = std::min(cell.LineCount(), firstLine + lines);
        for (int l = firstLine; l < last; ++l) {
            QString text = cell.text;
            qreal textWidth = cell.width;
            if (!cell.lines.empty()) {
                text = cell.text.mid(cell.lines[l].first, cell.lines[l].second);
                textWidth = cell.align == Align::kLeft ? 0 : Width(text, cell.font);
            }
            if (text.isEmpty()) continue;
            qreal left = x + padding_;
            if (cell.align == Align::kRight) left = x + width - padding_ - textWidth;
            if (cell.align == Align::kCentre) left = x + (width - textWidth) / 2;
            // Lines advance by the body font's height whatever the cell's font, as RowHeight
            // reckons.
            page.texts.push_back(
                {QPointF(left, top + padding_ + (l - firstLine) * lineHeight_[kBody] + ascent_[cell.font]),
                 &Shape(text, cell.font)});
        }
        // Each cell draws its left edge and the last one its right edge too, so a cell spanning
        // several columns has no line through it.
        if (verticalRules) {
            page.lines.emplace_back(x, top, x, top + height);
            if (c + 1 == row.cells.size()) page.lines.emplace_back(x + width, top, x + width, top + height);
        }
    }
    y_ += height;
}

void RecordPages::PlaceRows(const std::vector<RowLayout>& heading, const std::vector<RowLayout>& rows,
                            const std::vector<qreal>& columnEdges, bool ruled) {
    const qreal tableWidth = columnEdges.back();
    qreal headingHeight = 0;
    for (const RowLayout& row : heading) headingHeight += RowHeight(RowLines(row));
    // The heading rows need one line of the first row under them, or the table starts on the next
    // page; a row of many lines may still be split.
    const qreal firstRow = rows.empty() ? 0 : RowHeight(std::min(RowLines(rows.front()), 1));
    if (y_ > 0 && y_ + headingHeight + firstRow > body_.height()) MoveOnWithLastHeading();

    // The rules of the rows on one page: a line over each row, one under the
    // last, and the column edges from the first row with them to the last.
    qreal rowsTop = 0;
    const auto rule = [&](qreal y) {
        if (ruled) pages_.back().lines.emplace_back(0, y, tableWidth, y);
    };
    // Runs at the table's start and after each page change. rowsTop is set at the last heading
    // row, the column captions: the group row above draws its own edges, and full column edges
    // there would cut through its captions.
    const auto startPage = [&] {
        for (std::size_t h = 0; h < heading.size(); ++h) {
            const bool groupRow = h + 1 < heading.size();
            if (!groupRow) rowsTop = y_;
            rule(y_);
            PlaceRowPart(heading[h], 0, RowLines(heading[h]), ruled && groupRow);
        }
        if (heading.empty()) rowsTop = y_;
    };
    // Has to run before NewPage, since the rules go to the last page and end at its y_.
    const auto endPage = [&] {
        rule(y_);
        if (!ruled || y_ <= rowsTop) return;
        for (const qreal x : columnEdges) pages_.back().lines.emplace_back(x, rowsTop, x, y_);
    };
    startPage();
    for (const RowLayout& row : rows) {
        const int lines = RowLines(row);
        int placed = 0;
        // With room for 6 lines here and 50 on a fresh page, a row of 100 lines is placed as 6, 50
        // and 44.
        while (placed < lines) {
            const qreal room = body_.height() - y_;
            int fit = lines - placed;
            if (RowHeight(fit) > room) {
                // A row that a fresh page holds moves there whole; a taller
                // one fills the page and goes on over the next.
                const bool freshPageHoldsIt = headingHeight + RowHeight(fit) <= body_.height();
                // Each part of a row has its own padding above and below: a room of 100 with
                // padding 2 and lines of 15 gives 96 / 15 = 6.4, cut down to 6 lines.
                const int roomLines = static_cast<int>((room - 2 * padding_) / lineHeight_[kBody]);
                if (freshPageHoldsIt || roomLines < 1) {
                    endPage();
                    NewPage();
                    startPage();
                    continue;
                }
                fit = roomLines;
            }
            rule(y_);
            PlaceRowPart(row, placed, fit, false);
            placed += fit;
        }
    }
    endPage();
}

void RecordPages::AddTable(const Table& table) {
    std::size_t columns = table.heading.size();
    for (const auto& row : table.rows) columns = std::max(columns, row.size());
    if (columns == 0) return;
    y_ += Points(kTableSpaceAbove);

    // Each text is measured once: for the column widths, then for its lines.
    const auto cellFont = [&](std::size_t column) { return table.boldFirstColumn && column == 0 ? kBold : kBody; };
    // `natural` takes in captions and row texts, `least` the row texts alone, so `natural` is
    // never the smaller; FitColumns relies on that.
    std::vector<qreal> natural(columns, 0);
    std::vector<qreal> headingWidths;
    for (std::size_t c = 0; c < table.heading.size(); ++c) {
        headingWidths.push_back(Width(table.heading[c], kBold));
        natural[c] = headingWidths.back();
    }
    std::vector<qreal> least(columns, 0);
    std::vector<std::vector<qreal>> widths(table.rows.size());
    for (std::size_t r = 0; r < table.rows.size(); ++r) {
        for (std::size_t c = 0; c < table.rows[r].size(); ++c) {
            widths[r].push_back(Width(table.rows[r][c].text, cellFont(c)));
            natural[c] = std::max(natural[c], widths[r].back());
            least[c] = std::max(least[c], widths[r].back());
        }
    }
    for (qreal& width : natural) width += 2 * padding_;
    for (qreal& width : least) width += 2 * padding_;
    const std::vector<qreal> fitted = FitColumns(natural, least, body_.width());
    // One edge more than columns: widths 40, 60 and 30 give edges 0, 40, 100 and 130, and span(1,
    // 2) is then x 40, width 90.
    std::vector<qreal> edges{0};
    for (const qreal width : fitted) edges.push_back(edges.back() + width);

    const auto span = [&](std::size_t first, std::size_t count) {
        return std::pair<qreal, qreal>(edges[first], edges[first + count] - edges[first]);
    };
    const auto cell = [&](const QString& text, int font, std::pair<qreal, qreal> at, Align align, qreal measured) {
        CellLines lines = Cut(text, font, std::max<qreal>(1, at.second - 2 * padding_), measured, true);
        lines.align = align;
        return lines;
    };

    std::vector<RowLayout> heading;
    if (!table.heading.empty()) {
        if (!table.headingGroups.empty()) {
            RowLayout groups;
            std::size_t column = 0;
            for (const ColumnGroup& group : table.headingGroups) {
                // A group takes at least one column and at most those left: over 5 columns, groups
                // of 2 and 4 get 2 and 3.
                const std::size_t count = std::min<std::size_t>(std::max(group.columns, 1), columns - column);
                if (count == 0) break;
                groups.spans.push_back(span(column, count));
                groups.cells.push_back(cell(group.caption, kBold, groups.spans.back(), Align::kCentre, -1));
                column += count;
            }
            if (column < columns) {
                groups.spans.push_back(span(column, columns - column));
                groups.cells.push_back(CellLines{});
            }
            heading.push_back(std::move(groups));
        }
        RowLayout captions;
        for (std::size_t c = 0; c < columns; ++c) {
            captions.spans.push_back(span(c, 1));
            captions.cells.push_back(c < table.heading.size() ? cell(table.heading[c], kBold, captions.spans.back(),
                                                                     Align::kLeft, headingWidths[c])
                                                              : CellLines{});
        }
        heading.push_back(std::move(captions));
    }
    std::vector<RowLayout> rows(table.rows.size());
    for (std::size_t r = 0; r < table.rows.size(); ++r) {
        for (std::size_t c = 0; c < table.rows[r].size(); ++c) {
            rows[r].spans.push_back(span(c, 1));
            rows[r].cells.push_back(
                cell(table.rows[r][c].text, cellFont(c), rows[r].spans.back(), table.rows[r][c].align, widths[r][c]));
        }
    }
    PlaceRows(heading, rows, edges, table.ruled);
    // The space a line of text takes under the table, before what follows.
    y_ += lineHeight_[kBody];
}

// Pictures go first and texts last, so rules and texts lie over a picture. `index` counts from 0,
// and at() throws when there is no such page.
void RecordPages::PaintPage(QPainter& painter, int index) const {
    const Page& page = pages_.at(static_cast<std::size_t>(index));
    for (const ImageItem& image : page.images) painter.drawImage(image.rect, image.image());
    if (!page.lines.empty()) {
        QPen pen(QColor(RuleGrey(), RuleGrey(), RuleGrey()));
        pen.setWidthF(RuleWidth());
        painter.setPen(pen);
        painter.drawLines(page.lines.data(), static_cast<int>(page.lines.size()));
    }
    painter.setPen(Qt::black);
    // Neighbouring texts in the same face are drawn as one run of glyphs, in
    // the order they stand: far fewer text objects, the same glyphs at the
    // same places.
    int face = -1;
    QList<quint32> glyphs;
    QList<QPointF> positions;
    // `face` is -1 only until the first run, when no glyphs have gathered yet, so the early return
    // keeps it from indexing faces_.
    const auto flush = [&] {
        if (glyphs.isEmpty()) return;
        QGlyphRun merged = faces_[static_cast<std::size_t>(face)];
        merged.setGlyphIndexes(glyphs);
        merged.setPositions(positions);
        painter.drawGlyphRun(QPointF(0, 0), merged);
        glyphs.clear();
        positions.clear();
    };
    for (const TextItem& text : page.texts) {
        // Glyph positions count from the top of their own line, hence the step back from the
        // baseline by the shape's ascent. Texts of different ascents so stand on one baseline.
        const QPointF origin(text.baseline.x(), text.baseline.y() - text.shaped->ascent);
        for (const Glyphs& run : text.shaped->runs) {
            if (run.face != face) {
                flush();
                face = run.face;
            }
            glyphs += run.indexes;
            for (const QPointF& at : run.positions) positions.push_back(at + origin);
        }
    }
    flush();
}

std::vector<std::pair<QRectF, std::function<QImage()>>> RecordPages::PicturesOf(int page) const {
    std::vector<std::pair<QRectF, std::function<QImage()>>> pictures;
    for (const ImageItem& image : pages_.at(static_cast<std::size_t>(page)).images)
        pictures.emplace_back(image.rect, image.image);
    return pictures;
}

qreal RecordPages::RuleWidth() const { return Points(kRuleWidth); }
