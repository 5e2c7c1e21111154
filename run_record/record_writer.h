#pragma once

// The record's text as SaveRecord writes it, shared by the writer and the
// reader (which compares figures and content hashes against it).

#include <string>
#include <string_view>
#include <vector>

#include "balance/balance_figures.h"
#include "run_record/run_record.h"

namespace run_record::detail {

// The double as "%.17g": read back it gives the same double.
std::string DoubleText(double value);

// The whole record; without its last member "contentSha256" when asked.
std::string WriteRecordText(const RunRecord& record, bool withContentHash);

// The record without "contentSha256", its figures given as WriteFiguresText
// wrote them (the reader has that text already): the bytes the content hash
// covers.
std::string WriteHashedRecordText(const RunRecord& record, const std::string& figuresText);

// The "figures" member's value alone, in the layout of the given format version.
std::string WriteFiguresText(const balance::BalanceFigures& figures, int formatVersion);

// The digest of the bytes as 64 lowercase hex digits.
std::string Sha256Hex(std::string_view bytes, const Sha256Function& sha256);

// A text as the record writes it: a JSON string when it is UTF-8, else
// {"hex": "…"} of its bytes.
void AppendJsonText(std::string& out, const std::string& text);

// "whole-number" or "decimal": the record's name of a weight reading.
const char* WeightReadingName(core::WeightReading reading);

// ---- A run made with a design (format version 3): record_writer_design.cpp ----

// ",\n\t\"design\": {…},\n\t\"designFigures\": {…}" of a version-3 record, its
// figures given as WriteDesignFiguresText wrote them when not null.
void WriteRecordDesign(std::string& out, const RunRecord& record, const std::string* designFiguresText);

std::string WriteDesignFiguresText(const balance::DesignFigures& figures);

// ", \"cells\": […]" of a version-3 record's roster row.
void WriteRowCells(std::string& out, const std::vector<std::string>& cells);

}  // namespace run_record::detail
