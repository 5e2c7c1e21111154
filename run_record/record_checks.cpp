#include "run_record/record_checks.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "core/grouping_run.h"
#include "core/number_text.h"
#include "core/utf8.h"
#include "run_record/record_file.h"
#include "run_record/record_limits.h"
#include "run_record/record_text.h"

namespace run_record::detail {

namespace {

[[noreturn]] void Refuse(const std::string& message) { throw RecordError(message); }

// Where a value sits in the document, built into a name only when a fault
// is found there: member names joined by ".", array elements as "[i]".
struct Place {
    const Place* parent = nullptr;
    std::string_view name;  // empty for an array element
    std::size_t index = 0;
};

std::string NameOf(const Place* place) {
    std::vector<const Place*> chain;
    for (; place != nullptr && place->parent != nullptr; place = place->parent) chain.push_back(place);
    std::string name;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        if ((*it)->name.empty()) {
            name += '[';
            name += std::to_string((*it)->index);
            name += ']';
        } else {
            if (!name.empty()) name += '.';
            name += (*it)->name;
        }
    }
    return name;
}

std::string_view NameView(const rapidjson::Value& name) { return {name.GetString(), name.GetStringLength()}; }

// The first name the object holds twice, or null.
const rapidjson::Value* RepeatedName(const rapidjson::Value& object) {
    const auto count = object.MemberCount();
    if (count < 2) return nullptr;
    if (count <= 32) {  // every object the record itself has
        for (auto a = object.MemberBegin(); a != object.MemberEnd(); ++a) {
            for (auto b = a + 1; b != object.MemberEnd(); ++b) {
                if (NameView(a->name) == NameView(b->name)) return &a->name;
            }
        }
        return nullptr;
    }
    std::vector<std::string_view> names;
    names.reserve(count);
    for (auto it = object.MemberBegin(); it != object.MemberEnd(); ++it) names.push_back(NameView(it->name));
    std::sort(names.begin(), names.end());
    const auto twice = std::adjacent_find(names.begin(), names.end());
    if (twice == names.end()) return nullptr;
    for (auto it = object.MemberBegin(); it != object.MemberEnd(); ++it) {
        if (NameView(it->name) == *twice) return &it->name;
    }
    return nullptr;
}

// Nesting is bounded before the document is parsed, so the recursion is too.
void CheckValue(const rapidjson::Value& value, const Place& place) {
    if (value.IsObject()) {
        if (const rapidjson::Value* name = RepeatedName(value)) {
            const Place at{&place, NameView(*name)};
            Refuse("记录中“" + PrintableText(NameOf(&at)) + "”项出现了不止一次。");
        }
        for (auto it = value.MemberBegin(); it != value.MemberEnd(); ++it) {
            if (it->value.IsObject() || it->value.IsArray()) CheckValue(it->value, Place{&place, NameView(it->name)});
        }
    } else if (value.IsArray()) {
        for (rapidjson::SizeType i = 0; i < value.Size(); ++i) {
            if (value[i].IsObject() || value[i].IsArray()) CheckValue(value[i], Place{&place, {}, i});
        }
    }
}

// Code points of a UTF-8 text; a text that is not UTF-8 (kept as bytes)
// counts one a byte.
std::size_t CharacterCount(std::string_view text) {
    if (!core::IsValidUtf8(text)) return text.size();
    std::size_t count = 0;
    for (const char c : text) count += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return count;
}

}  // namespace

void RefuseDuplicateMembers(const rapidjson::Value& root) { CheckValue(root, Place{}); }

void RefuseRosterBeyondLimit(std::size_t rows) {
    if (rows <= kMaxRecordSubjects) return;
    Refuse("记录的名单有" + std::to_string(rows) + "行，超过本程序的上限" + std::to_string(kMaxRecordSubjects) + "行。");
}

void RefuseCountsBeyondRun(std::int64_t groupCount, std::int64_t attempts) {
    if (groupCount > static_cast<std::int64_t>(kMaxRecordGroups)) {
        Refuse("记录中的分组数为" + std::to_string(groupCount) + "，超过本程序的上限" +
               std::to_string(kMaxRecordGroups) + "。");
    }
    constexpr std::int64_t kMostAttempts = std::int64_t{core::kMaxFailedAttempts} + 1;
    if (attempts > kMostAttempts) {
        Refuse("记录中的尝试次数为" + std::to_string(attempts) + "，一次运行最多只有" + std::to_string(kMostAttempts) +
               "次尝试。");
    }
}

void RefuseTextBeyondLimit(const std::string& text, const std::string& name) {
    if (text.size() <= kMaxRecordTextChars) return;  // short enough whatever it holds
    const std::size_t chars = CharacterCount(text);
    if (chars <= kMaxRecordTextChars) return;
    Refuse("记录中“" + name + "”项有" + std::to_string(chars) + "个字符，超过本程序的上限" +
           std::to_string(kMaxRecordTextChars) + "个。");
}

void RefuseTotalNotMatchingRoster(const RunRecord& record) {
    const std::int64_t total = record.parameters.total;
    if (total < 2 || total > static_cast<std::int64_t>(kMaxRecordSubjects)) return;
    if (static_cast<std::int64_t>(record.roster.size()) == total) return;
    Refuse("记录中的总数量" + std::to_string(total) + "与名单的" + std::to_string(record.roster.size()) + "行不符。");
}

}  // namespace run_record::detail
