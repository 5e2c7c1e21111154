#pragma once

#include <QFont>
#include <QPageLayout>
#include <QRectF>
#include <QString>
#include <functional>
#include <string>

#include "ui/record/record_pages.h"

class QPaintDevice;

// The text at the foot of each page: centred, its last line on the foot of
// `rect` (in the device's units).
struct PdfPageFooter {
    QFont font;
    QRectF rect;
    std::function<QString(int page, int pages)> text;
};

struct PdfDocumentNames {
    QString title;
    QString creator;
};

// The pages laid out for `device` (of `layout` at `resolution` dots an inch)
// written as a PDF file directly, each face embedded once cut to the glyphs
// shown. Empty when a face's outlines cannot be embedded this way.
std::string RecordPagesPdf(const RecordPages& pages, const PdfPageFooter& footer, QPaintDevice& device,
                           const QPageLayout& layout, int resolution, const PdfDocumentNames& names);
