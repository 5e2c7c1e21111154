#include "run_record/record_digest_ahead.h"

#include <system_error>

namespace run_record::detail {

namespace {

// Below this a thread costs more than the digest it would take off the way.
constexpr std::size_t kDigestAheadBytes = 256 * 1024;

// How a saved record ends after the text its content digest covers, and what
// that text ends with instead.
constexpr std::string_view kDigestKey = ",\n\t\"contentSha256\": \"";
constexpr std::size_t kDigestHexDigits = 64;
constexpr std::string_view kRecordEnd = "\"\n}\n";
constexpr std::string_view kHashedEnd = "\n}\n";

}  // namespace

DigestAhead::DigestAhead(std::string_view fileText, const Sha256Function& sha256) : sha256_(sha256) {
    constexpr std::size_t kTail = kDigestKey.size() + kDigestHexDigits + kRecordEnd.size();
    if (fileText.size() < kTail) return;
    const std::size_t body = fileText.size() - kTail;
    if (fileText.substr(body, kDigestKey.size()) != kDigestKey || !fileText.ends_with(kRecordEnd)) return;
    covered_ = fileText.substr(0, body);
    endsAsSaved_ = true;
    if (fileText.size() < kDigestAheadBytes) return;
    try {
        // The copy goes at once: reading the record needs the memory.
        digest_ = std::async(std::launch::async, [this] { return sha256_(CoveredText()); });
    } catch (const std::system_error&) {
        // No thread to be had: every digest is taken on the calling thread.
    }
}

DigestAhead::~DigestAhead() {
    // Whatever the reading ended with, the thread is done before its text goes.
    if (digest_.valid()) digest_.wait();
}

std::string DigestAhead::CoveredText() const {
    std::string hashed;
    hashed.reserve(covered_.size() + kHashedEnd.size());
    hashed.append(covered_).append(kHashedEnd);
    return hashed;
}

std::string DigestAhead::Ahead() const {
    if (!answer_) answer_ = digest_.valid() ? digest_.get() : sha256_(CoveredText());
    return *answer_;
}

std::string DigestAhead::operator()(std::string_view bytes) const {
    const bool ahead = digest_.valid() || answer_.has_value();
    if (ahead && bytes.size() == covered_.size() + kHashedEnd.size() && bytes.ends_with(kHashedEnd) &&
        bytes.substr(0, covered_.size()) == covered_) {
        return Ahead();
    }
    return sha256_(bytes);
}

std::optional<std::string> DigestAhead::SavedFormDigest() const {
    if (!endsAsSaved_) return std::nullopt;
    return Ahead();
}

}  // namespace run_record::detail
