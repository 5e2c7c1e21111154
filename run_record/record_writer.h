#pragma once

// The record's text as SaveRecord writes it, shared by the writer and the
// reader (which compares figures and content hashes against it).

#include <string>
#include <string_view>

#include "run_record/figures_text.h"
#include "run_record/json_text.h"
#include "run_record/recorded_run.h"

namespace run_record::detail {

// The whole record; without its last member "contentSha256" when asked.
std::string WriteRecordText(const RunRecord& record, bool withContentHash);

// The record without "contentSha256", its figures given as WriteFiguresText
// wrote them (the reader has that text already): the bytes the content hash
// covers.
std::string WriteHashedRecordText(const RunRecord& record, const std::string& figuresText);

// The digest of the bytes as 64 lowercase hex digits.
std::string Sha256Hex(std::string_view bytes, const Sha256Function& sha256);

}  // namespace run_record::detail
