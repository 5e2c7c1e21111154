/*
 * Draws the planned labels page by page into a PDF collected in a string. SheetsPdf sets the scale
 * to millimetres and the colour to black once, and DrawQr and DrawLine rely on both. Cairo hands
 * its output to Append piece by piece, so the string is complete only once the surface is
 * finished. Errors stay in the context and the surface and are looked at after the last page.
 */
#include "labels/pdf_sheets.h"

#include <cairo-pdf.h>
#include <pango/pangocairo.h>

#include <stdexcept>

#include "labels/pango_text.h"

namespace labels {

namespace {

constexpr double kPointsPerMillimetre = 72 / 25.4;

// `closure` is the string in SheetsPdf, which has to outlive the surface.
cairo_status_t Append(void* closure, const unsigned char* data, unsigned int length) {
    static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
    return CAIRO_STATUS_SUCCESS;
}

// Units are millimetres from the page's top left.
void DrawQr(cairo_t* cr, const LabelPlan& label) {
    const QrMatrix& qr = *label.qr;
    // The area includes the quiet zone: 16.5 mm for a code of 25 modules makes 33 modules of 0.5
    // mm, and the first dark one can start 2 mm in.
    const double module = label.qrArea.width / (qr.size + 2 * kQrQuietModules);
    const double left = label.qrArea.x + kQrQuietModules * module;
    const double top = label.qrArea.y + kQrQuietModules * module;
    // Each row's runs of dark modules as one rectangle, all filled as one
    // shape unsmoothed: no light seams between neighbours for a scanner to read.
    for (int y = 0; y < qr.size; ++y) {
        for (int x = 0; x < qr.size;) {
            if (!qr.Dark(x, y)) {
                ++x;
                continue;
            }
            // Dark modules at 0 to 6 become one rectangle seven modules wide, and the scan goes on
            // at 7.
            int end = x;
            while (end < qr.size && qr.Dark(end, y)) ++end;
            cairo_rectangle(cr, left + x * module, top + y * module, (end - x) * module, module);
            x = end;
        }
    }
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    cairo_fill(cr);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_DEFAULT);
}

void DrawLine(cairo_t* cr, const PlacedLine& line) {
    // The shift and the change of unit hold for this line alone; without the restore the next line
    // would be placed from here and in points.
    cairo_save(cr);
    cairo_translate(cr, line.x, line.y);
    cairo_scale(cr, 1 / kPointsPerMillimetre, 1 / kPointsPerMillimetre);  // the layout is set in points
    cairo_move_to(cr, 0, 0);
    // Made after the scaling, since the context takes over the transformation `cr` has at this
    // moment.
    PangoContext* context = pango_cairo_create_context(cr);
    UseUnhintedText(context);
    PangoLayout* layout = LineLayout(context, line.text, line.points, line.bold);
    pango_cairo_show_layout(cr, layout);
    g_object_unref(layout);
    g_object_unref(context);
    cairo_restore(cr);
}

}  // namespace

std::string SheetsPdf(const SheetPlan& plan, const SheetLayout& layout) {
    std::string bytes;
    cairo_surface_t* surface = cairo_pdf_surface_create_for_stream(
        Append, &bytes, layout.pageWidth * kPointsPerMillimetre, layout.pageHeight * kPointsPerMillimetre);
    cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_TITLE, "标签");
    cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_CREATOR, "随机分组");
    cairo_t* cr = cairo_create(surface);
    cairo_scale(cr, kPointsPerMillimetre, kPointsPerMillimetre);
    cairo_set_source_rgb(cr, 0, 0, 0);
    for (const std::vector<LabelPlan>& page : plan.pages) {
        for (const LabelPlan& label : page) {
            if (label.qr) DrawQr(cr, label);
            for (const PlacedLine& line : label.lines) DrawLine(cr, line);
        }
        // Ends the page even when it holds no labels, which gives a blank sheet.
        cairo_show_page(cr);
    }
    // Read before the context is destroyed, and kept in preference to the surface's status.
    // Finishing the surface writes the last bytes, so a failure there shows only in the surface.
    cairo_status_t status = cairo_status(cr);
    cairo_destroy(cr);
    cairo_surface_finish(surface);
    if (status == CAIRO_STATUS_SUCCESS) status = cairo_surface_status(surface);
    cairo_surface_destroy(surface);
    // Thrown only after the context and the surface are released, so a failure leaks neither.
    if (status != CAIRO_STATUS_SUCCESS)
        throw std::runtime_error(std::string("无法生成PDF：") + cairo_status_to_string(status));
    return bytes;
}

}  // namespace labels
