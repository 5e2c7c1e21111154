#pragma once

class QLineEdit;

// What a screen reader's view of a grid's cell editor tells about it: whether
// the editor still stands on the cell it was made for (grid_accessible.cpp).
class CellEditorIdentity {
public:
    virtual ~CellEditorIdentity() = default;
    virtual bool StandsOnItsCell() const = 0;
};

// Brackets the cell editor's taking the text of the cell it moved onto. A
// screen reader knows an object by its identity and hears of a focus change
// only when the focus goes to another object: the editor becomes a new
// object for the new cell (told of by the focus event that follows), and
// the swap of texts is not told as editing. Does nothing while the editor
// stays on its cell.
class CellEditorMove {
public:
    explicit CellEditorMove(QLineEdit* editor);
    ~CellEditorMove();
    CellEditorMove(const CellEditorMove&) = delete;
    CellEditorMove& operator=(const CellEditorMove&) = delete;

private:
    bool quieted_ = false;
};
