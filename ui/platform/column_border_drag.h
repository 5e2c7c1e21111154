#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>
#include <functional>

class QTableView;

// Lets the user widen or narrow a table's columns by dragging the vertical
// line at a column's right edge in any row, for grids that have no heading
// row to drag in. Installed on the table's viewport; acts only while
// `active` says so.
class ColumnBorderDrag : public QObject {
public:
    ColumnBorderDrag(QTableView& table, std::function<bool()> active, std::function<void(int col, int width)> resize);

    // How near the line the pointer must be, in pixels, and the narrowest
    // column a drag leaves.
    static constexpr int kGrip = 3;
    static constexpr int kMinWidth = 8;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The column whose right edge lies within kGrip of x, or -1.
    int BorderAt(int x) const;
    void ShowGripCursor(bool grip);

    QTableView& table_;
    QPointer<QWidget> viewport_;
    std::function<bool()> active_;
    std::function<void(int, int)> resize_;
    int dragged_ = -1;
    int dragStartX_ = 0;
    int dragStartWidth_ = 0;
    bool gripCursor_ = false;
};
