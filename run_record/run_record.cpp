/*
 * Turns a run's outcome into a record and a record back into an outcome, and computes the digest
 * of the roster. MakeRecord deals the flat list of picks out to the groups, adds the design if
 * there is one, and takes the hashes last, when what they cover is in place. OutcomeOf goes the
 * other way: it reads the weights again from their texts, finds the first row of each ID and puts
 * the members back into dealing order. Row numbers count from 1, while the vectors holding the
 * rows count from 0.
 */
#include "run_record/run_record.h"

#include <memory_resource>
#include <stdexcept>
#include <string_view>
#include <unordered_map>

#include "core/number_text.h"
#include "run_record/record_design.h"
#include "run_record/record_file.h"

namespace run_record {

namespace {

// The length counts bytes, not characters: "体重" is six bytes in UTF-8 and gives "6:体重,".
void AppendNetstring(std::string& out, std::string_view text) {
    out += std::to_string(text.size());
    out += ':';
    out += text;
    out += ',';
}

std::string Hex(std::string_view bytes) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(2 * bytes.size());
    // Taken as unsigned because plain char may be signed, and a byte such as 0xAB would then index
    // before kDigits; here it gives "ab".
    for (unsigned char c : bytes) {
        hex += kDigits[c >> 4];
        hex += kDigits[c & 15];
    }
    return hex;
}

}  // namespace

std::string RosterHashInput(const std::vector<core::RosterRow>& roster) { return RosterHashInput(roster, {}); }

std::string RosterHashInput(const std::vector<core::RosterRow>& roster,
                            const std::vector<std::vector<std::string>>& designCells) {
    // Only an estimate for reserve: 12 a text leaves room for ":", "," and a length of ten digits.
    // A low estimate costs a reallocation, not a wrong result.
    std::size_t size = 0;
    for (const core::RosterRow& row : roster) size += row.id.size() + row.weight.size() + 24;
    for (const std::vector<std::string>& cells : designCells) {
        for (const std::string& cell : cells) size += cell.size() + 12;
    }
    std::string bytes;
    bytes.reserve(size);
    for (std::size_t r = 0; r < roster.size(); ++r) {
        AppendNetstring(bytes, roster[r].id);
        AppendNetstring(bytes, roster[r].weight);
        if (r >= designCells.size()) continue;
        for (const std::string& cell : designCells[r]) AppendNetstring(bytes, cell);
    }
    return bytes;
}

std::string RosterSha256(const std::vector<core::RosterRow>& roster, const Sha256Function& sha256) {
    const std::string digest = sha256(RosterHashInput(roster));
    // Hex takes any length, so this check is what keeps the result at 64 digits.
    if (digest.size() != 32) throw std::invalid_argument("the SHA-256 function must return 32 bytes");
    return Hex(digest);
}

std::string RecordRosterSha256(const RunRecord& record, const Sha256Function& sha256) {
    const std::string digest = sha256(RosterHashInput(record.roster, record.designCells));
    if (digest.size() != 32) throw std::invalid_argument("the SHA-256 function must return 32 bytes");
    return Hex(digest);
}

RunRecord MakeRecord(const core::GroupingOutcome& outcome, const RecordContext& context, const Sha256Function& sha256) {
    RunRecord record;
    record.figures = balance::ComputeFigures(outcome);  // checks the outcome first
    record.dateTime = context.dateTime;
    record.programVersion = context.programVersion;
    record.runNumber = context.runNumber;
    record.parameters = outcome.parameters;
    record.roster.reserve(outcome.roster.size());
    for (const core::RosterRowReading& row : outcome.roster) record.roster.push_back(row.texts);
    const auto groupCount = static_cast<std::size_t>(outcome.parameters.groupCount);
    record.groups.resize(groupCount);
    for (std::size_t g = 0; g < groupCount; ++g) {
        record.groups[g].members.reserve(outcome.picks.size() / groupCount + 1);
    }
    for (std::size_t n = 0; n < outcome.picks.size(); ++n) {
        const std::uint32_t drawn = outcome.picks[n];
        // A row that repeats an ID shows the texts of the row counted for it: if row 5 repeats row
        // 2's ID, the member keeps row 5 but bears row 2's texts. Neither index is checked here,
        // so both must be valid row numbers from 1.
        const core::RosterRowReading& shown = outcome.roster[outcome.roster[drawn - 1].countedRow - 1];
        // Picks are dealt round the groups in turn: with 3 groups, picks 0, 3 and 6 go to
        // groups[0].
        record.groups[n % groupCount].members.push_back({drawn, shown.texts.id, shown.texts.weight});
    }
    // AddDesign uses the roster and figures set above and changes the format version, so it runs
    // after them and before the hashes. The content hash covers the roster hash and therefore
    // comes last.
    if (outcome.design) AddDesign(record, outcome);
    record.rosterSha256 = RecordRosterSha256(record, sha256);
    record.contentSha256 = ContentSha256(record, sha256);
    return record;
}

core::GroupingOutcome OutcomeOf(const RunRecord& record) {
    core::GroupingOutcome outcome;
    outcome.parameters = record.parameters;
    outcome.roster.reserve(record.roster.size());
    // Its nodes from one pool, given back at once: a node apiece cost more than the rest of this.
    std::pmr::monotonic_buffer_resource nodes;
    // The keys are views of the record's own texts, which stay unchanged during the call. The pool
    // is declared first so that it outlives the map using it.
    std::pmr::unordered_map<std::string_view, std::uint32_t> firstWithId(&nodes);
    firstWithId.reserve(record.roster.size());
    for (std::size_t r = 0; r < record.roster.size(); ++r) {
        const core::RosterRow& row = record.roster[r];
        const core::IntegerReading reading = core::ParseInteger(row.weight);
        const auto number = static_cast<std::uint32_t>(r + 1);
        // try_emplace leaves an ID already present alone, so IDs A, B, A give counted rows 1, 2,
        // 1.
        const std::uint32_t counted = firstWithId.try_emplace(row.id, number).first->second;
        outcome.roster.push_back({row, reading.value, reading.errorPos, counted});
    }
    const std::size_t groupCount = record.groups.size();
    if (groupCount == 0 || record.parameters.groupCount < 1 ||
        groupCount != static_cast<std::size_t>(record.parameters.groupCount)) {
        throw std::invalid_argument("record: groups do not match the group count");
    }
    outcome.picks.resize(record.roster.size());
    std::size_t placed = 0;
    for (std::size_t g = 0; g < groupCount; ++g) {
        const auto& members = record.groups[g].members;
        placed += members.size();
        for (std::size_t m = 0; m < members.size(); ++m) {
            // Undoes the dealing in MakeRecord: with 3 groups, member 2 of groups[0] was pick 2 *
            // 3 + 0 = 6.
            const std::size_t n = m * groupCount + g;
            if (n >= outcome.picks.size()) throw std::invalid_argument("record: more members than roster rows");
            outcome.picks[n] = members[m].row;
        }
    }
    // Each member has its own n below the roster size, so when the totals agree too, every pick
    // has been filled exactly once. Fewer members would leave picks at 0, which is no row number.
    if (placed != record.roster.size()) throw std::invalid_argument("record: members do not match roster rows");
    if (record.design) outcome.design = DesignRunOf(record);
    return outcome;
}

}  // namespace run_record
