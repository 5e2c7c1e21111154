// Fuzz target: the design file, read from the input as a saved file.
//
// Invariants:
// - ParseDesign lets nothing but DesignFileError escape, whose what() is one
//   non-empty line (no control bytes);
// - a design that was read saves (SaveDesign) to a text that reads again to
//   the same design and saves to the same text again;
// - that text cut short anywhere before its last line, or with its format
//   name or version changed, is refused.

#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/fuzz_check.h"
#include "run_record/design_file.h"

namespace {

bool IsOneLine(const std::string& text) {
    if (text.empty()) return false;
    for (unsigned char c : text) {
        if (c < 0x20 || c == 0x7F) return false;
    }
    return true;
}

// Refused, with a one-line reason.
bool Refused(std::string_view text) {
    try {
        run_record::ParseDesign(text);
        return false;
    } catch (const run_record::DesignFileError& error) {
        FUZZ_REQUIRE(IsOneLine(error.what()), "refusal not one line: " + fuzz::Quoted(error.what()));
        return true;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    core::Design design;
    try {
        design = run_record::ParseDesign(text);
    } catch (const run_record::DesignFileError& error) {
        FUZZ_REQUIRE(IsOneLine(error.what()), "refusal not one line: " + fuzz::Quoted(error.what()));
        return 0;
    }
    const std::string saved = run_record::SaveDesign(design);
    std::string again;
    try {
        again = run_record::SaveDesign(run_record::ParseDesign(saved));
    } catch (const run_record::DesignFileError& error) {
        fuzz::Fail("a saved design is refused: " + std::string(error.what()) + " in " + fuzz::Quoted(saved, 400));
    }
    FUZZ_REQUIRE(again == saved, "a saved design reads back as another: " + fuzz::Quoted(saved, 400));
    // The last line is "}\n": every cut before it leaves the object open.
    const std::size_t cut = size == 0 ? 0 : data[0] % (saved.size() - 2);
    FUZZ_REQUIRE(Refused(std::string_view(saved).substr(0, cut)), "a cut design is read: " + std::to_string(cut));
    for (const auto& [from, to] :
         {std::pair<std::string, std::string>{"\"subject-grouping-design\"", "\"subject-grouping-desigm\""},
          {"\"version\": 1", "\"version\": 2"}}) {
        std::string changed = saved;
        changed.replace(changed.find(from), from.size(), to);
        FUZZ_REQUIRE(Refused(changed), "a design of another format or version is read");
    }
    return 0;
}
