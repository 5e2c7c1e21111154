#pragma once

#include <QWidget>
#include <string>

#include "ui/platform/control.h"

// A container with up to two bevels and a centred caption; it arranges its
// aligned children inside the bevels.
class TPanel : public QWidget, public TControl {
public:
    explicit TPanel(QWidget* parent);

    void SetCaption(const std::string& caption);
    std::string Caption() const { return caption_.toStdString(); }

    TBevelCut BevelOuter = bvRaised;
    TBevelCut BevelInner = bvNone;
    int BevelWidth = 1;

    // The area inside the bevels, where children are placed.
    QRect ClientRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QString caption_;
};
