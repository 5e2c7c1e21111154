/*
 * Polls from a timer, so it still runs while a modal box holds the test inside the box's own event
 * loop. Each tick checks the active modal widget; a visible, active message box is copied into the
 * list, handed to the optional hook, then sent the chosen key, click or close call. The watcher
 * must be alive while the box is open, and the test reads the list afterwards.
 */
#pragma once

// Watches for the program's modal boxes while a test drives the window: each
// box that opens is recorded and then dismissed the way the test asked.

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <functional>
#include <string>
#include <vector>

namespace ui_testing {

enum class Dismiss { Enter, Space, Escape, ClickOk, CloseButton };

struct SeenBox {
    std::string title;
    std::string text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QRect frame;
    // Stays empty when the box has no OK button.
    std::string okText;
    int buttonCount = 0;
};

class BoxWatcher {
public:
    explicit BoxWatcher(Dismiss how = Dismiss::Enter) : how_(how) {
        timer_.setInterval(5);
        QObject::connect(&timer_, &QTimer::timeout, [this] { Poll(); });
        timer_.start();
    }

    // Runs while the box is open, before it is dismissed.
    std::function<void(QMessageBox*)> whileOpen;

    const std::vector<SeenBox>& Boxes() const { return boxes_; }
    std::vector<std::string> Texts() const {
        std::vector<std::string> texts;
        for (const SeenBox& box : boxes_) texts.push_back(box.text);
        return texts;
    }

private:
    void Poll() {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr || !box->isVisible() || box == handled_) return;
        if (!box->isActiveWindow()) return;  // wait until it has the keyboard
        // Set before the hook runs: if the hook processes events, the timer can fire again and
        // would record this box twice.
        handled_ = box;
        SeenBox seen;
        seen.title = box->windowTitle().toStdString();
        seen.text = box->text().toStdString();
        seen.icon = box->icon();
        seen.frame = box->frameGeometry();
        seen.buttonCount = static_cast<int>(box->buttons().size());
        if (QAbstractButton* ok = box->button(QMessageBox::Ok)) seen.okText = ok->text().toStdString();
        boxes_.push_back(seen);
        if (whileOpen) whileOpen(box);
        switch (how_) {
            case Dismiss::Enter: QTest::keyClick(box, Qt::Key_Return); break;
            // Space goes to whichever widget holds the keyboard, while Enter and Escape go to the
            // box itself.
            case Dismiss::Space: QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space); break;
            case Dismiss::Escape: QTest::keyClick(box, Qt::Key_Escape); break;
            case Dismiss::ClickOk: QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton); break;
            case Dismiss::CloseButton: box->close(); break;
        }
    }

    Dismiss how_;
    QTimer timer_;
    // Turns null when the box is destroyed, so a later box at the same address still counts as
    // new.
    QPointer<QMessageBox> handled_;
    std::vector<SeenBox> boxes_;
};

}  // namespace ui_testing
