#pragma once

#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>

#include "cli/blind_options.h"
#include "cli/design_options.h"
#include "cli/label_options.h"
#include "core/random_source.h"
#include "core/run_outcome.h"
#include "run_record/run_record.h"

namespace grouping_cli {

// Where the groups go besides standard output, by the name's ending.
enum class OutputKind : std::uint8_t { kCsv, kTsv, kXlsx };

// .csv, .tsv or .xlsx, in any case; nothing for another ending.
std::optional<OutputKind> OutputKindOf(const std::string& path);

struct GroupRequest {
    std::string rosterPath;            // "-": standard input
    std::optional<std::string> sheet;  // a workbook's sheet, by name or place from 1; the first without it
    // The texts the window's three boxes would hold. Without a total the
    // total box holds the roster's subject rows, as after opening it.
    std::string groupCountText;
    std::optional<std::string> totalText;
    std::string toleranceText = "0.05";
    core::BalanceRule rule = core::BalanceRule::kNeighbouringGroups;
    // Strata, measures, the weights' reading and the seed. With none of
    // them the run is the window's plain run; decimal weights alone are
    // the window's 按实际体重（含小数）检验.
    DesignOptions design;
    // --best-of N: the most balanced of N attempts (N as typed, already
    // checked by core::ReadSearchAttempts) on `threads` threads (0: every
    // core), every pair of groups compared; the record is a search's.
    std::optional<std::string> bestOf;
    unsigned threads = 0;
    // Treatments, blinding, study and their outputs: none for the plain run.
    BlindOptions blinding;
    LabelOptions labels;                    // --labels FILE.pdf and its sheet
    std::optional<std::string> outPath;     // an OutputKindOf name
    std::optional<std::string> recordPath;  // the run record as JSON
    bool figures = false;                   // the figures on standard output
    // The record's date and time, program version and run number (1: the
    // first run since the start, which the command line always makes).
    run_record::RecordContext context;
};

struct CommandStreams {
    std::istream& in;
    std::ostream& out;
    std::ostream& err;
};

// Reads the roster as the window opens it, fills the boxes' texts as if they
// were typed and left, and makes one run from `random`, as the grouping
// button does. Returns the exit status (exit_status.h): the long form on
// `out` (or written to outPath), the record and the figures when asked for;
// a message of the run, of a box or of a file on `err`. A search also tells
// on `err` where its chosen attempt stands among all its attempts.
int RunGroupCommand(const GroupRequest& request, const CommandStreams& streams, core::RandomSource& random);

}  // namespace grouping_cli
