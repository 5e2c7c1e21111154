#pragma once

#include <QFont>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QHash>
#include <QImage>
#include <QLineF>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

class QPaintDevice;
class QPainter;

// A document of headings, paragraphs, tables and pictures flowed onto pages
// and painted with a QPainter page by page. Each text is measured once when
// it is added; painting only draws what the flow placed. Tables take the
// width their texts need (at most the page's), repeat their heading rows on
// every page they run over, and wrap a cell that is too wide for its column;
// a row or paragraph taller than what is left of a page goes on over the next
// one line by line. A heading too close to a page's foot starts the next page.
class RecordPages {
public:
    enum class Align { kLeft, kRight, kCentre };
    struct Cell {
        QString text;
        Align align = Align::kLeft;
    };
    // A caption over neighbouring columns (empty: no caption there).
    struct ColumnGroup {
        QString caption;
        int columns = 1;
    };
    struct Table {
        std::vector<ColumnGroup> headingGroups;
        std::vector<QString> heading;
        std::vector<std::vector<Cell>> rows;
        bool ruled = true;             // grid lines; unruled tables have no heading
        bool boldFirstColumn = false;  // for captions beside their values
    };

    // `body` is the size of a page's text area in the device's units; the
    // measures in points are scaled to the device's resolution.
    RecordPages(const QFont& font, QPaintDevice& device, QSizeF body, qreal roomBelowHeading);

    void Title(const QString& text);
    void Heading(const QString& text);
    void Paragraph(const QString& text);
    void AddTable(const Table& table);
    // A picture as wide as the page's text area, of the proportions of
    // `size`; `image` is asked for it when its page is painted.
    void Picture(QSizeF size, std::function<QImage()> image);
    void PageBreak();

    int PageCount() const { return static_cast<int>(pages_.size()); }
    void PaintPage(QPainter& painter, int page) const;

    // What a page shows, for a writer that does not paint: `visit(face,
    // indexes, positions, origin)` for each run of glyphs in the order they
    // stand (`face`: its raw font; `positions` from `origin`), then the rules
    // (drawn RuleWidth() wide in RuleGrey()) and the pictures.
    template <typename Visit>
    void ForEachGlyphRun(int page, Visit visit) const {
        for (const TextItem& text : pages_.at(static_cast<std::size_t>(page)).texts) {
            const QPointF origin(text.baseline.x(), text.baseline.y() - text.shaped->ascent);
            for (const Glyphs& run : text.shaped->runs)
                visit(faces_[static_cast<std::size_t>(run.face)], run.indexes, run.positions, origin);
        }
    }
    const std::vector<QLineF>& RulesOf(int page) const { return pages_.at(static_cast<std::size_t>(page)).lines; }
    std::vector<std::pair<QRectF, std::function<QImage()>>> PicturesOf(int page) const;
    qreal RuleWidth() const;
    static int RuleGrey() { return 0x80; }

private:
    enum FontIndex { kBody, kBold, kTitle, kHeading, kFontCount };
    // A text shaped once, drawn wherever it stands (many texts of a table
    // repeat: group numbers, places, weights).
    struct Glyphs {
        int face;  // in faces_
        QList<quint32> indexes;
        QList<QPointF> positions;
    };
    struct Shaped {
        std::vector<Glyphs> runs;
        qreal width = 0;
        qreal ascent = 0;
    };
    struct TextItem {
        QPointF baseline;
        const Shaped* shaped;
    };
    struct ImageItem {
        QRectF rect;
        std::function<QImage()> image;
    };
    struct Page {
        std::vector<TextItem> texts;
        std::vector<QLineF> lines;
        std::vector<ImageItem> images;
    };
    // A cell's text cut into the lines its width allows.
    struct CellLines {
        QString text;
        std::vector<std::pair<int, int>> lines;  // start, length; empty: the text is one line
        qreal width = 0;                         // of the text when it is one line
        int font = kBody;
        Align align = Align::kLeft;
        int LineCount() const { return lines.empty() ? 1 : static_cast<int>(lines.size()); }
    };
    struct RowLayout {
        std::vector<CellLines> cells;
        std::vector<std::pair<qreal, qreal>> spans;  // x and width of each cell
    };

    qreal Points(qreal points) const { return points * pointsToDevice_; }
    const Shaped& Shape(const QString& text, int font) const;
    qreal Width(const QString& text, int font) const { return Shape(text, font).width; }
    // `measured`: the text's width when already known (negative: not yet);
    // `even`: a short text that wraps gets lines of about the same length.
    CellLines Cut(const QString& text, int font, qreal width, qreal measured = -1, bool even = false) const;
    void NewPage();
    // A new page for a table whose first rows do not fit: the heading just
    // placed over it goes along.
    void MoveOnWithLastHeading();
    // Lines of running text across the page, going on over the next page.
    void PlaceLines(const CellLines& lines);
    qreal RowHeight(int lines) const { return lines * lineHeight_[kBody] + 2 * padding_; }
    static int RowLines(const RowLayout& row);
    void PlaceRowPart(const RowLayout& row, int firstLine, int lines, bool verticalRules);
    void PlaceRows(const std::vector<RowLayout>& heading, const std::vector<RowLayout>& rows,
                   const std::vector<qreal>& columnEdges, bool ruled);

    QFont fonts_[kFontCount];
    std::vector<QFontMetricsF> metrics_;
    mutable QHash<QString, std::shared_ptr<const Shaped>> shaped_[kFontCount];
    mutable std::vector<QGlyphRun> faces_;  // each face and flags the texts are drawn in, once
    QPaintDevice& device_;
    QSizeF body_;
    qreal pointsToDevice_;
    qreal roomBelowHeading_;
    qreal lineHeight_[kFontCount] = {};
    qreal ascent_[kFontCount] = {};
    qreal padding_;
    std::vector<Page> pages_;
    qreal y_ = 0;
    struct PlacedHeading {
        CellLines lines;
        std::size_t textsBefore = 0;                   // on its page
        std::size_t page = 0;                          // its page's number
        std::size_t texts = 0, rules = 0, images = 0;  // on its page once it was placed
    } lastHeading_;
};
