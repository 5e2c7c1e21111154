/*
 * Checks the JSON reader: which texts it accepts, where it places a fault, and how a parsed
 * document is read and compared. Building a Document parses the text and throws on a fault; the
 * grammar and depth tests turn that into a position through RefusedAt. The last test starts at
 * Root, reaches values by key or index, and compares them across documents.
 */
#include <gtest/gtest.h>

#include <string>

#include "run_record/json_document.h"

namespace {

using run_record::json::Document;
using run_record::json::Type;

// 0: accepted; otherwise the 1-based position of the refusal.
std::size_t RefusedAt(const std::string& text) {
    // Positions start at 1, which leaves 0 free to mean accepted.
    try {
        Document document(text);
        return 0;
    } catch (const run_record::json::SyntaxError& e) {
        return e.Position();
    }
}

TEST(JsonDocument, StrictGrammarWithThePositionOfTheFault) {
    struct Case { std::string text; std::size_t refusedAt; };
    // The position is that of the first byte that cannot continue the text: in "[1,]" it is the
    // bracket, byte 4. A text that stops early is refused one past its end, so "nul" gives 4. A
    // low surrogate alone and an overlong form are reported at their first byte, 3.
    const Case cases[] = {
        {R"({"a": [1, -2.5e+3, 0, true, false, null, "x"]})", 0},
        {" \t\r\n[]\n", 0},
        {"{}", 0},
        {"", 1},
        {"[1,]", 4},
        {"[1 2]", 4},
        {"{\"a\" 1}", 6},
        {"{\"a\": 1,}", 9},
        {"[01]", 3},          // no leading zeros
        {"[1.]", 4},
        {"[.5]", 2},
        {"[-]", 3},
        {"[1e]", 4},
        {"[+1]", 2},
        {"[tru]", 5},
        {"[\"a]", 5},         // ends inside the string
        {"[\"a\tb\"]", 4},    // a raw control byte
        {"[\"\\x\"]", 4},
        {"[\"\\u12G4\"]", 7},
        {"[\"\\udc00\"]", 3},                 // a low surrogate alone
        {"[\"\\ud800x\"]", 9},                // a high surrogate without its low one
        {"[\"\\ud83d\\udc00\"]", 0},          // a pair
        {"[\"\xC3\"]", 4},                    // a cut sequence
        {"[\"\xC0\xAF\"]", 3},                // an overlong form
        {"[\"\xED\xA0\x80\"]", 3},            // an encoded surrogate
        {"[\"\xE9\xBC\xA0\"]", 0},            // 鼠
        {"[1] x", 5},
        {"nul", 4},
    };
    for (const Case& c : cases) EXPECT_EQ(RefusedAt(c.text), c.refusedAt) << c.text;
}

TEST(JsonDocument, NestingDeeperThanTheLimitIsRefused) {
    const int limit = run_record::json::kMaxDepth;
    EXPECT_EQ(RefusedAt(std::string(limit, '[') + std::string(limit, ']')), 0u);
    // The position is that of the opening bracket that goes one level too deep, so nesting is
    // refused on the way in, before any closing bracket is read.
    EXPECT_EQ(RefusedAt(std::string(limit + 1, '[') + std::string(limit + 1, ']')), static_cast<std::size_t>(limit + 1));
}

TEST(JsonDocument, DuplicateKeysAreNamed) {
    try {
        // The two "b" keys have another key between them, so comparing neighbours alone would miss
        // the repeat.
        Document document(R"({"b": 1, "a": 2, "b": 3})");
        ADD_FAILURE() << "accepted";
    } catch (const run_record::json::DuplicateKey& e) {
        EXPECT_EQ(e.Key(), "b");
    }
    EXPECT_NO_THROW(Document(R"({"a": {"a": 1}})"));  // the same key in another object
}

TEST(JsonDocument, ValuesKeysAndEquality) {
    const Document document(R"({"id": "a\"\\\/\b\f\n\r\t\u00e9\ud83d\udc00", "n": -0.5e2, "list": [1, [], {}]})");
    const auto root = document.Root();
    ASSERT_EQ(document.TypeOf(root), Type::kObject);
    EXPECT_EQ(document.Size(root), 3u);
    EXPECT_EQ(document.KeyAt(root, 2), "list");
    EXPECT_EQ(document.Text(*document.Find(root, "id")), "a\"\\/\b\f\n\r\t\xC3\xA9\xF0\x9F\x90\x80");
    EXPECT_EQ(document.Text(*document.Find(root, "n")), "-0.5e2");  // numbers as written
    const auto list = *document.Find(root, "list");
    EXPECT_EQ(document.TypeOf(document.Item(list, 2)), Type::kObject);
    EXPECT_FALSE(document.Find(root, "missing"));

    const Document same("{\"id\":\"a\\\"\\\\/\\b\\f\\n\\r\\t\xC3\xA9\xF0\x9F\x90\x80\",\"n\":-0.5e2,\"list\":[1,[],{}]}");
    EXPECT_TRUE(document.Equal(root, same, same.Root()));
    const Document reordered(R"({"n": -0.5e2, "id": "x", "list": [1, [], {}]})");
    EXPECT_FALSE(document.Equal(root, reordered, reordered.Root()));
    const Document otherNumber(R"({"id": "a", "n": -50, "list": [1, [], {}]})");
    // -0.5e2 and -50 are the same number, but numbers are compared as written, so they are not
    // equal.
    EXPECT_FALSE(document.Equal(*document.Find(root, "n"), otherNumber, *otherNumber.Find(otherNumber.Root(), "n")));
}

}  // namespace
