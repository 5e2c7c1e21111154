/*
 * Parses JSON text into a RapidJSON document and reads typed values from it, refusing whatever
 * does not fit exactly. Parse comes first: it bounds the nesting while the document is built, then
 * walks the result to refuse repeated member names. The Reader methods then fetch members and
 * check their kind, range and length, building a member's full name for the message. Every fault
 * goes through the caller's Voice or the Reader's Refuse, and the code after such a call relies on
 * it not returning.
 */
#include "run_record/strict_json.h"

#include <rapidjson/encodedstream.h>
#include <rapidjson/memorystream.h>
#include <rapidjson/reader.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "core/utf8.h"
#include "run_record/record_text.h"

namespace run_record::strict_json {

namespace {

// The 0-based offset of the bracket that opens one level too many, or npos.
std::size_t TooDeepAt(std::string_view text) {
    // Follows strings so that brackets inside them do not count. In ["a\"["] the backslash keeps
    // the second quote from ending the string, so the bracket after it is still text and the depth
    // stays 1.
    int depth = 0;
    bool inString = false, escaped = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            // The level equal to kMaxNesting is still allowed; the bracket that goes past it is
            // reported.
            if (++depth > kMaxNesting) return i;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return std::string_view::npos;
}

// The document's own handler, stopping the parse at the first bracket that
// opens one level too many: the parse itself then never holds more levels
// than what follows may walk.
class NestingBoundedHandler {
public:
    // Must be given the document that is being populated, since the events forwarded here build
    // its value.
    explicit NestingBoundedHandler(rapidjson::Document& document) : document_(document) {}
    bool TooDeep() const { return tooDeep_; }

    bool Null() { return document_.Null(); }
    bool Bool(bool b) { return document_.Bool(b); }
    bool Int(int i) { return document_.Int(i); }
    bool Uint(unsigned i) { return document_.Uint(i); }
    bool Int64(std::int64_t i) { return document_.Int64(i); }
    bool Uint64(std::uint64_t i) { return document_.Uint64(i); }
    bool Double(double d) { return document_.Double(d); }
    bool RawNumber(const char* text, rapidjson::SizeType length, bool copy) {
        return document_.RawNumber(text, length, copy);
    }
    bool String(const char* text, rapidjson::SizeType length, bool copy) {
        return document_.String(text, length, copy);
    }
    bool Key(const char* text, rapidjson::SizeType length, bool copy) { return document_.Key(text, length, copy); }
    // Returning false makes the RapidJSON reader stop with an error. The depth is tested first, so
    // the document does not receive the bracket that is too deep.
    bool StartObject() { return Deeper() && document_.StartObject(); }
    bool EndObject(rapidjson::SizeType members) {
        --depth_;
        return document_.EndObject(members);
    }
    bool StartArray() { return Deeper() && document_.StartArray(); }
    bool EndArray(rapidjson::SizeType elements) {
        --depth_;
        return document_.EndArray(elements);
    }

private:
    bool Deeper() {
        // Were the limit 3, the third open bracket would pass and the fourth would stop the parse.
        // EndObject and EndArray take the level back, so brackets side by side do not add up.
        tooDeep_ = ++depth_ > kMaxNesting;
        return !tooDeep_;
    }

    rapidjson::Document& document_;
    int depth_ = 0;
    bool tooDeep_ = false;
};

// Where a value sits in the document, built into a name only when a fault
// is found there: member names joined by ".", array elements as "[i]".
struct Place {
    // Null for the root, which adds nothing to the name. Otherwise it points to a Place held by a
    // calling CheckValue, so the chain is valid only while that call runs.
    const Place* parent = nullptr;
    std::string_view name;  // empty for an array element
    std::size_t index = 0;
};

// Walks from the value up to the root, then writes the links in reverse: member "groups", element
// 2, member "id" gives "groups[2].id".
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

// Uses the stored length, so a name holding a zero byte is compared whole. The view lasts as long
// as the document's value does.
std::string_view NameView(const Value& name) { return {name.GetString(), name.GetStringLength()}; }

// The first name the object holds twice, or null.
const Value* RepeatedName(const Value& object) {
    const auto count = object.MemberCount();
    if (count < 2) return nullptr;
    // Comparing pairs needs no allocation and at most 32 * 31 / 2 = 496 comparisons; larger
    // objects are sorted instead, so the work does not grow with the square of their size.
    if (count <= 32) {  // every object the program's files have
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
    // Sorting lost the members' places, so the object is walked again to return the name held by
    // the document itself, not a local view.
    for (auto it = object.MemberBegin(); it != object.MemberEnd(); ++it) {
        if (NameView(it->name) == *twice) return &it->name;
    }
    return nullptr;
}

// Nesting is bounded before the document is parsed, so the recursion is too.
void CheckValue(const Value& value, const Place& place, const Voice& voice) {
    // An object's own names are checked before its members are entered, so a repeat further out is
    // reported first. Lookup by name yields one member, and a second of the same name would
    // otherwise go unnoticed.
    if (value.IsObject()) {
        if (const Value* name = RepeatedName(value)) {
            const Place at{&place, NameView(*name)};
            voice.refuse(std::string(voice.document) + "中“" + PrintableText(NameOf(&at)) + "”项出现了不止一次。");
        }
        for (auto it = value.MemberBegin(); it != value.MemberEnd(); ++it) {
            if (it->value.IsObject() || it->value.IsArray()) {
                // The temporary Place lives until the end of this statement, and so through the
                // whole call that points to it. Plain values are skipped because they hold no
                // names.
                CheckValue(it->value, Place{&place, NameView(it->name)}, voice);
            }
        }
    } else if (value.IsArray()) {
        for (rapidjson::SizeType i = 0; i < value.Size(); ++i) {
            if (value[i].IsObject() || value[i].IsArray()) CheckValue(value[i], Place{&place, {}, i}, voice);
        }
    }
}

// Code points of a UTF-8 text; a text that is not UTF-8 (kept as bytes)
// counts one a byte.
std::size_t CharacterCount(std::string_view text) {
    if (!core::IsValidUtf8(text)) return text.size();
    std::size_t count = 0;
    // Counts the bytes that are not UTF-8 continuation bytes (binary 10xxxxxx), one for each code
    // point: "低剂量" has 9 bytes and counts 3.
    for (const char c : text) count += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return count;
}

}  // namespace

std::string Quoted(const std::string& name) { return "“" + PrintableText(name) + "”"; }

// For a value of the wrong JSON kind; BadValue is for one of the right kind whose content is not
// allowed.
void Reader::WrongType(const std::string& name) const {
    Refuse(std::string(voice_.document) + "中" + Quoted(name) + "项的类型不对。");
}

void Reader::BadValue(const std::string& name) const {
    Refuse(std::string(voice_.document) + "中" + Quoted(name) + "项的值无效。");
}

// The object must be a JSON object, as FindMember requires. The result refers into the document,
// and a missing member must end in the refusal, since there is nothing to return past MemberEnd().
const Value& Reader::Member(const Value& object, const char* name, const Where& where) const {
    const auto it = object.FindMember(name);
    if (it == object.MemberEnd()) {
        Refuse(std::string(voice_.document) + "不完整：缺少" + Quoted(Name(where, name).Text()) + "项。");
    }
    return it->value;
}

// Checks the kind here, so that the result can be handed on as the parent of further lookups.
const Value& Reader::Object(const Value& parent, const char* name, const Where& where) const {
    const Value& value = Member(parent, name, where);
    if (!value.IsObject()) WrongType(Name(where, name).Text());
    return value;
}

const Value& Reader::Array(const Value& parent, const char* name, const Where& where) const {
    const Value& value = Member(parent, name, where);
    if (!value.IsArray()) WrongType(Name(where, name).Text());
    return value;
}

std::string Reader::String(const Value& value, const Name& name) const {
    if (!value.IsString()) WrongType(name.Text());
    // Built with the stored length, so a zero byte inside the text does not cut it short.
    return std::string(value.GetString(), value.GetStringLength());
}

bool Reader::Bool(const Value& value, const Name& name) const {
    if (!value.IsBool()) WrongType(name.Text());
    return value.GetBool();
}

std::string Reader::Text(const Value& value, const Name& name) const {
    std::string text = TextAsWritten(value, name);
    // Any text this short is within the limit whatever it holds.
    if (text.size() > maxTextChars_) RefuseTextBeyondLimit(text, name.Text());
    return text;
}

// Accepts a plain string or an object with the single member "hex", which can carry bytes that are
// not valid UTF-8: {"hex": "41ff"} gives the bytes 0x41 and 0xFF. No length limit applies here;
// Text adds that.
std::string Reader::TextAsWritten(const Value& value, const Name& name) const {
    if (value.IsString()) return std::string(value.GetString(), value.GetStringLength());
    // The order matters: value["hex"] may be used only once the value is known to be an object
    // that has this member.
    if (!value.IsObject() || value.MemberCount() != 1 || !value.HasMember("hex") || !value["hex"].IsString()) {
        WrongType(name.Text());
    }
    const std::string_view hex(value["hex"].GetString(), value["hex"].GetStringLength());
    auto digit = [](char c) {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        // Capital digits are refused as well, which leaves one spelling for each byte.
        return -1;
    };
    // An odd length is refused before the loop, which reads two digits at a time and would
    // otherwise run past the end.
    if (hex.size() % 2 != 0) BadValue(name.Text());
    std::string bytes;
    bytes.reserve(hex.size() / 2);
    for (std::size_t i = 0; i < hex.size(); i += 2) {
        const int high = digit(hex[i]), low = digit(hex[i + 1]);
        if (high < 0 || low < 0) BadValue(name.Text());
        bytes += static_cast<char>(high * 16 + low);
    }
    return bytes;
}

std::int64_t Reader::Integer(const Value& value, const Name& name, std::int64_t low, std::int64_t high) const {
    // A whole number such as 9223372036854775808 fits only the unsigned type; it is the right kind
    // but too large, so it is a bad value. A number such as 1.5 is a wrong type. Both bounds of
    // the range are allowed.
    if (value.IsUint64() && !value.IsInt64()) BadValue(name.Text());  // beyond any range here
    if (!value.IsInt64()) WrongType(name.Text());
    const std::int64_t number = value.GetInt64();
    if (number < low || number > high) BadValue(name.Text());
    return number;
}

std::int64_t Reader::IntegerMember(const Value& object, const char* name, const Where& where, std::int64_t low,
                                   std::int64_t high) const {
    return Integer(Member(object, name, where), Name(where, name), low, high);
}

std::string Reader::TextMember(const Value& object, const char* name, const Where& where) const {
    return Text(Member(object, name, where), Name(where, name));
}

void Reader::NoOtherMembers(const Value& object, std::initializer_list<const char*> names, const Where& where) const {
    NoOtherMembers(object, names, nullptr, where);
}

void Reader::NoOtherMembers(const Value& object, std::initializer_list<const char*> names, const char* optional,
                            const Where& where) const {
    const bool withOptional = optional != nullptr && object.IsObject() && object.HasMember(optional);
    // A matching count ends the check without looking at the names. The caller must therefore also
    // fetch each required name, which refuses a missing one, and repeated names must have been
    // refused by Parse.
    if (object.MemberCount() == names.size() + (withOptional ? 1 : 0)) return;
    for (auto it = object.MemberBegin(); it != object.MemberEnd(); ++it) {
        const std::string key(it->name.GetString(), it->name.GetStringLength());
        bool known = optional != nullptr && key == optional;
        for (const char* name : names) known = known || key == name;
        // Unknown names are reported ahead of repeated ones: with a and b expected, an object
        // holding a, b and c is refused for c. A name that is merely missing passes here and is
        // left to Member.
        if (!known) Refuse(std::string(voice_.document) + "中有本程序不认识的" + Quoted(where.Text() + key) + "项。");
    }
    for (const char* name : names) {
        int count = 0;
        for (auto it = object.MemberBegin(); it != object.MemberEnd(); ++it) {
            count += std::string_view(it->name.GetString(), it->name.GetStringLength()) == name ? 1 : 0;
        }
        if (count > 1)
            Refuse(std::string(voice_.document) + "中" + Quoted(Name(where, name).Text()) + "项出现了不止一次。");
    }
}

void Reader::RefuseTextBeyondLimit(const std::string& text, const std::string& name) const {
    if (text.size() <= maxTextChars_) return;  // short enough whatever it holds
    // The limit counts characters, not bytes: at a limit of 10, four characters of three bytes
    // each pass although they take 12 bytes, while 11 ASCII letters are refused.
    const std::size_t chars = CharacterCount(text);
    if (chars <= maxTextChars_) return;
    Refuse(std::string(voice_.document) + "中“" + name + "”项有" + std::to_string(chars) + "个字符，超过本程序的上限" +
           std::to_string(maxTextChars_) + "个。");
}

// The empty Place stands for the root, so names in messages begin with the root's own members.
void RefuseDuplicateMembers(const Value& root, const Voice& voice) { CheckValue(root, Place{}, voice); }

void Parse(rapidjson::Document& document, std::string_view text, const Voice& voice) {
    const auto syntax = [](std::size_t offset) {
        // "not a complete JSON text (fault at byte N), possibly cut short or changed"
        return "文件不是完整的JSON文本（第" + std::to_string(offset + 1) + "字节处出错），可能被截断或改动过。";
    };
    // The first flag makes text that is not valid UTF-8 a parse error; the second makes the reader
    // keep its state on a heap stack, so deep input does not use up the call stack.
    constexpr unsigned kFlags = rapidjson::kParseValidateEncodingFlag | rapidjson::kParseIterativeFlag;
    // Parsed with its nesting bounded as it goes, rather than after a scan of
    // its own: a good text is read once. A text that fails is scanned as
    // before, so that one too deep anywhere is refused as too deep, ahead of
    // any other fault, at its first bracket too many.
    rapidjson::ParseResult parsed;
    // Populate takes over the built value only when this returns true. The result is kept outside
    // the lambda because Populate itself does not hand back the error or its offset.
    const auto parse = [&](rapidjson::Document& into) {
        // Given the size, so the text need not end in a zero byte.
        rapidjson::MemoryStream bytes(text.data(), text.size());
        rapidjson::EncodedInputStream<rapidjson::UTF8<>, rapidjson::MemoryStream> input(bytes);
        NestingBoundedHandler handler(into);
        rapidjson::Reader reader;
        parsed = reader.Parse<kFlags>(input, handler);
        return !parsed.IsError();
    };
    document.Populate(parse);
    if (parsed.IsError()) {
        if (const std::size_t deep = TooDeepAt(text); deep != std::string_view::npos) voice.refuse(syntax(deep));
        voice.refuse(syntax(parsed.Offset()));
    }
    // Reached only by a text that parsed, whose depth is thus within kMaxNesting; that also bounds
    // the recursion of the walk.
    RefuseDuplicateMembers(document, voice);
}

}  // namespace run_record::strict_json
