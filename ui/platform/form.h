#pragma once

#include <QWidget>
#include <string>
#include <vector>

#include "ui/platform/platform_types.h"

// A top-level window. It arranges its aligned children, runs OnShow before it
// becomes visible, and fires the exit event of every control that loses the
// focus to another control of this window: the control itself first, then
// each of its containers that does not also hold the control receiving it.
// Focus lost to another application or to a box of the program fires nothing.
class QMenuBar;

class TForm : public QWidget {
public:
    explicit TForm(QWidget* parent = nullptr);
    ~TForm() override;

    void SetCaption(const std::string& caption);
    std::string Caption() const;

    // Position of the frame on the screen and size of the client area.
    void SetBounds(int left, int top, int clientWidth, int clientHeight);

    // The keyboard order of the window's tab stops; the first one receives the
    // focus when the window becomes active for the first time.
    void SetTabOrder(const std::vector<QWidget*>& stops);

    void Show();
    void Close();

    // Re-applies the alignment of the children, as a resize does.
    void Realign();

    // Puts a menu bar above the client area. The window grows by the bar's
    // height, so the client area keeps its size and its children their places
    // relative to it; ClientRect() is the area below the bar.
    void SetMenuBar(QMenuBar* bar);
    QMenuBar* MenuBar() const { return menuBar_; }
    QRect ClientRect() const;

    TNotifyEvent OnShow;
    // Runs when the window starts being destroyed, before any of its
    // controls is: the last moment to let go of them.
    TNotifyEvent OnDestroy;

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void FocusMoved(QWidget* from, QWidget* to);

    QMetaObject::Connection focusTracking_;
    QMenuBar* menuBar_ = nullptr;
    QWidget* firstTabStop_ = nullptr;
    bool firstFocusGiven_ = false;
};
