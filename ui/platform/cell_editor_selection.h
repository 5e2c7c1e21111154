#pragma once

#include <QEvent>
#include <QLineEdit>
#include <QObject>

// Keeps the selection of a grid's cell editor when its window is activated.
// A line edit without the focus drops its selection whenever its window
// becomes active; the cell editor selects its cell's text when the grid
// moves it, and that selection is what the grid shows, also when the move
// happened while a box had the window inactive. The editor is repainted as
// the activation would have repainted it.
class KeepSelectionOnActivation : public QObject {
public:
    explicit KeepSelectionOnActivation(QLineEdit* editor) : QObject(editor) { editor->installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::WindowActivate) return false;
        static_cast<QLineEdit*>(watched)->update();
        return true;
    }
};
