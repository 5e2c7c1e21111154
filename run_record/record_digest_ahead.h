#pragma once

#include <future>
#include <optional>
#include <string>
#include <string_view>

#include "run_record/record_file.h"

namespace run_record::detail {

// A SHA-256 function that already knows one answer: the content digest of a
// record file in the form this program saves, which covers the file's text
// up to its "contentSha256" member, closed as the record closes. For a large
// file it is computed on a thread of its own while the file is parsed and
// checked; a call with exactly those bytes returns it, any other call asks
// `sha256`. For a text too short to be worth a thread, or not in that form,
// every call asks `sha256`. `sha256` may be called on that other thread.
class DigestAhead {
public:
    DigestAhead(std::string_view fileText, const Sha256Function& sha256);
    ~DigestAhead();
    DigestAhead(const DigestAhead&) = delete;
    DigestAhead& operator=(const DigestAhead&) = delete;

    std::string operator()(std::string_view bytes) const;

    // The digest of the file's text up to its content digest, closed as the
    // record closes; nothing for a file whose end is not laid out as saved.
    std::optional<std::string> SavedFormDigest() const;

private:
    std::string CoveredText() const;
    std::string Ahead() const;  // the thread's answer, waited for once

    const Sha256Function& sha256_;
    std::string_view covered_;  // the file's text up to its content digest
    bool endsAsSaved_ = false;
    mutable std::future<std::string> digest_;
    mutable std::optional<std::string> answer_;
};

}  // namespace run_record::detail
