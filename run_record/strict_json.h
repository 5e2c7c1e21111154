#pragma once

// Strict reading of the program's own JSON files (the run record, the design
// file): every member looked up by name, its type and range checked, a
// missing, unknown or repeated member named. A file's kind only changes how
// its refusals read and which exception carries them (its Voice).

#include <rapidjson/document.h>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <initializer_list>
#include <string>
#include <string_view>

namespace run_record::strict_json {

using Value = rapidjson::Value;

// How refusals of one kind of file speak.
struct Voice {
    const char* document;  // the file's name in messages: "记录" (record), "设计文件" (design file)
    void (*refuse)(const std::string& message);  // throws the file's own error; never returns
};

// A name or text from the file, quoted as the record's text shows typed
// texts: bytes that are not UTF-8 or control bytes must not make the message
// itself broken UTF-8 or break its line.
std::string Quoted(const std::string& name);

// Where a member sits, spelt out only when a fault is found there: a fixed
// prefix ("tolerance.") or an array element ("groups[3].members[7].").
// Spelling it for every row and member of a good record cost a tenth of
// opening it.
class Where {
public:
    Where(const char* fixed) : fixed_(fixed) {}         // NOLINT: "" and "tolerance." read as places
    Where(const std::string& fixed) : fixed_(fixed) {}  // NOLINT
    Where(const Where* outer, const char* array, std::size_t index) : outer_(outer), array_(array), index_(index) {}

    std::string Text() const {
        std::string text = outer_ != nullptr ? outer_->Text() : std::string();
        if (array_ == nullptr) return text.append(fixed_);
        return text.append(array_).append("[").append(std::to_string(index_)).append("].");
    }
    // The element itself, without the dot that leads into its members.
    std::string Element() const {
        std::string text = Text();
        text.pop_back();
        return text;
    }

private:
    const Where* outer_ = nullptr;
    const char* array_ = nullptr;
    std::size_t index_ = 0;
    std::string_view fixed_;
};

// A member's full name, as a place and the member's own name.
class Name {
public:
    Name(const char* whole) : where_(nullptr), member_(whole) {}         // NOLINT
    Name(const std::string& whole) : where_(nullptr), member_(whole) {}  // NOLINT
    Name(const Where& where, const char* member) : where_(&where), member_(member) {}

    std::string Text() const { return (where_ != nullptr ? where_->Text() : std::string()).append(member_); }

private:
    const Where* where_;
    std::string_view member_;
};

// Reads members by name and says which one is wrong.
class Reader {
public:
    // Texts longer than maxTextChars characters are refused.
    Reader(const Voice& voice, std::size_t maxTextChars) : voice_(voice), maxTextChars_(maxTextChars) {}

    [[noreturn]] void Refuse(const std::string& message) const {
        voice_.refuse(message);
        std::abort();  // a voice that returned would leave the reader inside a refused file
    }
    [[noreturn]] void WrongType(const std::string& name) const;
    [[noreturn]] void BadValue(const std::string& name) const;

    const Value& Member(const Value& object, const char* name, const Where& where) const;
    const Value& Object(const Value& parent, const char* name, const Where& where) const;
    const Value& Array(const Value& parent, const char* name, const Where& where) const;
    std::string String(const Value& value, const Name& name) const;
    bool Bool(const Value& value, const Name& name) const;
    // A string, or {"hex": "…"} for bytes that are not UTF-8, within the length limit.
    std::string Text(const Value& value, const Name& name) const;
    std::string TextAsWritten(const Value& value, const Name& name) const;
    std::int64_t Integer(const Value& value, const Name& name, std::int64_t low, std::int64_t high) const;
    std::int64_t IntegerMember(const Value& object, const char* name, const Where& where, std::int64_t low,
                               std::int64_t high) const;
    std::string TextMember(const Value& object, const char* name, const Where& where) const;

    // Every expected member has been read: an object holding more has one
    // this program does not know, or one of them twice.
    void NoOtherMembers(const Value& object, std::initializer_list<const char*> names, const Where& where) const;
    // The same, where `optional` may be present besides `names` (read when it is).
    void NoOtherMembers(const Value& object, std::initializer_list<const char*> names, const char* optional,
                        const Where& where) const;

    // A text of more than maxTextChars code points (bytes for a text that is
    // not UTF-8); `name` says which member it is.
    void RefuseTextBeyondLimit(const std::string& text, const std::string& name) const;

private:
    Voice voice_;
    std::size_t maxTextChars_;
};

// RapidJSON's reader is told to parse iteratively, but comparing and walking
// values recurse: nesting is bounded before the text is parsed.
inline constexpr int kMaxNesting = 32;

// Parses the text with UTF-8 validated, after bounding its nesting, and
// refuses a document in which an object holds a member name twice (a reader
// would see only one of the two, so the other could hide anything).
void Parse(rapidjson::Document& document, std::string_view text, const Voice& voice);

// The refusal of a document holding a member name twice, anywhere.
void RefuseDuplicateMembers(const Value& root, const Voice& voice);

}  // namespace run_record::strict_json
