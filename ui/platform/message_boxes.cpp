#include "ui/platform/message_boxes.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialogButtonBox>
#include <QFontMetrics>
#include <QGridLayout>
#include <QIcon>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <algorithm>

namespace {

int boxesOpened = 0;
constexpr char kBoxOwnerMark[] = "mayOwnBoxes";
QString& BoxTitle() {
    static QString title;
    return title;
}
QPointer<QWidget>& FallbackOwner() {
    static QPointer<QWidget> owner;
    return owner;
}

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

    // The box is the one window that takes input while it is open: a desktop
    // shortcut that minimises it would leave the program blocked and hidden.
    void changeEvent(QEvent* event) override {
        QMessageBox::changeEvent(event);
        if (event->type() == QEvent::WindowStateChange && isMinimized()) {
            QTimer::singleShot(0, this, [this] { showNormal(); });
        }
    }
};

// Without an icon the text stands centred over the button: Qt indents it as
// if an icon were there.
void CentreTextOverButton(QMessageBox& box) {
    auto* grid = qobject_cast<QGridLayout*>(box.layout());
    if (grid == nullptr) return;
    for (int i = 0; i < grid->count(); ++i) {
        if (QSpacerItem* indent = grid->itemAt(i)->spacerItem()) {
            indent->changeSize(0, 0, QSizePolicy::Fixed, QSizePolicy::Fixed);
        }
    }
    // The text's column takes the box's whole width, without a gap before it.
    grid->setHorizontalSpacing(0);
    grid->setColumnStretch(grid->columnCount() - 1, 1);
    grid->invalidate();
    if (auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"))) label->setAlignment(Qt::AlignCenter);
}

void RunBox(QMessageBox::Icon icon, const std::string& text) {
    ++boxesOpened;
    QPointer<QWidget> focusBefore = QApplication::focusWidget();
    QPointer<QWidget> activeBefore = QApplication::activeWindow();
    // The box always belongs to a window of the program, so the desktop keeps
    // the two together; a minimised owner is brought back first, since it
    // could not be restored while the box blocks it.
    QWidget* owner = activeBefore;
    if (owner == nullptr) owner = FallbackOwner();
    if (owner == nullptr) {  // a window made without the application object, as in tests
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (window->property(kBoxOwnerMark).toBool() && window->isVisible()) owner = window;
        }
    }
    if (owner != nullptr && owner->isMinimized()) owner->showNormal();

    const QString title = BoxTitle();
    CentredMessageBox box(icon, title, QString::fromStdString(text), QMessageBox::Ok, owner);
    box.setObjectName(icon == QMessageBox::NoIcon ? QStringLiteral("dialog.message") : QStringLiteral("dialog.error"));
    // A title bar with the caption and the close button only.
    box.setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                       Qt::WindowCloseButtonHint);
    if (auto* buttons = box.findChild<QDialogButtonBox*>()) {
        buttons->setCenterButtons(true);
        // The box grows to its widest row, so this keeps the caption whole.
        buttons->setMinimumWidth(BoxWidthForCaption(title));
    }
    box.setTextFormat(Qt::PlainText);
    if (icon == QMessageBox::NoIcon) CentreTextOverButton(box);
    box.setWindowModality(Qt::ApplicationModal);
    QAbstractButton* ok = box.button(QMessageBox::Ok);
    ok->setText(QStringLiteral("OK"));
    ok->setIcon(QIcon());  // a plain button, whatever the style adds
    box.setDefaultButton(QMessageBox::Ok);
    box.setEscapeButton(ok);
    box.exec();

    // The window that had the focus gets it back, on the same control; with
    // none active (a dialog just closed, its window not yet active again)
    // the box's owner does.
    if (activeBefore != nullptr) {
        activeBefore->activateWindow();
    } else if (owner != nullptr && owner->isVisible()) {
        owner->activateWindow();
    }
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

int BoxWidthForCaption(const QString& caption) {
    // Title bars draw their caption larger and bolder than the text; beside
    // it they need room for the window's icon and the close button, about a
    // title bar's height each, and the margins around them.
    QFont titleFont = QApplication::font("QMdiSubWindowTitleBar");
    titleFont.setBold(true);
    const QFontMetrics metrics(titleFont);
    const int barHeight = std::max(metrics.height() + 8, 24);
    return metrics.horizontalAdvance(caption) + 3 * barHeight + 16;
}

void SetBoxTitle(const QString& title) { BoxTitle() = title; }

void SetBoxFallbackOwner(QWidget* owner) { FallbackOwner() = owner; }

void MarkAsBoxOwner(QWidget* window) { window->setProperty(kBoxOwnerMark, true); }
