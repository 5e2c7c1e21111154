/*
 * Turns flowed pages into the bytes of a PDF file, with real text in embedded fonts. It shapes the
 * footers, gathers each page's glyph runs while marking the glyphs in their faces, embeds the
 * faces, builds the page contents on worker threads and puts the objects together on the calling
 * thread. That order matters: the contents use the codes of the embedded faces, and the page
 * objects need the finished contents. Pictures are fetched and compressed on other threads
 * meanwhile. An empty string comes back when a face cannot be embedded.
 */
#include "ui/record/record_pdf_file.h"

#include <QDateTime>
#include <QGlyphRun>
#include <QHash>
#include <QImage>
#include <QRawFont>
#include <QTextLayout>
#include <algorithm>
#include <future>
#include <memory>
#include <thread>
#include <vector>

#include "pdf_writer/pdf_content.h"
#include "pdf_writer/pdf_file.h"
#include "pdf_writer/pdf_font.h"

namespace {

// The tables a face's outlines, metrics and character map need once cut.
constexpr const char* kEmbeddedTables[] = {"head", "hhea", "hmtx", "maxp", "cmap", "OS/2", "post",
                                           "name", "glyf", "loca", "CFF ", "cvt ", "fpgm", "prep"};

// The size is not part of the key, so a face drawn in 11 and 14 points is embedded once.
QString FaceKey(const QRawFont& font) {
    return font.familyName() + QLatin1Char('\n') + font.styleName() + QLatin1Char('\n') +
           QString::number(font.weight()) + QLatin1Char('\n') + QString::number(static_cast<int>(font.style()));
}

std::string FontFileOf(const QRawFont& font) {
    std::vector<std::pair<std::string, std::string>> tables;
    for (const char* tag : kEmbeddedTables) {
        // Tables the font lacks are left out: outlines sit either in glyf and loca or in CFF, so a
        // font need not have the whole list.
        const QByteArray table = font.fontTable(tag);
        if (!table.isEmpty()) tables.emplace_back(tag, table.toStdString());
    }
    return pdf_writer::EmbeddedFont::FileOfTables(tables);
}

// A run of glyphs on a page: its face (an index of the file's fonts), size
// in points and glyphs with their places in the device's units.
struct Run {
    int font;
    qreal size;
    // These point into the flowed pages or into footerGlyphs, neither of which may change until
    // the page contents are made.
    const QList<quint32>* indexes;
    const QList<QPointF>* positions;
    QPointF origin;
};

// The faces of the document, each once however many sizes it is drawn in.
class Faces {
public:
    // Returns the face's slot, building its font on first sight. Slots count up from 0 and do not
    // change; they also give the font its name in the file's resources, F0, F1 and so on.
    int Of(const QRawFont& raw) {
        const QString key = FaceKey(raw);
        const auto found = slots_.constFind(key);
        if (found != slots_.constEnd()) return *found;
        fonts_.push_back(std::make_unique<pdf_writer::EmbeddedFont>(FontFileOf(raw)));
        const int slot = static_cast<int>(fonts_.size()) - 1;
        slots_.insert(key, slot);
        return slot;
    }
    pdf_writer::EmbeddedFont& operator[](int slot) { return *fonts_[static_cast<std::size_t>(slot)]; }
    std::size_t size() const { return fonts_.size(); }

private:
    QHash<QString, int> slots_;
    std::vector<std::unique_ptr<pdf_writer::EmbeddedFont>> fonts_;
};

std::string PictureRgb(const QImage& picture) {
    const QImage rgb = picture.convertToFormat(QImage::Format_RGB888);
    std::string bytes;
    bytes.reserve(static_cast<std::size_t>(rgb.width()) * static_cast<std::size_t>(rgb.height()) * 3);
    // QImage pads its scan lines to a multiple of four bytes, while PDF rows follow each other
    // without such gaps: at 5 pixels a row takes 15 bytes of a 16-byte scan line.
    for (int y = 0; y < rgb.height(); ++y)
        bytes.append(reinterpret_cast<const char*>(rgb.constScanLine(y)), static_cast<std::size_t>(rgb.width()) * 3);
    return bytes;
}

}  // namespace

std::string RecordPagesPdf(const RecordPages& pages, const PdfPageFooter& footer, QPaintDevice& device,
                           const QPageLayout& layout, int resolution, const PdfDocumentNames& names) {
    const int pageCount = pages.PageCount();
    // Points per device unit: 72 / 600 = 0.12 at 600 dots per inch.
    const qreal scale = 72.0 / resolution;
    const QRectF full = layout.fullRect(QPageLayout::Point);
    const QRectF paint = layout.paintRect(QPageLayout::Point);
    const auto x = [&](qreal deviceX) { return paint.left() + deviceX * scale; };
    // PDF measures upwards from the page's foot. With a page 842 points high, a top margin of 40
    // and a scale of 0.12, device y 1000 lands at 842 - (40 + 120) = 682.
    const auto y = [&](qreal deviceY) { return full.height() - (paint.top() + deviceY * scale); };

    // The footers shaped as the painter's drawText would lay them.
    std::vector<std::unique_ptr<QTextLayout>> footers;
    for (int page = 0; page < pageCount; ++page) {
        auto text = std::make_unique<QTextLayout>(footer.text(page + 1, pageCount), footer.font, &device);
        text->beginLayout();
        QTextLine line = text->createLine();
        if (line.isValid()) {
            line.setLineWidth(footer.rect.width());
            // Centred on the footer's bottom edge: a text 200 wide in a box of 1000 starts 400
            // from the box's left.
            line.setPosition(QPointF(footer.rect.left() + (footer.rect.width() - line.naturalTextWidth()) / 2,
                                     footer.rect.bottom() - line.height()));
        }
        text->endLayout();
        footers.push_back(std::move(text));
    }
    // (QGlyphRun hands out copies of its glyphs: kept here while the pages are written)
    std::vector<std::vector<std::pair<QRawFont, std::pair<QList<quint32>, QList<QPointF>>>>> footerGlyphs;
    for (const auto& text : footers) {
        auto& glyphs = footerGlyphs.emplace_back();
        for (const QGlyphRun& run : text->glyphRuns())
            glyphs.emplace_back(run.rawFont(), std::pair(run.glyphIndexes(), run.positions()));
    }

    // Every run of every page, with the glyphs it uses marked in its face.
    Faces faces;
    std::vector<std::vector<Run>> runs(static_cast<std::size_t>(pageCount));
    // Keyed by address, which holds because `pages` is not changed here and its faces stay where
    // they are. This saves building a FaceKey for each run.
    QHash<const QGlyphRun*, int> slotOfFace;  // one more than the slot: 0 is not yet seen
    for (int page = 0; page < pageCount; ++page) {
        auto& onPage = runs[static_cast<std::size_t>(page)];
        const auto add = [&](const QRawFont& raw, const QList<quint32>& indexes, const QList<QPointF>& positions,
                             QPointF origin) {
            const int slot = faces.Of(raw);
            for (const quint32 glyph : indexes) faces[slot].Use(glyph);
            onPage.push_back({slot, raw.pixelSize() * scale, &indexes, &positions, origin});
        };
        pages.ForEachGlyphRun(page, [&](const QGlyphRun& face, const QList<quint32>& indexes,
                                        const QList<QPointF>& positions, QPointF origin) {
            int& slot = slotOfFace[&face];
            if (slot == 0) slot = faces.Of(face.rawFont()) + 1;
            for (const quint32 glyph : indexes) faces[slot - 1].Use(glyph);
            onPage.push_back({slot - 1, face.rawFont().pixelSize() * scale, &indexes, &positions, origin});
        });
        for (const auto& [raw, glyphs] : footerGlyphs[static_cast<std::size_t>(page)])
            add(raw, glyphs.first, glyphs.second, QPointF(0, 0));
    }

    pdf_writer::PdfFile file;
    // These numbers are taken before the objects are written, so that each page can name its
    // parent and its resources.
    const int catalog = file.Reserve();
    const int pageTree = file.Reserve();
    const int resources = file.Reserve();
    const int info = file.Reserve();

    // The picture's pixels deflated meanwhile.
    std::vector<std::pair<QRectF, std::function<QImage()>>> pictures;
    std::vector<int> pictureOnPage;
    for (int page = 0; page < pageCount; ++page) {
        for (auto& picture : pages.PicturesOf(page)) {
            pictures.push_back(std::move(picture));
            pictureOnPage.push_back(page);
        }
    }
    std::vector<std::future<std::pair<QSize, std::string>>> pictureBytes;
    for (const auto& picture : pictures) {
        // `image` runs on another thread, possibly alongside others, so the functions given to
        // RecordPages::Picture have to work there. Each task holds its own copy of the function
        // object.
        pictureBytes.push_back(std::async(std::launch::async, [image = picture.second] {
            const QImage shown = image();
            return std::pair(shown.size(), pdf_writer::Deflated(PictureRgb(shown), 6));
        }));
    }

    std::vector<std::future<int>> embedded;
    for (std::size_t f = 0; f < faces.size(); ++f) {
        // Deferred work runs inside get() below, on this thread and one face after another, so the
        // faces do not write to `file` at the same time.
        embedded.push_back(std::async(std::launch::deferred, [&faces, &file, f] {
            return faces[static_cast<int>(f)].Embed(file, static_cast<int>(f));
        }));
    }
    std::vector<int> fontObjects;
    for (auto& font : embedded) {
        fontObjects.push_back(font.get());
        // Object number 0 ends the whole export. Picture tasks still running are waited for,
        // because futures from std::async block when destroyed.
        if (fontObjects.back() == 0) return {};
    }

    // Each page's content made and deflated on threads of their own.
    const QColor ruleGrey(RecordPages::RuleGrey(), RecordPages::RuleGrey(), RecordPages::RuleGrey());
    std::vector<std::string> contents(static_cast<std::size_t>(pageCount));
    // Several pages are made at once: each call writes only its own entry of `contents` and reads
    // the runs, rules and faces gathered before. Pictures, rules and text come in the same order
    // as in PaintPage.
    const auto makePage = [&](int page) {
        pdf_writer::PageContent content;
        for (std::size_t p = 0; p < pictures.size(); ++p) {
            if (pictureOnPage[p] != page) continue;
            const QRectF& rect = pictures[p].first;
            // PDF places an image by its lower left corner, hence the bottom edge.
            content.Picture("Im" + std::to_string(p), x(rect.left()), y(rect.bottom()), rect.width() * scale,
                            rect.height() * scale);
        }
        const std::vector<QLineF>& rules = pages.RulesOf(page);
        if (!rules.empty()) {
            content.BeginRules(pages.RuleWidth() * scale, ruleGrey.redF());
            for (const QLineF& rule : rules) content.Rule(x(rule.x1()), y(rule.y1()), x(rule.x2()), y(rule.y2()));
            content.EndRules();
        }
        content.BeginText();
        std::vector<std::uint16_t> codes;
        std::vector<double> xs;
        std::vector<double> advances;
        for (const Run& run : runs[static_cast<std::size_t>(page)]) {
            const pdf_writer::EmbeddedFont& font = faces[run.font];
            const auto flush = [&](double baseline) {
                content.Glyphs(run.font, run.size, baseline, codes.data(), xs.data(), advances.data(), codes.size());
                codes.clear();
                xs.clear();
                advances.clear();
            };
            double baseline = 0;
            for (qsizetype g = 0; g < run.indexes->size(); ++g) {
                const QPointF at = run.origin + (*run.positions)[g];
                const double glyphY = y(at.y());
                // Glyphs go out in stretches of one baseline; a glyph at another height first
                // sends off those gathered before it.
                if (!codes.empty() && glyphY != baseline) flush(baseline);
                baseline = glyphY;
                const quint32 glyph = (*run.indexes)[g];
                // A blank glyph can be dropped without closing the gap, since each glyph after it
                // carries its own x.
                if (font.Blank(glyph)) continue;
                codes.push_back(font.Code(glyph));
                xs.push_back(x(at.x()));
                advances.push_back(font.Advance(glyph));
            }
            if (!codes.empty()) flush(baseline);
        }
        content.EndText();
        contents[static_cast<std::size_t>(page)] = pdf_writer::Deflated(content.Take(), 6);
    };
    // hardware_concurrency may return 0 when the number is unknown; the lower bound then leaves
    // one worker.
    const int threads = std::clamp(static_cast<int>(std::thread::hardware_concurrency()), 1, 4);
    {
        std::vector<std::thread> workers;
        for (int t = 0; t < threads; ++t) {
            workers.emplace_back([&, t] {
                // Pages are dealt out in turn: with 4 threads and 10 pages, the first makes pages
                // 0, 4 and 8, the second 1, 5 and 9.
                for (int page = t; page < pageCount; page += threads) makePage(page);
            });
        }
        // `contents` may be read only after the workers have joined.
        for (std::thread& worker : workers) worker.join();
    }

    std::string resourceDict = "<</ProcSet[/PDF/Text/ImageC]/Font<<";
    for (std::size_t f = 0; f < fontObjects.size(); ++f)
        resourceDict += "/F" + std::to_string(f) + " " + std::to_string(fontObjects[f]) + " 0 R";
    resourceDict += ">>";
    if (!pictures.empty()) {
        resourceDict += "/XObject<<";
        for (std::size_t p = 0; p < pictures.size(); ++p) {
            // Waits for the picture's task. Width and height are those of the image it returned,
            // as they must match its bytes; the size given to the flow only set the proportions on
            // the page.
            const auto [size, bytes] = pictureBytes[p].get();
            const int image = file.Reserve();
            file.PutStream(image,
                           "/Type/XObject/Subtype/Image/Width " + std::to_string(size.width()) + "/Height " +
                               std::to_string(size.height()) + "/ColorSpace/DeviceRGB/BitsPerComponent 8",
                           bytes, "/FlateDecode");
            resourceDict += "/Im" + std::to_string(p) + " " + std::to_string(image) + " 0 R";
        }
        resourceDict += ">>";
    }
    file.Put(resources, resourceDict + ">>");

    const std::string mediaBox = "[0 0 " + std::to_string(full.width()) + " " + std::to_string(full.height()) + "]";
    std::string kids;
    // Objects are made in page order, since Kids sets the order in which a reader shows the pages.
    for (int page = 0; page < pageCount; ++page) {
        const int content = file.Reserve();
        const int pageObject = file.Reserve();
        file.PutStream(content, "", contents[static_cast<std::size_t>(page)], "/FlateDecode");
        file.Put(pageObject, "<</Type/Page/Parent " + std::to_string(pageTree) + " 0 R/MediaBox" + mediaBox +
                                 "/Resources " + std::to_string(resources) + " 0 R/Contents " +
                                 std::to_string(content) + " 0 R>>");
        kids += std::to_string(pageObject) + " 0 R ";
    }
    file.Put(pageTree, "<</Type/Pages/Kids[" + kids + "]/Count " + std::to_string(pageCount) + ">>");
    file.Put(catalog, "<</Type/Catalog/Pages " + std::to_string(pageTree) + " 0 R>>");
    // The time is in UTC, as the closing Z states; the quotes keep D: and Z from being read as
    // format letters.
    const QString created = QDateTime::currentDateTimeUtc().toString(QStringLiteral("'D:'yyyyMMddHHmmss'Z'"));
    file.Put(info, "<</Title" + pdf_writer::TextString(names.title.toStdString()) + "/Creator" +
                       pdf_writer::TextString(names.creator.toStdString()) + "/CreationDate(" + created.toStdString() +
                       ")>>");
    return file.Finish(catalog, info);
}
