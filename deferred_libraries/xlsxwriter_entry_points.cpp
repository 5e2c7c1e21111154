// The program's entry points into libxlsxwriter (the workbook export): the
// library, and minizip with it, opened at the first export, not at start.
#include <xlsxwriter.h>

#include "deferred_libraries/deferred_library.h"

namespace {
// One object serves all the wrappers, while each wrapper keeps its own function pointer in
// CallDeferred's static. If the library fails to open, that static stays unset and the next call
// tries again.
deferred_libraries::DeferredLibrary& Libxlsxwriter() {
    static deferred_libraries::DeferredLibrary library("libxlsxwriter.so.4");
    return library;
}
}  // namespace

extern "C" {

lxw_workbook* workbook_new_opt(const char* filename, lxw_workbook_options* options) {
    return DEFERRED_CALL(Libxlsxwriter(), workbook_new_opt, filename, options);
}

lxw_worksheet* workbook_add_worksheet(lxw_workbook* workbook, const char* sheetname) {
    return DEFERRED_CALL(Libxlsxwriter(), workbook_add_worksheet, workbook, sheetname);
}

// The format belongs to the workbook and is freed with it, so it must not be used after
// workbook_close.
lxw_format* workbook_add_format(lxw_workbook* workbook) {
    return DEFERRED_CALL(Libxlsxwriter(), workbook_add_format, workbook);
}

// Writes the file and frees the workbook even when it returns an error, so lxw_workbook_free must
// not follow it; that call is for a workbook given up before closing.
lxw_error workbook_close(lxw_workbook* workbook) { return DEFERRED_CALL(Libxlsxwriter(), workbook_close, workbook); }

void lxw_workbook_free(lxw_workbook* workbook) { DEFERRED_CALL(Libxlsxwriter(), lxw_workbook_free, workbook); }

char* lxw_strerror(lxw_error error_num) { return DEFERRED_CALL(Libxlsxwriter(), lxw_strerror, error_num); }

void format_set_bold(lxw_format* format) { DEFERRED_CALL(Libxlsxwriter(), format_set_bold, format); }

void format_set_num_format(lxw_format* format, const char* num_format) {
    DEFERRED_CALL(Libxlsxwriter(), format_set_num_format, format, num_format);
}

// Row and column are zero-based and name the first cell that scrolls: 1, 0 keeps the top row in
// place.
void worksheet_freeze_panes(lxw_worksheet* worksheet, lxw_row_t row, lxw_col_t col) {
    DEFERRED_CALL(Libxlsxwriter(), worksheet_freeze_panes, worksheet, row, col);
}

// Both column bounds are included and zero-based: 0 to 2 sets A, B and C.
lxw_error worksheet_set_column(lxw_worksheet* worksheet, lxw_col_t first_col, lxw_col_t last_col, double width,
                               lxw_format* format) {
    return DEFERRED_CALL(Libxlsxwriter(), worksheet_set_column, worksheet, first_col, last_col, width, format);
}

lxw_error worksheet_write_number(lxw_worksheet* worksheet, lxw_row_t row, lxw_col_t col, double number,
                                 lxw_format* format) {
    return DEFERRED_CALL(Libxlsxwriter(), worksheet_write_number, worksheet, row, col, number, format);
}

lxw_error worksheet_write_string(lxw_worksheet* worksheet, lxw_row_t row, lxw_col_t col, const char* string,
                                 lxw_format* format) {
    return DEFERRED_CALL(Libxlsxwriter(), worksheet_write_string, worksheet, row, col, string, format);
}

}  // extern "C"
