#pragma once

#include <QWidget>
#include <memory>
#include <string>
#include <vector>

#include "ui/platform/control.h"

class TStatusBar;

// One text field of a status bar, drawn with a lowered bevel.
class TStatusPanel {
public:
    explicit TStatusPanel(TStatusBar* bar) : bar_(bar) {}

    // Returns false when the panel already showed this text (nothing changes);
    // otherwise marks the panel's area for repainting.
    bool SetText(const std::string& text);
    const std::string& Text() const { return text_; }

    int Width = 50;
    TAlignment Alignment = taLeftJustify;

private:
    friend class TStatusBar;
    TStatusBar* bar_;
    std::string text_;
    bool markedForPaint_ = false;
};

// A status bar of text panels side by side; the last panel reaches to the
// right end. A size grip sits in the corner.
class TStatusBar : public QWidget, public TControl {
public:
    explicit TStatusBar(QWidget* parent);

    TStatusPanel* AddPanel();
    TStatusPanel* Panel(std::size_t index) const { return panels_.at(index).get(); }
    std::size_t PanelCount() const { return panels_.size(); }

    QRect PanelRect(std::size_t index) const;

    // Paints the bar at once, without handling any other pending message.
    void Repaint() { repaint(); }

    // What reached the screen: how often the bar was painted and the text
    // each panel showed the last time.
    int PaintCount() const { return paintCount_; }
    std::string PaintedText(std::size_t index) const {
        return index < paintedTexts_.size() ? paintedTexts_[index] : std::string();
    }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    std::vector<std::unique_ptr<TStatusPanel>> panels_;
    QWidget* grip_;
    int paintCount_ = 0;
    std::vector<std::string> paintedTexts_;
};
