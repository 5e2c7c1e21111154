/*
 * Parses JSON text strictly into flat arrays and answers lookups and comparisons on the result. A
 * node is an index into nodes_, whose entry gives a type, a start and a count: strings and numbers
 * point into the characters of pool_, arrays and objects into the child numbers of links_. Indexes
 * stay valid while the arrays grow, which pointers would not. The nested parser fills all three in
 * one pass and leaves by exception on the first fault, after which lookups only read.
 */
#include "run_record/json_document.h"

#include <algorithm>

namespace run_record::json {

// Recursive descent over text_. Each method that reads a value starts with at_ on its first
// character and leaves it just behind the last, so callers skip the blanks between items
// themselves.
class Document::Parser {
public:
    Parser(Document& document, std::string_view text) : doc_(document), text_(text) {}

    void Run() {
        SkipBlanks();
        Value(0);
        SkipBlanks();
        // Only one value is allowed: "1 2" stops at index 2 and is reported as position 3.
        if (at_ != text_.size()) Fail(at_);
    }

private:
    // Positions in errors count bytes from 1. Where the text ends too early, the position is one
    // past its last byte.
    [[noreturn]] void Fail(std::size_t index) const { throw SyntaxError(index + 1, "not JSON"); }

    bool AtEnd() const { return at_ == text_.size(); }
    // Fails at the end of the text, so callers can test the next character without checking for
    // the end first.
    char Peek() const {
        if (AtEnd()) Fail(at_);
        return text_[at_];
    }

    void SkipBlanks() {
        while (!AtEnd() && (text_[at_] == ' ' || text_[at_] == '\t' || text_[at_] == '\n' || text_[at_] == '\r')) ++at_;
    }

    // Start and count stay 0 until the item is complete. A container takes its number before its
    // children do, so the root is node 0.
    Node NewNode(Type type) {
        doc_.nodes_.push_back({type, 0, 0});
        return static_cast<Node>(doc_.nodes_.size() - 1);
    }

    // The depth passed in counts the containers already open around this value.
    Node Value(int depth) {
        switch (Peek()) {
            case '{': return Object(depth + 1);
            case '[': return Array(depth + 1);
            case '"': return String();
            case 't': Literal("true"); return NewNode(Type::kTrue);
            case 'f': Literal("false"); return NewNode(Type::kFalse);
            case 'n': Literal("null"); return NewNode(Type::kNull);
            // A character that starts no value ends up here too, and Digits then fails on it.
            default: return Number();
        }
    }

    // What follows the word is left to the caller: "truex" is refused because x is neither a
    // separator nor the end.
    void Literal(std::string_view word) {
        for (char c : word) {
            if (AtEnd() || text_[at_] != c) Fail(at_);
            ++at_;
        }
    }

    bool IsDigit(char c) const { return c >= '0' && c <= '9'; }

    void Digits() {
        if (AtEnd() || !IsDigit(text_[at_])) Fail(at_);
        while (!AtEnd() && IsDigit(text_[at_])) ++at_;
    }

    Node Number() {
        const std::size_t start = at_;
        if (Peek() == '-') ++at_;
        // A leading zero stands alone, so in "01" the 1 is left over and the caller refuses it.
        if (Peek() == '0') {
            ++at_;
        } else {
            Digits();
        }
        if (!AtEnd() && text_[at_] == '.') {
            ++at_;
            Digits();
        }
        if (!AtEnd() && (text_[at_] == 'e' || text_[at_] == 'E')) {
            ++at_;
            if (!AtEnd() && (text_[at_] == '+' || text_[at_] == '-')) ++at_;
            Digits();
        }
        const Node node = NewNode(Type::kNumber);
        doc_.nodes_[node].first = static_cast<std::uint32_t>(doc_.pool_.size());
        doc_.nodes_[node].count = static_cast<std::uint32_t>(at_ - start);
        // The number is kept as its characters and never converted, so no precision is lost, and 1
        // and 1.0 remain distinct.
        doc_.pool_.append(text_.substr(start, at_ - start));
        return node;
    }

    unsigned HexDigit(std::size_t index) const {
        if (index >= text_.size()) Fail(text_.size());
        const char c = text_[index];
        if (c >= '0' && c <= '9') return static_cast<unsigned>(c - '0');
        if (c >= 'a' && c <= 'f') return static_cast<unsigned>(c - 'a' + 10);
        if (c >= 'A' && c <= 'F') return static_cast<unsigned>(c - 'A' + 10);
        Fail(index);
    }

    // The four hexadecimal digits after "\u" at at_.
    std::uint32_t Escaped16() {
        std::uint32_t code = 0;
        // For "00e9" the code grows 0, 0, 14, 233. at_ moves only after all four digits are read,
        // so a bad digit is reported at its own place.
        for (int k = 0; k < 4; ++k) code = code * 16 + HexDigit(at_ + static_cast<std::size_t>(k));
        at_ += 4;
        return code;
    }

    // Codes of up to 7, 11, 16 and 21 bits take one to four bytes: 0xE9 becomes C3 A9.
    void AppendUtf8(std::uint32_t code) {
        std::string& out = doc_.pool_;
        if (code < 0x80) {
            out += static_cast<char>(code);
        } else if (code < 0x800) {
            out += static_cast<char>(0xC0 | (code >> 6));
            out += static_cast<char>(0x80 | (code & 0x3F));
        } else if (code < 0x10000) {
            out += static_cast<char>(0xE0 | (code >> 12));
            out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (code & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (code >> 18));
            out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (code & 0x3F));
        }
    }

    void Escape() {
        // Remembered because a lone low surrogate is reported at the start of its escape, which
        // at_ has passed by then.
        const std::size_t backslash = at_++;
        const char c = Peek();
        ++at_;
        switch (c) {
            case '"': doc_.pool_ += '"'; return;
            case '\\': doc_.pool_ += '\\'; return;
            case '/': doc_.pool_ += '/'; return;
            case 'b': doc_.pool_ += '\b'; return;
            case 'f': doc_.pool_ += '\f'; return;
            case 'n': doc_.pool_ += '\n'; return;
            case 'r': doc_.pool_ += '\r'; return;
            case 't': doc_.pool_ += '\t'; return;
            case 'u': break;
            // at_ is already past the letter, so one step back names the unknown escape.
            default: Fail(at_ - 1);
        }
        std::uint32_t code = Escaped16();
        if (code >= 0xDC00 && code <= 0xDFFF) Fail(backslash);  // a low surrogate alone
        if (code >= 0xD800 && code <= 0xDBFF) {
            if (at_ + 1 >= text_.size() || text_[at_] != '\\' || text_[at_ + 1] != 'u') Fail(std::min(at_, text_.size()));
            at_ += 2;
            const std::uint32_t low = Escaped16();
            // Six characters back is the second escape's backslash.
            if (low < 0xDC00 || low > 0xDFFF) Fail(at_ - 6);
            // Each half gives ten bits: D83D and DE00 make 0x10000 + 0xF400 + 0x200 = 0x1F600.
            code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
        }
        AppendUtf8(code);
    }

    // One UTF-8 character of two to four bytes, copied as it is.
    void Multibyte() {
        const auto lead = static_cast<unsigned char>(text_[at_]);
        std::size_t length;
        std::uint32_t code;
        // C0 and C1 could only begin overlong forms, and 80 to BF only continue a character, so
        // none of them may lead.
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2, code = lead & 0x1F;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3, code = lead & 0x0F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4, code = lead & 0x07;
        } else {
            Fail(at_);
        }
        for (std::size_t k = 1; k < length; ++k) {
            if (at_ + k >= text_.size()) Fail(text_.size());
            const auto next = static_cast<unsigned char>(text_[at_ + k]);
            if ((next & 0xC0) != 0x80) Fail(at_ + k);
            code = (code << 6) | (next & 0x3F);
        }
        const std::uint32_t smallest = length == 2 ? 0x80 : (length == 3 ? 0x800 : 0x10000);
        // Catches what the lead byte cannot show: E0 80 80 is an overlong 0, ED A0 80 a surrogate,
        // and F4 90 80 80 is 0x110000, beyond Unicode.
        if (code < smallest || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) Fail(at_);
        doc_.pool_.append(text_.substr(at_, length));
        at_ += length;
    }

    Node String() {
        ++at_;  // the opening quote
        const Node node = NewNode(Type::kString);
        // Nothing else adds to the pool before the closing quote, so the string's decoded bytes
        // lie together from here on.
        const auto start = static_cast<std::uint32_t>(doc_.pool_.size());
        for (;;) {
            const char c = Peek();
            if (c == '"') {
                ++at_;
                break;
            }
            if (c == '\\') {
                Escape();
            } else if (static_cast<unsigned char>(c) < 0x20) {
                Fail(at_);
            } else if (static_cast<unsigned char>(c) >= 0x80) {
                Multibyte();
            } else {
                // A run of plain ASCII at once.
                std::size_t end = at_;
                while (end < text_.size()) {
                    const auto b = static_cast<unsigned char>(text_[end]);
                    // Stops at exactly the bytes the branches above handle. The first byte has
                    // already passed those tests, so the run is never empty and the loop moves on.
                    if (b < 0x20 || b >= 0x80 || b == '"' || b == '\\') break;
                    ++end;
                }
                doc_.pool_.append(text_.substr(at_, end - at_));
                at_ = end;
            }
        }
        doc_.nodes_[node].first = start;
        doc_.nodes_[node].count = static_cast<std::uint32_t>(doc_.pool_.size() - start);
        return node;
    }

    // Children are gathered on one shared stack; a finished container moves
    // its own (the top of the stack) into links_.
    void Close(Node node, std::size_t from, std::uint32_t count) {
        // Inner containers close first and take their children off the stack, so everything from
        // "from" up belongs to this node. For [1,[2,3]] the inner array puts nodes 3 and 4 into
        // links_, then the outer adds 1 and 2 and starts at 2. An object's count is its members,
        // half the links it adds.
        doc_.nodes_[node].first = static_cast<std::uint32_t>(doc_.links_.size());
        doc_.nodes_[node].count = count;
        doc_.links_.insert(doc_.links_.end(), stack_.begin() + static_cast<std::ptrdiff_t>(from), stack_.end());
        stack_.resize(from);
    }

    Node Array(int depth) {
        // Bounds the recursion: kMaxDepth containers may nest, and the next one is refused at its
        // opening bracket.
        if (depth > kMaxDepth) Fail(at_);
        ++at_;
        const Node node = NewNode(Type::kArray);
        const std::size_t from = stack_.size();
        SkipBlanks();
        if (Peek() != ']') {
            for (;;) {
                SkipBlanks();
                // After a comma a value is required, so "[1,]" fails at the closing bracket.
                stack_.push_back(Value(depth));
                SkipBlanks();
                if (Peek() == ',') {
                    ++at_;
                    continue;
                }
                if (Peek() != ']') Fail(at_);
                break;
            }
        }
        ++at_;
        Close(node, from, static_cast<std::uint32_t>(stack_.size() - from));
        return node;
    }

    Node Object(int depth) {
        if (depth > kMaxDepth) Fail(at_);
        ++at_;
        const Node node = NewNode(Type::kObject);
        const std::size_t from = stack_.size();
        SkipBlanks();
        if (Peek() != '}') {
            for (;;) {
                SkipBlanks();
                if (Peek() != '"') Fail(at_);
                // Key and value are pushed in turn, which gives the pairs that KeyAt and the
                // duplicate check count on.
                stack_.push_back(String());
                SkipBlanks();
                if (Peek() != ':') Fail(at_);
                ++at_;
                SkipBlanks();
                stack_.push_back(Value(depth));
                SkipBlanks();
                if (Peek() == ',') {
                    ++at_;
                    continue;
                }
                if (Peek() != '}') Fail(at_);
                break;
            }
        }
        ++at_;
        const auto members = static_cast<std::uint32_t>((stack_.size() - from) / 2);
        // Has to run before Close, which takes the keys off the stack.
        RefuseDuplicateKeys(from, members);
        Close(node, from, members);
        return node;
    }

    void RefuseDuplicateKeys(std::size_t from, std::uint32_t members) {
        // One buffer serves all objects, because an inner object has finished its check before the
        // outer one starts.
        keys_.clear();
        for (std::uint32_t m = 0; m < members; ++m) {
            const Entry& key = doc_.nodes_[stack_[from + 2 * m]];
            keys_.push_back(std::string_view(doc_.pool_).substr(key.first, key.count));
        }
        // keys_ views the pool, which does not grow during the check.
        std::sort(keys_.begin(), keys_.end());
        const auto twice = std::adjacent_find(keys_.begin(), keys_.end());
        // The key is copied because the view points into a document whose construction is being
        // abandoned.
        if (twice != keys_.end()) throw DuplicateKey(std::string(*twice));
    }

    Document& doc_;
    std::string_view text_;
    std::size_t at_ = 0;
    std::vector<Node> stack_;
    std::vector<std::string_view> keys_;
};

Document::Document(std::string_view text) {
    nodes_.reserve(text.size() / 8 + 1);
    links_.reserve(text.size() / 8 + 1);
    // Decoding never lengthens the text (a six-character escape gives at most three bytes), so
    // this capacity suffices for the whole pool. The other two reserves are estimates and may be
    // outgrown.
    pool_.reserve(text.size());
    Parser(*this, text).Run();
}

// Meant for strings, keys and numbers; an array's or object's start refers to links_ instead. The
// view lasts as long as the document's pool.
std::string_view Document::Text(Node node) const {
    return std::string_view(pool_).substr(nodes_[node].first, nodes_[node].count);
}

// Keys sit at even offsets from the object's start, each followed by its value. The index is not
// checked and must be below the object's size.
std::string_view Document::KeyAt(Node object, std::uint32_t index) const {
    return Text(links_[nodes_[object].first + 2 * index]);
}

// A linear search that can stop at the first match because parsing refused duplicate keys. A node
// that is no object yields nothing.
std::optional<Node> Document::Find(Node object, std::string_view key) const {
    if (TypeOf(object) != Type::kObject) return std::nullopt;
    for (std::uint32_t m = 0; m < Size(object); ++m) {
        if (KeyAt(object, m) == key) return ValueAt(object, m);
    }
    return std::nullopt;
}

// Compares content, not node numbers, so the documents may be laid out differently. Numbers must
// match as written, making 1e2 and 100 unequal, while strings match in decoded form.
bool Document::Equal(Node node, const Document& other, Node otherNode) const {
    const Type type = TypeOf(node);
    if (type != other.TypeOf(otherNode)) return false;
    switch (type) {
        case Type::kNull:
        case Type::kFalse:
        case Type::kTrue: return true;
        case Type::kNumber:
        case Type::kString: return Text(node) == other.Text(otherNode);
        case Type::kArray:
            if (Size(node) != other.Size(otherNode)) return false;
            for (std::uint32_t i = 0; i < Size(node); ++i) {
                if (!Equal(Item(node, i), other, other.Item(otherNode, i))) return false;
            }
            return true;
        case Type::kObject:
            if (Size(node) != other.Size(otherNode)) return false;
            for (std::uint32_t i = 0; i < Size(node); ++i) {
                // Members are compared in order, so {"a":1,"b":2} and {"b":2,"a":1} are not equal.
                if (KeyAt(node, i) != other.KeyAt(otherNode, i)) return false;
                if (!Equal(ValueAt(node, i), other, other.ValueAt(otherNode, i))) return false;
            }
            return true;
    }
    return false;
}

}  // namespace run_record::json
