#pragma once

#include <QUndoStack>
#include <cstdint>
#include <string>
#include <vector>

class TForm1;

// One cell of the roster before and after a change.
struct CellEdit {
    std::int32_t col = 0;
    std::int32_t row = 0;
    std::string before;
    std::string after;
};

// A change of the roster that one undo takes back whole: the texts of some
// cells, and, when it grew the roster, the row count and the total box text.
struct RosterChange {
    std::vector<CellEdit> cells;
    std::int32_t rowsBefore = 0;
    std::int32_t rowsAfter = 0;
    std::string totalBefore;
    std::string totalAfter;
};

// The roster's undo history: pastes, cleared cells, opened files and the
// typing in one cell each make one step.
//
// Typing is kept by the cell editor's own undo while it stays on the cell;
// when the editor moves on, or before any other change, what was typed into
// that cell becomes one step of this history, and the editor's own undo
// starts afresh. So one undo always takes back the latest change, whether
// the editor has the focus or not.
class RosterHistory : public QObject {
public:
    // Keeps memory bounded: every step holds the texts it changed.
    static constexpr int kMaxSteps = 30;

    RosterHistory(TForm1& form, QObject* parent);

    // Carries out `change` (its row count and total box after the cells) and
    // records it as one step under `caption`.
    void Apply(const QString& caption, RosterChange change);

    // What the typing in the current cell has changed becomes a step of its own.
    void CommitTyping();

    bool CanUndo() const;
    bool CanRedo() const;
    void Undo();
    void Redo();

    QUndoStack& Stack() { return stack_; }

    // Stops following the roster's current cell, before the window goes.
    void Detach() { disconnect(cellTracking_); }

private:
    class Step;
    void Show(const RosterChange& change, bool after);
    bool TypingPending() const;

    TForm1& form_;
    QUndoStack stack_;
    // The cell typed into since the last step, and its text before the typing.
    bool typing_ = false;
    std::int32_t typedCol_ = 0;
    std::int32_t typedRow_ = 0;
    std::string textBeforeTyping_;
    bool showing_ = false;
    QMetaObject::Connection cellTracking_;
};
