#pragma once

// A strict JSON reader (RFC 8259) for the record file: one pass, every value
// kept in a few flat arrays instead of one allocation per value, so that a
// record of 10,000 subjects is read in a few milliseconds. Accepts exactly
// one value with white space around it; refuses bad UTF-8, lone surrogates,
// control bytes in strings, leading zeros, duplicate keys and nesting deeper
// than kMaxDepth.

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace run_record::json {

inline constexpr int kMaxDepth = 32;

enum class Type : std::uint8_t { kNull, kFalse, kTrue, kNumber, kString, kArray, kObject };

// Why the text is not JSON, and where: the 1-based byte position of the first
// byte that does not fit, or length + 1 when the text ends too early.
class SyntaxError : public std::runtime_error {
public:
    SyntaxError(std::size_t position, const char* what) : std::runtime_error(what), position_(position) {}
    std::size_t Position() const { return position_; }

private:
    std::size_t position_;
};

// A duplicate key: named so that the reader can say which.
class DuplicateKey : public std::runtime_error {
public:
    explicit DuplicateKey(std::string key) : std::runtime_error("duplicate key"), key_(std::move(key)) {}
    const std::string& Key() const { return key_; }

private:
    std::string key_;
};

using Node = std::uint32_t;

class Document {
public:
    // Throws SyntaxError or DuplicateKey.
    explicit Document(std::string_view text);

    Node Root() const { return 0; }
    Type TypeOf(Node node) const { return nodes_[node].type; }
    // Members of an object or items of an array.
    std::uint32_t Size(Node node) const { return nodes_[node].count; }
    Node Item(Node array, std::uint32_t index) const { return links_[nodes_[array].first + index]; }
    std::string_view KeyAt(Node object, std::uint32_t index) const;
    Node ValueAt(Node object, std::uint32_t index) const { return links_[nodes_[object].first + 2 * index + 1]; }
    std::optional<Node> Find(Node object, std::string_view key) const;
    // The decoded text of a string; the text as written of a number.
    std::string_view Text(Node node) const;
    // Same type and value; numbers as written, members in the same order.
    bool Equal(Node node, const Document& other, Node otherNode) const;

private:
    struct Entry {
        Type type = Type::kNull;
        std::uint32_t first = 0;  // links_ (array, object) or pool_ (string, number)
        std::uint32_t count = 0;  // items, members, or bytes
    };
    class Parser;

    std::vector<Entry> nodes_;
    std::vector<Node> links_;  // array: items; object: key string node, value node
    std::string pool_;         // decoded strings, numbers as written
};

}  // namespace run_record::json
