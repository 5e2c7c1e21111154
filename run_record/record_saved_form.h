#pragma once

// A record file byte for byte as this program saves it, read without a
// document tree of its roster, groups and figures: their text is checked
// against the layout the writer gives them as their values are taken out,
// and the figures computed from the groups are compared as the text the
// writer makes of them. Every check of the full reading is made on what is
// taken out. Only the record's own reader uses it.

#include <optional>
#include <string_view>

#include "run_record/record_digest_ahead.h"
#include "run_record/recorded_run.h"

namespace run_record::detail {

// The record when `text` is exactly SaveRecord's text of it and passes every
// check; nothing otherwise, for the full reading to read the file and name
// its fault (a record made with a design is always read in full).
std::optional<RunRecord> ReadSavedForm(std::string_view text, const Sha256Function& sha256,
                                       const DigestAhead& contentDigest);

}  // namespace run_record::detail
