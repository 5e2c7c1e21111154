/*
 * Turns a record file into a verdict and one line of text: the file is loaded, checked either as a
 * search's record or as a plain run, and the flags that come back become the verdict. A
 * RecordError or a failed allocation in either step ends as kRefused, with a line naming the file;
 * other exceptions reach the caller.
 */
#include "run_record/verification_line.h"

#include <new>

#include "run_record/record_file.h"

namespace run_record {

std::string RefusalLine(const std::string& shownName, const std::string& reason) {
    return "无法核对“" + shownName + "”：" + reason;
}

VerificationReport VerifyRecordFileReport(const std::filesystem::path& path, const std::string& shownName,
                                          const VerificationWatch& watch, const Sha256Function& sha256) {
    return VerifyRecordFileReport(path, shownName, watch, sha256, SearchVerifying{});
}

VerificationReport VerifyRecordFileReport(const std::filesystem::path& path, const std::string& shownName,
                                          const VerificationWatch& watch, const Sha256Function& sha256,
                                          const SearchVerifying& how) {
    try {
        const RunRecord record = LoadRecordFile(path, sha256);
        // VerifyRecord would pass a search's record on too, but with a default SearchVerifying,
        // losing what `how` asks for.
        Verification verification =
            record.search ? VerifySearchRecord(record, how, watch) : VerifyRecord(record, watch);
        // Cancelled is tested first: a cancelled verification also has matches false and would
        // otherwise come out as kDiffers.
        const VerificationVerdict verdict = verification.cancelled ? VerificationVerdict::kCancelled
                                            : verification.matches ? VerificationVerdict::kAgrees
                                                                   : VerificationVerdict::kDiffers;
        return {verdict, std::move(verification.line), record.search.has_value()};
    } catch (const RecordError& refused) {
        return {VerificationVerdict::kRefused, RefusalLine(shownName, refused.what())};
    } catch (const std::bad_alloc&) {
        return {VerificationVerdict::kRefused, RefusalLine(shownName, "内存不足。")};  // out of memory
    }
}

}  // namespace run_record
