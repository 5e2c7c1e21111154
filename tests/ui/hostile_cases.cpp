/*
 * Drives the live main form with oversized, malformed and out-of-range input and records how it
 * copes. Small builders assemble a table of cases, each a list of inputs with the boxes and the
 * ending it should bring. Run plays one case through a Runner, which enters the inputs with mouse,
 * keyboard, clipboard or file and keeps a Model of what the form should then hold. The form is
 * compared with that Model while it still shows the case, and a small ordinary run follows on the
 * same form. Form1 has to exist and be visible beforehand.
 */
#include "hostile_cases.h"

#include <QApplication>
#include <QFile>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <set>

#include "box_watcher.h"
#include "core/grouping_run.h"
#include "core/run_error.h"
#include "limits/limits.h"
#include "text_input.h"
#include "ui/Unit1.h"
#include "ui/platform/edit_length_guard.h"
#include "ui/platform/text_conversion.h"
#include "ui/roster/file_commands.h"
#include "ui/roster/roster_commands.h"
#include "ui/roster/roster_paste.h"

namespace hostile {

namespace {

using ui_testing::PasteText;
using ui_testing::Q;
using ui_testing::Repeat;
using ui_testing::TypeText;

// Both end in a full stop because the error box is expected to show one; IsErrorBoxText likewise
// adds it to the core texts before comparing.
constexpr const char* kOverflow = "Floating point overflow.";
constexpr const char* kRangeCheck = "Range check error.";
// An expected box text that begins with this only has to contain the rest
// (file messages name a temporary path).
constexpr std::string_view kContains = "…";
// Carries the kContains mark inside the literal, so it goes into the table as it is, whereas the
// shared message constants get the mark put in front where they are used.
constexpr const char* kRosterUnchanged = "…名单未改动";

const std::size_t kMegabyte = 1 << 20;

// ----- the table -----

Input BoxText(Field field, std::string text, Entry entry = Entry::Typed) {
    // The row, the landing cells and the later total keep the defaults of Input; the other
    // builders fill in what their kind of input needs.
    Input input;
    input.field = field;
    input.entry = entry;
    input.text = std::move(text);
    return input;
}

// Rows count from 1, as row 0 of the roster is the heading. The field picks the column: IDs in 0,
// weights in 1.
Input CellText(Field field, std::int32_t row, std::string text, Entry entry = Entry::Typed) {
    Input input = BoxText(field, std::move(text), entry);
    input.row = row;
    return input;
}

// Four subjects of equal weight in two groups: every attempt passes.
std::vector<Input> FourSubjects(const std::vector<std::string>& ids = {"1", "2", "3", "4"},
                                const std::vector<std::string>& weights = {"10", "10", "10", "10"},
                                Entry idEntry = Entry::Typed) {
    // The total comes first because leaving its box sizes the roster, and the rows clicked
    // afterwards must exist. It is also relied on as element 0 by the case with the longest texts.
    // The tolerance is not entered, so the form's starting value applies. Both lists need at least
    // four entries.
    std::vector<Input> inputs{BoxText(Field::Total, "4"), BoxText(Field::GroupCount, "2")};
    for (std::int32_t i = 0; i < 4; ++i) {
        inputs.push_back(CellText(Field::Id, i + 1, ids[static_cast<std::size_t>(i)], idEntry));
        inputs.push_back(CellText(Field::Weight, i + 1, weights[static_cast<std::size_t>(i)]));
    }
    return inputs;
}

// The added inputs go to the end on purpose: for a case that does not press the button, Run judges
// the ending by the last input alone.
std::vector<Input> Then(std::vector<Input> inputs, std::vector<Input> more) {
    inputs.insert(inputs.end(), more.begin(), more.end());
    return inputs;
}

// n lines "S<i><separator>10"; the cells they leave from row 1 on.
std::string SubjectLines(std::size_t n, char separator, std::vector<std::pair<Cell, std::string>>* lands) {
    std::string text;
    // Twelve bytes a line are enough for the largest n used here: "S100000", a separator, "10" and
    // a line break come to 11.
    text.reserve(n * 12);
    for (std::size_t i = 1; i <= n; ++i) {
        std::string id = "S";
        id += std::to_string(i);
        text += id;
        text += separator;
        text += "10\n";
        // Cases that expect a refusal pass null, which leaves their list of landing cells empty;
        // Land takes an empty list to mean that the roster stays as it was.
        if (lands != nullptr) {
            lands->push_back({{0, static_cast<std::int32_t>(i)}, id});
            lands->push_back({{1, static_cast<std::int32_t>(i)}, "10"});
        }
    }
    return text;
}

// The block goes in through the editor of the ID column in the given row, so its first value
// belongs to column 0.
Input Block(std::string text, std::int32_t row = 1) {
    Input input;
    input.field = Field::RosterBlock;
    input.entry = Entry::Pasted;
    input.text = std::move(text);
    input.row = row;
    return input;
}

// These bytes are written to disk as they stand, with no text conversion, which lets a case hold
// broken encodings. The entry kind is left alone, since Enter does not look at it for files.
Input File(std::string bytes) {
    Input input;
    input.field = Field::RosterFile;
    input.text = std::move(bytes);
    return input;
}

// The sequence starts with a zero byte, so users have to go by the string's length and not by a
// terminator. Four repetitions give 1024 bytes.
std::string AllByteValues(std::size_t repetitions) {
    std::string bytes;
    for (std::size_t r = 0; r < repetitions; ++r) {
        for (int b = 0; b < 256; ++b) bytes += static_cast<char>(b);
    }
    return bytes;
}

// The result grid's member IDs and weights, group by group.
std::vector<std::pair<std::string, std::string>> Members(TForm1& form, std::int32_t groups) {
    std::vector<std::pair<std::string, std::string>> members;
    for (std::int32_t g = 0; g < groups; ++g) {
        for (std::int32_t c = 1; c < form.StringGrid2->ColCount(); ++c) {
            // Group g keeps its IDs in row 3g + 1 and its weights in row 3g + 2. Empty cells are
            // skipped because the grid can be far wider than the groups, as when a huge total caps
            // the columns at kMaxCount.
            const std::string id = form.StringGrid2->Cells(c, 3 * g + 1);
            if (!id.empty()) members.emplace_back(id, form.StringGrid2->Cells(c, 3 * g + 2));
        }
    }
    return members;
}

// Every ID placed exactly once, byte for byte.
std::function<std::string(TForm1&)> PlacesEachOnce(std::vector<std::string> ids) {
    // Multisets make a lost ID and a doubled one both count: 1, 1, 3, 4 differs from 1, 2, 3, 4
    // although the sizes agree. The IDs are captured by value because the check outlives the call
    // that builds it. An empty string means that the check passed.
    return [ids](TForm1& form) -> std::string {
        std::multiset<std::string> placed;
        for (const auto& member : Members(form, 2)) placed.insert(member.first);
        if (placed != std::multiset<std::string>(ids.begin(), ids.end()))
            return "the result grid does not hold each ID once";
        return {};
    };
}

// A run that stops at a bad subject makes its roster row current; the number includes the heading
// as row 0, so it equals the subject's number.
std::function<std::string(TForm1&)> CurrentRosterRow(std::int32_t row) {
    return [row](TForm1& form) -> std::string {
        if (form.StringGrid1->Row() != row)
            return "roster row " + std::to_string(form.StringGrid1->Row()) + " is current";
        return {};
    };
}

}  // namespace

const char* EndingName(Ending ending) {
    switch (ending) {
        case Ending::Result: return "result";
        case Ending::Message: return "message";
        case Ending::ErrorBox: return "error box";
    }
    // Reached only by a value outside the three enumerators. The switch has no default, which lets
    // a compiler warn when an enumerator is added without a name.
    return "?";
}

const std::vector<Case>& Cases() {
    // Built on the first call and kept for the life of the program, so the megabyte strings are
    // made once and callers may hold references to the cases.
    static const std::vector<Case> table = [] {
        std::vector<Case> cases;
        // The division rounds down and the added repetition goes past the mark: 104858 times ten
        // digits are 1048580 bytes. The ID repeats six bytes 174763 times, which is 1048578 bytes
        // but only 349526 characters.
        const std::string megabyteDigits = Repeat("1234567890", kMegabyte / 10 + 1);
        const std::string megabyteId = Repeat("大鼠", kMegabyte / 6 + 1);

        // A megabyte pasted into each box and each column: refused whole.
        const std::pair<const char*, Field> boxes[] = {
            {"MegabyteInTotalBox", Field::Total},
            {"MegabyteInGroupCountBox", Field::GroupCount},
            {"MegabyteInToleranceBox", Field::Tolerance},
        };
        // The button is not pressed, so the paste itself has to end in the message. The Model
        // keeps the text FourSubjects entered, and a box holding even part of the paste would show
        // up as a mismatch.
        for (const auto& [name, field] : boxes) {
            cases.push_back({name,
                             Then(FourSubjects(), {BoxText(field, megabyteDigits, Entry::Pasted)}),
                             false,
                             {limits::kMsgTextTooLong},
                             Ending::Message,
                             {}});
        }
        cases.push_back({"MegabyteInIdCell",
                         Then(FourSubjects(), {CellText(Field::Id, 2, megabyteId, Entry::Pasted)}),
                         false,
                         {limits::kMsgTextTooLong},
                         Ending::Message,
                         {}});
        cases.push_back({"MegabyteInWeightCell",
                         Then(FourSubjects(), {CellText(Field::Weight, 3, megabyteDigits, Entry::Pasted)}),
                         false,
                         {limits::kMsgTextTooLong},
                         Ending::Message,
                         {}});
        // The longest texts an editor takes go through a whole run. (Zeros after
        // the point would overflow the reader's accumulator: more than about 4932
        // digits of mantissa.)
        {
            // The limit counts characters, not bytes: each of these takes three bytes in UTF-8 and
            // the text still fits.
            const std::string longId = Repeat("甲", static_cast<std::size_t>(kMaxEditCharacters));
            std::vector<Input> inputs = FourSubjects({longId, "2", "3", "4"}, {"10", "10", "10", "10"}, Entry::Pasted);
            // Takes the place of the plain total instead of following it. The zeros and the 4 come
            // to exactly kMaxEditCharacters and still read as 4; the tolerance below makes room
            // for the four characters of 0.05 in the same way.
            inputs[0] = BoxText(Field::Total, Repeat("0", static_cast<std::size_t>(kMaxEditCharacters) - 1) + "4",
                                Entry::Pasted);
            inputs.push_back(BoxText(Field::Tolerance,
                                     Repeat("0", static_cast<std::size_t>(kMaxEditCharacters) - 4) + "0.05",
                                     Entry::Pasted));
            cases.push_back({"LongestTextsGoThroughARun",
                             inputs,
                             true,
                             {},
                             Ending::Result,
                             PlacesEachOnce({longId, "2", "3", "4"})});
        }

        // Totals.
        cases.push_back({"Total2147483647",
                         Then(FourSubjects(), {BoxText(Field::Total, "2147483647")}),
                         true,
                         {limits::kMsgTotalTooLarge, core::kMsgTotalNotMultiple},
                         Ending::Message,
                         {}});
        // Unlike 2147483647 this total is even, so it gets past the check for a multiple of two
        // groups. The roster keeps its heading and four rows, while the result grid stops at
        // kMaxCount columns.
        cases.push_back({"Total100000000",
                         Then(FourSubjects(), {BoxText(Field::Total, "100000000")}),
                         true,
                         {limits::kMsgTotalTooLarge},
                         Ending::Result,
                         [](TForm1& form) -> std::string {
                             if (form.StringGrid1->RowCount() != 5) return "the roster was resized";
                             if (form.StringGrid2->ColCount() != TStringGrid::kMaxCount)
                                 return "result columns not capped";
                             return PlacesEachOnce({"1", "2", "3", "4"})(form);
                         }});
        // This total is accepted on leaving the box, so the roster grows to 10000 rows and a
        // heading. Rows 1 to 4 are filled, which makes row 5 the first without an ID and the one
        // the run stops at.
        cases.push_back({"Total10000",
                         Then(FourSubjects(), {BoxText(Field::Total, "10000")}),
                         true,
                         {core::kMsgEmptyId},
                         Ending::Message,
                         [](TForm1& form) -> std::string {
                             if (form.StringGrid1->RowCount() != 10001) return "the roster was not sized";
                             return CurrentRosterRow(5)(form);
                         }});
        // No message is expected on leaving the box, only the one from the run, and the roster
        // keeps its five rows.
        cases.push_back({"TotalMinus1",
                         Then(FourSubjects(), {BoxText(Field::Total, "-1")}),
                         true,
                         {core::kMsgTotalNotMultiple},
                         Ending::Message,
                         [](TForm1& form) -> std::string {
                             return form.StringGrid1->RowCount() == 5 ? "" : "the roster was resized";
                         }});

        // Group counts.
        cases.push_back({"Groups2147483647",
                         Then(FourSubjects(), {BoxText(Field::GroupCount, "2147483647")}),
                         true,
                         {limits::kMsgGroupCountTooLarge, kRangeCheck},
                         Ending::ErrorBox,
                         {}});
        cases.push_back({"Groups268435456",
                         Then(FourSubjects(), {BoxText(Field::GroupCount, "268435456")}),
                         true,
                         {limits::kMsgGroupCountTooLarge, kRangeCheck},
                         Ending::ErrorBox,
                         {}});
        // Smaller than 268435456, which already ends in the range check, so this one gets as far
        // as comparing the numbers: 4 is not a multiple of 100000000. That makes the ending a
        // message and not an error box.
        cases.push_back({"Groups100000000",
                         Then(FourSubjects(), {BoxText(Field::GroupCount, "100000000")}),
                         true,
                         {limits::kMsgGroupCountTooLarge, core::kMsgTotalNotMultiple},
                         Ending::Message,
                         {}});
        // The list holds the run's error alone, so leaving the box with this count brings no
        // warning, unlike the large positive counts.
        cases.push_back({"GroupsMinus2147483648",
                         Then(FourSubjects(), {BoxText(Field::GroupCount, "-2147483648")}),
                         true,
                         {kRangeCheck},
                         Ending::ErrorBox,
                         [](TForm1& form) -> std::string {
                             return form.StringGrid2->RowCount() == 1 ? "" : "the result grid is not one row";
                         }});

        // Tolerances: beyond a double's range, or a mantissa beyond the reader's
        // accumulator, an overflow when the box is left and again when the run
        // reads it; a scale of 5120 or more reads as +infinity, which the box
        // warns about and every attempt passes; a scale of -5120 or less as zero,
        // which equal sums pass.
        const std::pair<const char*, std::string> overflowing[] = {
            {"Tolerance1e400", "1e400"},
            {"ToleranceMinus1e400", "-1e400"},
            {"Tolerance10000Digits", Repeat("9", 10000)},
        };
        for (const auto& [name, text] : overflowing) {
            // Texts of more than 100 bytes are pasted: 10000 digits then arrive in one step and
            // not as 10000 key strokes. The same rule serves the vanishing tolerances.
            cases.push_back({name,
                             Then(FourSubjects(),
                                  {BoxText(Field::Tolerance, text, text.size() > 100 ? Entry::Pasted : Entry::Typed)}),
                             true,
                             {kOverflow, kOverflow},
                             Ending::ErrorBox,
                             {}});
        }
        const std::pair<const char*, std::string> infinite[] = {
            {"Tolerance1e5120", "1e5120"},
            {"ToleranceExponentOfTwentyDigits", "1e99999999999999999999"},
        };
        for (const auto& [name, text] : infinite) {
            // The warning comes when the box is left, before the button is pressed. Run counts it
            // as earlier than the last action, so the ending is still a result.
            cases.push_back({name,
                             Then(FourSubjects(), {BoxText(Field::Tolerance, text)}),
                             true,
                             {"误差不能＞1!"},
                             Ending::Result,
                             PlacesEachOnce({"1", "2", "3", "4"})});
        }
        const std::pair<const char*, std::string> vanishing[] = {
            {"Tolerance1eMinus5120", "1e-5120"},
            {"Tolerance10000DigitFraction", "0." + Repeat("0", 9997) + "5"},
            {"ToleranceNegativeExponentOfTwentyDigits", "1e-99999999999999999999"},
        };
        // The long fraction has 2 + 9997 + 1 = 10000 characters. With equal weights both groups
        // sum to 20, so a tolerance of zero is enough and no box is expected.
        for (const auto& [name, text] : vanishing) {
            cases.push_back({name,
                             Then(FourSubjects(),
                                  {BoxText(Field::Tolerance, text, text.size() > 100 ? Entry::Pasted : Entry::Typed)}),
                             true,
                             {},
                             Ending::Result,
                             PlacesEachOnce({"1", "2", "3", "4"})});
        }

        // IDs outside ASCII, blanks and duplicates.
        const std::vector<std::string> emoji = {"👍", "😀", "🐀", "🧪"};
        // These characters lie beyond U+FFFF: two UTF-16 units each in a QString and four bytes in
        // UTF-8. A pair split on the way to the grid would fail the byte comparison.
        cases.push_back({"EmojiIdsTyped", FourSubjects(emoji), true, {}, Ending::Result, PlacesEachOnce(emoji)});
        // Several code points joined by U+200D, some with variation selectors. They have to come
        // back whole, with no joiner dropped or normalised away.
        const std::vector<std::string> joined = {"👨‍👩‍👧", "👩‍🔬", "🏳️‍🌈",
                                                 "👁️‍🗨️"};
        cases.push_back({"ZwjIdsPasted",
                         FourSubjects(joined, {"10", "10", "10", "10"}, Entry::Pasted),
                         true,
                         {},
                         Ending::Result,
                         PlacesEachOnce(joined)});
        // Nothing of these is visible, yet they count as IDs and stay distinct from one another.
        // The spaces in the next case, by contrast, count as an empty ID.
        const std::vector<std::string> invisible = {"\u200B", "\u200C", "\u200D", "\uFEFF"};
        cases.push_back(
            {"ZeroWidthIdsTyped", FourSubjects(invisible), true, {}, Ending::Result, PlacesEachOnce(invisible)});
        cases.push_back({"BlanksOnlyIdTyped",
                         Then(FourSubjects(), {CellText(Field::Id, 3, "   ")}),
                         true,
                         {core::kMsgEmptyId},
                         Ending::Message,
                         CurrentRosterRow(3)});
        // The cell keeps its two spaces and the Model expects them there; it is the run that
        // treats them as an empty weight.
        cases.push_back({"BlanksOnlyWeightPasted",
                         Then(FourSubjects(), {CellText(Field::Weight, 2, "  ", Entry::Pasted)}),
                         true,
                         {core::kMsgEmptyWeight},
                         Ending::Message,
                         CurrentRosterRow(2)});
        cases.push_back({"DuplicateIds",
                         FourSubjects({"A", "A", "B", "B"}, {"30", "40", "50", "60"}),
                         true,
                         {},
                         Ending::Result,
                         [](TForm1& form) -> std::string {
                             // Every pick of an ID shows the weight of its first row.
                             for (const auto& [id, weight] : Members(form, 2)) {
                                 // The weights shown can only be 30 for A and 50 for B; 40 or 60
                                 // would mean that a later row was looked up.
                                 if (weight != (id == "A" ? "30" : "50")) return id + " placed with weight " + weight;
                             }
                             // The loop finds nothing wrong with an empty grid, so the number of
                             // members has to be checked as well.
                             return Members(form, 2).size() == 4 ? "" : "not four members";
                         }});

        // Blocks pasted into the roster and rosters opened from files.
        cases.push_back({"PastedBlockOf100000Lines",
                         Then(FourSubjects(), {Block(SubjectLines(100000, '\t', nullptr))}),
                         false,
                         {kMsgPasteBeyondLimit},
                         Ending::Message,
                         {}});
        cases.push_back({"OpenedFileOf100000Lines",
                         Then(FourSubjects(), {File(SubjectLines(100000, ',', nullptr))}),
                         false,
                         {kRosterUnchanged},
                         Ending::Message,
                         {}});
        {
            Input block = Block({});
            // The block is declared before its text is made because SubjectLines also fills its
            // landing cells, two for each line.
            block.text = SubjectLines(static_cast<std::size_t>(limits::kMaxSubjects), '\t', &block.lands);
            // Nobody types this total: the paste has to put it into the total box, replacing the 4
            // entered before. The group count of 2 stays, which is why the check reads two groups.
            block.totalAfter = "10000";
            cases.push_back({"PastedBlockOf10000Lines",
                             Then(FourSubjects(), {block}),
                             true,
                             {},
                             Ending::Result,
                             [](TForm1& form) -> std::string {
                                 return Members(form, 2).size() == 10000 ? "" : "not all subjects placed";
                             }});
            Input file = File({});
            file.text = SubjectLines(static_cast<std::size_t>(limits::kMaxSubjects), ',', &file.lands);
            file.totalAfter = "10000";
            cases.push_back({"OpenedFileOf10000Lines",
                             Then(FourSubjects(), {file}),
                             true,
                             {},
                             Ending::Result,
                             [](TForm1& form) -> std::string {
                                 return Members(form, 2).size() == 10000 ? "" : "not all subjects placed";
                             }});
        }
        // Latin-1 maps each byte to the code point of the same number, so the clipboard text has
        // all 256 values. The length is passed explicitly because the first byte is zero.
        cases.push_back(
            {"PastedBinaryBlock",
             Then(FourSubjects(), {Block(TextFromQString(QString::fromLatin1(AllByteValues(4).data(), 1024)))}),
             false,
             {std::string(kContains) + kMsgPasteFailedPrefix},
             Ending::Message,
             {}});
        cases.push_back({"OpenedBinaryFile",
                         Then(FourSubjects(), {File(AllByteValues(64))}),
                         false,
                         {kRosterUnchanged},
                         Ending::Message,
                         {}});
        {
            // Bytes 1 to 255 but the line and field breaks, as one value: the cell takes it.
            std::string bytes;
            // Starts at 1 to leave out the zero byte. Without the tab and the two line breaks 252
            // characters remain, few enough to be one ID that a run then places.
            for (int b = 1; b < 256; ++b) {
                if (b != '\t' && b != '\n' && b != '\r') bytes += static_cast<char>(b);
            }
            const std::string text =
                TextFromQString(QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size())));
            cases.push_back({"BinaryValuePastedIntoACell",
                             Then(FourSubjects(), {CellText(Field::Id, 4, text, Entry::Pasted)}),
                             true,
                             {},
                             Ending::Result,
                             PlacesEachOnce({"1", "2", "3", text})});
        }
        // The quote before the 10 is never closed. Even so the first line must not land by itself:
        // the roster is expected unchanged.
        cases.push_back({"PastedBlockWithAnUnbalancedQuote",
                         Then(FourSubjects(), {Block("X1,\"10\nX2,20\nX3,30\n")}),
                         false,
                         {std::string(kContains) + kMsgPasteFailedPrefix},
                         Ending::Message,
                         {}});
        cases.push_back({"OpenedFileWithAnUnbalancedQuote",
                         Then(FourSubjects(), {File("编号,体重\nX1,\"10\nX2,20\n")}),
                         false,
                         {kRosterUnchanged},
                         Ending::Message,
                         {}});
        // UTF-8 that GB18030 would decode whole, into 澶ч紶1 and the like.
        cases.push_back(
            {"OpenedUtf8FileWithAStrayByte",
             Then(FourSubjects(), {File("编号,体重\r\n大鼠1,20\r\n大鼠2,21\r\n\x81小鼠B,22\r\n")}),
             false,
             {std::string(kContains) + "第4行第1个字节：UTF-8编码有误（文件可能已损坏或不完整），名单未改动"},
             Ending::Message,
             {}});
        cases.push_back(
            {"OpenedUtf8FileCutInItsLastCharacter",
             Then(FourSubjects(), {File("编号,体重\r\n大鼠1,250\r\n大\xE9")}),
             false,
             {std::string(kContains) + "第3行第4个字节：UTF-8编码有误（文件可能已损坏或不完整），名单未改动"},
             Ending::Message,
             {}});
        // M is byte 1 of the second line and the Latin-1 letter byte 2. Its hex escape ends there
        // because the l that follows is not a hex digit.
        cases.push_back(
            {"OpenedLatin1File",
             Then(FourSubjects(), {File("ID,weight\r\nM\xFCller,20\r\n")}),
             false,
             {std::string(kContains) + "第2行第2个字节：无法识别文字编码（既不是UTF-8也不是GB18030），名单未改动"},
             Ending::Message,
             {}});
        return cases;
    }();
    return table;
}

// Made anew on each call, unlike the table above, so ten-megabyte strings do not stay in memory
// for the rest of the program. The digits come to 10485770 bytes, just past the mark.
std::vector<Case> HeavyCases() {
    std::vector<Case> cases;
    const std::string tenMegabytes = Repeat("1234567890", 10 * kMegabyte / 10 + 1);
    const std::pair<const char*, Field> targets[] = {
        {"TenMegabytesInTotalBox", Field::Total},
        {"TenMegabytesInGroupCountBox", Field::GroupCount},
        {"TenMegabytesInToleranceBox", Field::Tolerance},
    };
    for (const auto& [name, field] : targets) {
        cases.push_back({name,
                         Then(FourSubjects(), {BoxText(field, tenMegabytes, Entry::Pasted)}),
                         false,
                         {limits::kMsgTextTooLong},
                         Ending::Message,
                         {}});
    }
    cases.push_back({"TenMegabytesInIdCell",
                     Then(FourSubjects(), {CellText(Field::Id, 1, tenMegabytes, Entry::Pasted)}),
                     false,
                     {limits::kMsgTextTooLong},
                     Ending::Message,
                     {}});
    return cases;
}

// ----- the runner -----

HoldClock::HoldClock() {
    // The timer can fire only while the event loop runs, so the distance between two beats tells
    // how long the loop was kept from running. One millisecond is therefore about the finest hold
    // that can be seen.
    clock_.start();
    timer_.setTimerType(Qt::PreciseTimer);
    timer_.setInterval(1);
    connect(&timer_, &QTimer::timeout, this, [this] { Beat(); });
    timer_.start();
}

void HoldClock::Beat() {
    const qint64 now = clock_.nsecsElapsed();
    // Gaps outside Hold are not counted, but last_ moves on regardless. With beats at 1, 2 and 302
    // ms during a hold the longest is 300 ms.
    if (holding_) longest_ = std::max(longest_, now - last_);
    last_ = now;
}

void HoldClock::Hold(const std::function<void()>& action) {
    holding_ = true;
    // Starting from now keeps the idle time before the action out of the first gap.
    last_ = clock_.nsecsElapsed();
    action();
    // Closes the last gap. An action that blocks without returning to the event loop gets no beat
    // from the timer, and this call is what measures it. Holds are not meant to be nested, since
    // an inner one would end the outer's measurement.
    Beat();
    holding_ = false;
}

namespace {

// What the boxes and the roster's cells should hold.
struct Model {
    std::string total;
    std::string groupCount;
    // The cases may leave the tolerance out, so this has to equal the value a fresh form shows.
    std::string tolerance = "0.05";
    // Holds just the cells with text, starting with the two headings. An absent cell stands for an
    // empty one, which is why Set erases on empty text and Compare expects an empty string where
    // it finds no entry.
    std::map<Cell, std::string> cells{{{0, 0}, "编号"}, {{1, 0}, "体重"}};

    std::string& Box(Field field) {
        // Any field other than the two named ends up at the tolerance, so callers pass box fields
        // only. BoxOf follows the same rule for the edits.
        return field == Field::Total ? total : field == Field::GroupCount ? groupCount : tolerance;
    }
    void Set(Cell cell, const std::string& text) {
        if (text.empty()) {
            cells.erase(cell);
        } else {
            cells[cell] = text;
        }
    }
};

TEdit* BoxOf(Field field) {
    return field == Field::Total ? Form1->Edit1 : field == Field::GroupCount ? Form1->Edit2 : Form1->Edit3;
}

QLineEdit* ClickRosterCell(std::int32_t col, std::int32_t row, std::vector<std::string>& stuck) {
    TStringGrid* roster = Form1->StringGrid1;
    // The model leaves out the heading, so grid row 1 is index row 0. Scrolling comes before the
    // click because the position is taken from the visible area, and a row further down would lie
    // outside it.
    const QModelIndex index = roster->model()->index(row - roster->FixedRows(), col);
    roster->scrollTo(index);
    QTest::mouseClick(roster->viewport(), Qt::LeftButton, {}, roster->visualRect(index).center());
    QLineEdit* editor = roster->CellEditor();
    // A missing focus is noted and not fatal, so the case runs on and reports it together with its
    // other findings.
    if (!QTest::qWaitFor([editor] { return editor != nullptr && editor->hasFocus(); }, 2000)) {
        stuck.push_back("no focus in the editor of cell (" + std::to_string(col) + ", " + std::to_string(row) + ")");
    }
    return editor;
}

// The target must already have the focus with its old text selected, so that the new text replaces
// it and is not added to it.
void Give(QWidget* target, const Input& input) {
    if (input.entry == Entry::Typed) {
        TypeText(target, Q(input.text));
    } else {
        PasteText(target, Q(input.text));
    }
}

// Plays the user's part and books in the Model what each input should leave behind. Clock, watcher
// and list are held by reference and have to outlive it.
class Runner {
public:
    Runner(HoldClock& clock, ui_testing::BoxWatcher& watcher, std::vector<std::string>& stuck)
        : clock_(clock), watcher_(watcher), stuck_(stuck) {}

    void Enter(const Input& input, Model& model) {
        WaitUntilActive();
        // Counted before the input goes in, so that WaitForBox can tell a new message from those
        // of earlier inputs.
        const std::size_t boxesBefore = watcher_.Boxes().size();
        switch (input.field) {
            case Field::Total:
            case Field::GroupCount:
            case Field::Tolerance: {
                TEdit* box = BoxOf(input.field);
                clock_.Hold([&] {
                    QTest::mouseClick(box, Qt::LeftButton);
                    if (!QTest::qWaitFor([box] { return box->hasFocus(); }, 2000))
                        stuck_.push_back("no focus in a box");
                    // Selecting the old text makes the input replace it, as the Model assumes when
                    // it overwrites its entry.
                    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
                });
                clock_.Hold([&] { Give(box, input); });
                // The limit decides what to expect. A text that fits becomes the Model's new
                // value; a longer one leaves the Model alone and a message box is awaited.
                if (Fits(input)) {
                    model.Box(input.field) = input.text;
                } else {
                    clock_.Hold([&] { WaitForBox(boxesBefore); });
                }
                // Tab leaves the box and so runs its exit handler, the source of warnings such as
                // the one for a total that is too large.
                clock_.Hold([&] { QTest::keyClick(box, Qt::Key_Tab); });
                break;
            }
            case Field::Id:
            case Field::Weight: {
                const std::int32_t col = input.field == Field::Id ? 0 : 1;
                QLineEdit* editor = nullptr;
                clock_.Hold([&] { editor = ClickRosterCell(col, input.row, stuck_); });
                clock_.Hold([&] { Give(editor, input); });
                if (Fits(input)) {
                    model.Set({col, input.row}, input.text);
                } else {
                    clock_.Hold([&] { WaitForBox(boxesBefore); });
                }
                break;
            }
            case Field::RosterBlock: {
                QLineEdit* editor = nullptr;
                clock_.Hold([&] { editor = ClickRosterCell(0, input.row, stuck_); });
                clock_.Hold([&] { PasteText(editor, Q(input.text)); });
                // Block and file share the bookkeeping; the flag tells that a block leaves the
                // rows it does not cover as they were.
                Land(input, model, false);
                break;
            }
            case Field::RosterFile: {
                const QString path = dir_.filePath(QStringLiteral("roster.csv"));
                QFile file(path);
                if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
                    file.write(input.text.data(), static_cast<qint64>(input.text.size()));
                    file.close();
                }
                // Opens the file by its path through the roster's commands, with no file dialog to
                // operate.
                clock_.Hold([&] { RosterCommandsOf(*Form1)->Files().OpenRoster(path.toStdString()); });
                Land(input, model, true);
                break;
            }
        }
    }

    void PressGrouping() {
        WaitUntilActive();
        // The run takes place inside the click, so a run that keeps the event loop waiting counts
        // with its full length.
        clock_.Hold([] { QTest::mouseClick(Form1->Button1, Qt::LeftButton); });
    }

private:
    // After a box the window becomes active again once the window system
    // says so; a user's next click comes after that.
    void WaitUntilActive() {
        if (!QTest::qWaitForWindowActive(Form1, 2000)) stuck_.push_back("the window did not become active again");
    }

    // Measured in characters as the editors do, and the limit itself still fits.
    static bool Fits(const Input& input) { return CharacterCount(Q(input.text)) <= kMaxEditCharacters; }

    void WaitForBox(std::size_t before) {
        // The count must exceed the earlier one, as the watcher keeps the boxes it has seen. After
        // five seconds the absence is noted and the case goes on.
        if (!QTest::qWaitFor([&] { return watcher_.Boxes().size() > before; }, 5000)) {
            stuck_.push_back("no box after a refused input");
        }
    }

    // A block or a file that was taken replaces what it covers (a file the
    // whole roster); one that was refused changes nothing.
    static void Land(const Input& input, Model& model, bool wholeRoster) {
        // An empty list marks an input that should be refused. The Model then keeps its old
        // contents, and a change in the roster turns up in Compare.
        if (input.lands.empty()) return;
        if (wholeRoster) {
            // Rows from 1 on go and the headings in row 0 stay, so old subjects below a shorter
            // file would be found as mismatches.
            std::erase_if(model.cells, [](const auto& entry) { return entry.first.row >= 1; });
        }
        for (const auto& [cell, text] : input.lands) model.Set(cell, text);
        if (!input.totalAfter.empty()) model.total = input.totalAfter;
    }

    HoldClock& clock_;
    ui_testing::BoxWatcher& watcher_;
    std::vector<std::string>& stuck_;
    QTemporaryDir dir_;
};

// Gives lengths and not the texts themselves, which can be a megabyte long and would swamp the
// test output.
std::string Describe(const char* what, const std::string& actual, const std::string& expected) {
    return std::string(what) + ": " + std::to_string(actual.size()) + " bytes where " +
           std::to_string(expected.size()) + " were entered";
}

std::vector<std::string> Compare(const Model& model) {
    std::vector<std::string> mismatches;
    const std::pair<const char*, const std::string*> boxes[] = {
        {"total box", &model.total}, {"group-count box", &model.groupCount}, {"tolerance box", &model.tolerance}};
    // In the same order as the boxes above; the loop pairs the two arrays by index.
    const TEdit* edits[] = {Form1->Edit1, Form1->Edit2, Form1->Edit3};
    for (std::size_t i = 0; i < 3; ++i) {
        const std::string text = edits[i]->Text();
        if (text != *boxes[i].second) mismatches.push_back(Describe(boxes[i].first, text, *boxes[i].second));
    }
    std::int32_t lastRow = Form1->StringGrid1->RowCount() - 1;
    // Looks as far down as the grid or the Model reaches, whichever is further. If 10000 lines
    // should have landed in a roster still five rows long, the rows beyond its end are compared
    // too. This takes the Model's last key to be in its lowest row.
    if (!model.cells.empty()) lastRow = std::max(lastRow, model.cells.rbegin()->first.row);
    for (std::int32_t row = 0; row <= lastRow; ++row) {
        for (std::int32_t col = 0; col < 2; ++col) {
            const auto found = model.cells.find({col, row});
            const std::string expected = found == model.cells.end() ? std::string() : found->second;
            const std::string actual = Form1->StringGrid1->Cells(col, row);
            if (actual != expected) {
                const std::string where = "cell (" + std::to_string(col) + ", " + std::to_string(row) + ")";
                mismatches.push_back(Describe(where.c_str(), actual, expected));
            }
        }
    }
    return mismatches;
}

// Two subjects in one group: the first attempt passes.
std::string SmallRunSucceeds(HoldClock& clock) {
    ui_testing::BoxWatcher watcher;
    std::vector<std::string> stuck;
    Runner runner(clock, watcher, stuck);
    // Enter needs a Model to write to, but this one is not compared afterwards.
    Model scratch;
    // Every value is entered afresh, the tolerance included, since the case before may have left
    // an overflowing one in its box.
    for (const Input& input :
         {BoxText(Field::Total, "2"), BoxText(Field::GroupCount, "1"), BoxText(Field::Tolerance, "0.05"),
          CellText(Field::Id, 1, "S1"), CellText(Field::Weight, 1, "10"), CellText(Field::Id, 2, "S2"),
          CellText(Field::Weight, 2, "20")}) {
        runner.Enter(input, scratch);
    }
    runner.PressGrouping();
    QApplication::processEvents();
    if (!stuck.empty()) return "the small run: " + stuck.front();
    if (!watcher.Boxes().empty()) return "the small run showed \"" + watcher.Boxes().front().text + "\"";
    // The count has to start again at 1, whatever number the case's own run had reached.
    if (Form1->StatusBar1->Panel(1)->Text() != core::ProgressText(1)) return "the small run showed no progress";
    // A set, because the order in which the two subjects are placed is random.
    const std::set<std::string> placed{Form1->StringGrid2->Cells(1, 1), Form1->StringGrid2->Cells(2, 1)};
    if (placed != std::set<std::string>{"S1", "S2"}) return "the small run placed other subjects";
    return {};
}

}  // namespace

bool IsErrorBoxText(const std::string& expected) {
    const char* errors[] = {core::kFloatOverflow, core::kFloatDivideByZero, core::kInvalidFloatOperation,
                            core::kRangeCheckError, core::kOutOfMemory};
    // The core texts have no full stop of their own; "Range check error." is compared with the
    // constant plus the added one.
    return std::any_of(std::begin(errors), std::end(errors),
                       [&](const char* error) { return expected == std::string(error) + "."; });
}

bool BoxMatches(const std::string& seen, const std::string& expected) {
    // The mark is cut off by its length in bytes and the rest may stand anywhere in the text; an
    // expectation without it has to match exactly.
    if (expected.starts_with(kContains)) return seen.find(expected.substr(kContains.size())) != std::string::npos;
    return seen == expected;
}

Outcome Run(const Case& c) {
    Outcome outcome;
    HoldClock clock;
    {
        // The block ends this watcher before the small run sets up its own, so the two do not both
        // attend to the same boxes.
        ui_testing::BoxWatcher watcher;
        Runner runner(clock, watcher, outcome.stuck);
        Model model;
        std::size_t boxesBeforeLast = 0;
        for (std::size_t i = 0; i < c.inputs.size(); ++i) {
            // The last action is the button if the case presses it and otherwise the last input.
            // Boxes counted up to here belong to earlier steps. For the total 2147483647 the
            // warning on leaving is box 1 and the run's message box 2, so 2 differs from 1 and the
            // ending is a message.
            if (!c.pressGrouping && i + 1 == c.inputs.size()) boxesBeforeLast = watcher.Boxes().size();
            runner.Enter(c.inputs[i], model);
        }
        if (c.pressGrouping) {
            boxesBeforeLast = watcher.Boxes().size();
            runner.PressGrouping();
        }
        // Lets queued work finish before the boxes are collected, inside a hold so that its time
        // counts as well.
        clock.Hold([] { QApplication::processEvents(); });
        for (const ui_testing::SeenBox& box : watcher.Boxes()) {
            outcome.boxes.push_back({box.text, box.icon == QMessageBox::Critical});
        }
        // The last action ended with the last box it showed, or with its result.
        outcome.ending = outcome.boxes.size() == boxesBeforeLast ? Ending::Result
                         : outcome.boxes.back().error            ? Ending::ErrorBox
                                                                 : Ending::Message;
        // Has to come before the small run, which overwrites the boxes and the roster.
        outcome.mismatches = Compare(model);
        if (c.check) outcome.checkFailure = c.check(*Form1);
    }
    // Read before the small run, which goes on using the same clock and would otherwise add its
    // own holds to the case's figure.
    outcome.longestHoldMs = clock.LongestMs();
    outcome.afterwards = SmallRunSucceeds(clock);
    return outcome;
}

}  // namespace hostile
