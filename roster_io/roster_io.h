#pragma once

// Rosters in, groups out: reading pasted and opened blocks, writing the
// clipboard flavours and the export files. No widget code.
#include "limits/limits.h"
#include "roster_io/block_reader.h"
#include "roster_io/block_writers.h"
#include "roster_io/csv_writers.h"
#include "roster_io/errors.h"
#include "roster_io/file_io.h"
#include "roster_io/formula_guard.h"
#include "roster_io/html_table_reader.h"
#include "roster_io/result_long_form.h"
#include "roster_io/text_decoding.h"
#include "roster_io/text_table.h"
#include "roster_io/workbook_reader.h"
#include "roster_io/xlsx_writer.h"
