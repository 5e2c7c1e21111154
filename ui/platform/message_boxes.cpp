#include "ui/platform/message_boxes.h"

#include <QAbstractButton>
#include <QApplication>
#include <QIcon>
#include <QMessageBox>
#include <QPointer>
#include <QScreen>

#include "ui/platform/application.h"

namespace {

int boxesOpened = 0;

// Qt centres a box over its parent; these boxes belong to the whole program
// and sit in the middle of the screen.
class CentredMessageBox : public QMessageBox {
public:
    using QMessageBox::QMessageBox;

protected:
    void showEvent(QShowEvent* event) override {
        QMessageBox::showEvent(event);  // lays the box out at its final size
        QScreen* screen = this->screen() != nullptr ? this->screen() : QGuiApplication::primaryScreen();
        if (screen != nullptr) {
            QRect frame = frameGeometry();
            frame.moveCenter(screen->geometry().center());
            move(frame.topLeft());
        }
    }
};

void RunBox(QMessageBox::Icon icon, const std::string& text) {
    ++boxesOpened;
    QPointer<QWidget> focusBefore = QApplication::focusWidget();
    QPointer<QWidget> activeBefore = QApplication::activeWindow();

    CentredMessageBox box(icon, Application != nullptr ? Application->Title() : QString(),
                          QString::fromStdString(text), QMessageBox::Ok, activeBefore);
    box.setTextFormat(Qt::PlainText);
    box.setWindowModality(Qt::ApplicationModal);
    QAbstractButton* ok = box.button(QMessageBox::Ok);
    ok->setText(QStringLiteral("OK"));
    ok->setIcon(QIcon());  // a plain button, whatever the style adds
    box.setDefaultButton(QMessageBox::Ok);
    box.setEscapeButton(ok);
    box.exec();

    // The window that had the focus gets it back, on the same control.
    if (activeBefore != nullptr) activeBefore->activateWindow();
    if (focusBefore != nullptr && focusBefore->isVisible()) focusBefore->setFocus(Qt::ActiveWindowFocusReason);
}

}  // namespace

void ShowMessage(const std::string& text) { RunBox(QMessageBox::NoIcon, text); }

void ShowErrorBox(const std::string& message) { RunBox(QMessageBox::Critical, ErrorBoxText(message)); }

std::string ErrorBoxText(const std::string& message) {
    if (message.empty() || static_cast<unsigned char>(message.back()) <= '.') return message;
    return message + ".";
}

int ModalBoxesOpened() { return boxesOpened; }
