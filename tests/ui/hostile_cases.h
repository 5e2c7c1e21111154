#pragma once

// Hostile input through the real window, as a table of cases shared by the
// headless test (which asserts each case) and the stress program (which times
// them). Every case starts from a freshly shown window with its added
// features, enters its inputs the way a user does (typed key by key, pasted
// with Ctrl+V from the system clipboard, a roster file opened), may press the
// grouping button, and ends with the result, a message or the error box. Then
// every box and roster cell must hold exactly what was typed, pasted or
// opened, and a small ordinary run must still succeed.

#include <QElapsedTimer>
#include <QTimer>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class TForm1;

namespace hostile {

enum class Field { Total, GroupCount, Tolerance, Id, Weight, RosterBlock, RosterFile };
enum class Entry { Typed, Pasted };

struct Cell {
    std::int32_t col;
    std::int32_t row;
    bool operator<(const Cell& other) const { return std::pair(row, col) < std::pair(other.row, other.col); }
};

// One thing the user does. Texts in the boxes and cells replace what they
// held. A block is pasted at the roster's current cell (row `row`, column 0),
// a file's bytes are opened as the roster.
struct Input {
    Field field = Field::Total;
    Entry entry = Entry::Typed;
    std::string text;
    std::int32_t row = 1;  // roster row of an ID, a weight or a block
    // For a block or a file that is taken: the cells it leaves and the total
    // box's new text (empty: unchanged).
    std::vector<std::pair<Cell, std::string>> lands;
    std::string totalAfter;
};

enum class Ending { Result, Message, ErrorBox };
const char* EndingName(Ending ending);

struct SeenBox {
    std::string text;
    bool error;
};

struct Case {
    std::string name;
    std::vector<Input> inputs;
    bool pressGrouping = true;
    std::vector<std::string> boxes;  // every box the case shows, in order
    // How the last action ends: the grouping run when the case presses the
    // button, otherwise the last input.
    Ending ending = Ending::Result;
    // Further checks on the window; returns what is wrong, empty when nothing.
    std::function<std::string(TForm1&)> check;
};

// The whole table: boxes, roster cells, numbers at the edges, characters
// outside ASCII, blocks and files. Built once.
const std::vector<Case>& Cases();

// Ten megabytes pasted into each box and into a roster cell: refused like a
// megabyte, but too costly to build for every test process. For the stress
// program.
std::vector<Case> HeavyCases();

// Whether a box's text is what the case expects; an expected text that begins
// with "…" only has to occur in it (file messages name a temporary path).
bool BoxMatches(const std::string& seen, const std::string& expected);

// Whether an expected text is one of the run-time errors of the error box.
bool IsErrorBoxText(const std::string& expected);

// What a case left behind.
struct Outcome {
    std::vector<SeenBox> boxes;
    Ending ending = Ending::Result;
    std::vector<std::string> mismatches;  // texts that differ from what was entered
    std::string checkFailure;             // from Case::check
    std::string afterwards;               // what went wrong in the small run afterwards
    std::vector<std::string> stuck;       // actions whose effect never came (focus, box)
    double longestHoldMs = 0;             // the longest time one action held the window
};

// Runs one case on the shown window Form1 (its features attached).
Outcome Run(const Case& c);

// Measures the longest stretch in which the window handled no event: a 1 ms
// timer notes each turn of the event loop (also inside message boxes), and
// each user action counts from its start to its end.
class HoldClock : public QObject {
public:
    HoldClock();
    void Hold(const std::function<void()>& action);
    double LongestMs() const { return static_cast<double>(longest_) / 1e6; }

private:
    void Beat();
    QTimer timer_;
    QElapsedTimer clock_;
    qint64 last_ = 0;
    qint64 longest_ = 0;
    bool holding_ = false;
};

}  // namespace hostile
