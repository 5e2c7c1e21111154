/*
 * Verifies a run record file and turns the verdict into an output stream and an exit status.
 * Agreement and difference are both results and go to `out`, with kExitGroups and kExitRunMessage;
 * a refusal goes to `err` with kExitUsage.
 */
#include "cli/verify_command.h"

#include <filesystem>
#include <ostream>

#include "cli/exit_status.h"
#include "digest/sha256.h"
#include "run_record/verification_line.h"

namespace grouping_cli {

namespace {

std::string Sha256(std::string_view bytes) { return digest::Sha256(bytes); }

}  // namespace

int RunVerifyCommand(const std::string& recordPath, const run_record::SearchVerifying& how,
                     const CommandStreams& streams) {
    const std::filesystem::path path(recordPath);
    const run_record::VerificationReport report =
        run_record::VerifyRecordFileReport(path, path.filename().string(), {}, &Sha256, how);
    switch (report.verdict) {
        case run_record::VerificationVerdict::kAgrees:
            streams.out << report.line << '\n' << std::flush;
            // The status follows the flushed stream: if the line could not be written, even an
            // agreeing record ends in kExitUsage.
            return streams.out ? kExitGroups : kExitUsage;
        case run_record::VerificationVerdict::kDiffers: streams.out << report.line << '\n'; return kExitRunMessage;
        case run_record::VerificationVerdict::kRefused:
        case run_record::VerificationVerdict::kCancelled:  // nothing cancels it here
            break;
    }
    streams.err << report.line << '\n';
    return kExitUsage;
}

}  // namespace grouping_cli
