// Reading the groups on screen: a tooltip exactly where a cell's text is drawn
// cut, the command that widens the result columns to their texts, dragging a
// result column wider, and the designed 40-pixel columns at start and after
// the group-count box is left.

#include <gtest/gtest.h>

#include <QAction>
#include <QHelpEvent>
#include <QImage>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTest>
#include <QToolTip>

#include "featured_form_fixture.h"

namespace {

using ui_testing::FeaturedFormTest;
using ui_testing::WaitFor;

class ReadableGroups : public FeaturedFormTest {
protected:
    static QAction* FitCommand() { return Form1->findChild<QAction*>(QStringLiteral("action.edit.fit-column-widths")); }

    // The pixels of a cell, inside its grid lines, `width` wide from its left.
    static QImage CellPixels(TStringGrid* grid, const QModelIndex& index, int width) {
        QRect cell = grid->visualRect(index);
        cell.setWidth(width);
        return grid->viewport()->grab(cell).toImage();
    }

    // Whether the grid draws the text of (1, row 1) whole at `width`: its
    // picture equals the same strip of the cell drawn far wider.
    static bool DrawnWhole(int width) {
        TStringGrid* grid = Result();
        const QModelIndex index = grid->model()->index(1, 1);
        grid->SetColWidth(1, width);
        const QImage narrow = CellPixels(grid, index, grid->visualRect(index).width());
        grid->SetColWidth(1, 600);
        const QImage wide = CellPixels(grid, index, narrow.width());
        grid->SetColWidth(1, width);
        return narrow == wide;
    }

    static bool HasToolTip(TStringGrid* grid, int modelRow, int col) {
        return grid->model()->index(modelRow, col).data(Qt::ToolTipRole).isValid();
    }

    static void Drag(QWidget* surface, QPoint from, QPoint to) {
        QTest::mousePress(surface, Qt::LeftButton, {}, from);
        QMouseEvent move(QEvent::MouseMove, QPointF(to), surface->mapToGlobal(QPointF(to)), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(surface, &move);
        QTest::mouseRelease(surface, Qt::LeftButton, {}, to);
    }
};

TEST_F(ReadableGroups, ATooltipAppearsExactlyWhereTheDrawnTextIsCut) {
    // The cell (1, 1) is not the current one: no focus frame in its picture.
    Result()->SetRowCount(3);
    for (const char* text : {"M001", "22.29", "20.50", "007", "M0", "1", "大鼠-01", "WWW", "iiiiiiii"}) {
        Result()->SetCells(1, 1, text);
        for (int width = 14; width <= 70; width += 2) {
            EXPECT_EQ(HasToolTip(Result(), 1, 1), !DrawnWhole(width)) << text << " at " << width << " px";
        }
    }
    // What the designed 40-pixel columns did to IDs and weights such as these.
    Result()->SetColWidth(1, 40);
    Result()->SetCells(1, 1, "M001");
    EXPECT_FALSE(DrawnWhole(40));
    EXPECT_EQ(Result()->model()->index(1, 1).data(Qt::ToolTipRole).toString(), QString("M001"));
}

TEST_F(ReadableGroups, TheRosterCellEditorHasATooltipExactlyWhenItCannotShowItsWholeText) {
    // Not focused: no blinking caret in the pictures. The caret at the end
    // makes an edit box too narrow scroll, so that part of the text's ink is
    // lost.
    SetRoster({{"", "25"}});
    Roster()->SetCol(0);
    Roster()->SetRow(1);
    QLineEdit* editor = Roster()->CellEditor();
    ASSERT_NE(editor, nullptr);
    const auto ink = [editor](int width) {
        Roster()->SetColWidth(0, width);
        editor->end(false);
        const QImage picture = editor->grab().toImage();
        const QRgb background = picture.pixel(0, 0);
        int count = 0;
        for (int y = 0; y < picture.height(); ++y) {
            for (int x = 0; x < picture.width(); ++x) count += picture.pixel(x, y) != background ? 1 : 0;
        }
        return count;
    };
    const auto hasToolTip = [editor](const char* text) {
        // The tip's text shows whether the editor showed one or hid it.
        QToolTip::showText(editor->mapToGlobal(QPoint(0, 0)), QStringLiteral("—"), editor);
        QHelpEvent help(QEvent::ToolTip, editor->rect().center(), editor->mapToGlobal(editor->rect().center()));
        QApplication::sendEvent(editor, &help);
        return QToolTip::text() == QString::fromUtf8(text);
    };
    for (const char* text : {"M001", "22.29", "大鼠-01", "WWW"}) {
        Roster()->SetCells(0, 1, text);
        const int whole = ink(400);
        ASSERT_GT(whole, 0);
        // The edit box measures by the text's advance, which may overshoot
        // its ink by a pixel: at one width at most a tip shows what fits.
        int tipsOverWholeText = 0;
        for (int width = 12; width <= 64; ++width) {
            const bool shownWhole = ink(width) == whole;
            const bool tip = hasToolTip(text);
            if (!shownWhole) {
                EXPECT_TRUE(tip) << text << " cut at " << width << " px without a tooltip";
            }
            if (shownWhole && tip) ++tipsOverWholeText;
        }
        EXPECT_LE(tipsOverWholeText, 1) << text;
    }
    QToolTip::hideText();
}

TEST_F(ReadableGroups, TheCommandWidensTheResultColumnsToTheirTextsAndLeavingTheGroupCountRestoresThem) {
    for (std::int32_t col = 0; col < Result()->ColCount(); ++col) EXPECT_EQ(Result()->ColWidth(col), 40);
    TypeAndTab(Form1->Edit1, "4");
    TypeAndTab(Form1->Edit2, "2");
    SetRoster({{"大鼠-对照组-0001", "22.29"}, {"M001", "20.50"}, {"007", "23.1"}, {"M002", "21"}});
    Form1->Edit3->SetText("1");
    QTest::mouseClick(Form1->Button1, Qt::LeftButton);
    ASSERT_FALSE(Result()->Cells(2, 1).empty());
    const auto anyCut = [] {
        for (int row = 0; row < Result()->RowCount(); ++row) {
            for (int col = 0; col < Result()->ColCount(); ++col) {
                if (HasToolTip(Result(), row, col)) return true;
            }
        }
        return false;
    };
    EXPECT_TRUE(anyCut());

    ASSERT_NE(FitCommand(), nullptr);
    FitCommand()->trigger();
    EXPECT_FALSE(anyCut());
    for (std::int32_t col = 0; col < Result()->ColCount(); ++col) EXPECT_GE(Result()->ColWidth(col), 40);
    // Just wide enough: a pixel less cuts the widest text again.
    std::int32_t widest = 0;
    for (std::int32_t col = 1; col < Result()->ColCount(); ++col) {
        if (Result()->ColWidth(col) > Result()->ColWidth(widest)) widest = col;
    }
    Result()->SetColWidth(widest, Result()->ColWidth(widest) - 1);
    EXPECT_TRUE(anyCut());

    // Leaving the group-count box relabels the grid at the designed width.
    TypeAndTab(Form1->Edit2, "2");
    for (std::int32_t col = 0; col < Result()->ColCount(); ++col) EXPECT_EQ(Result()->ColWidth(col), 40) << col;
    EXPECT_EQ(Result()->DefaultColWidth(), 40);
}

TEST_F(ReadableGroups, AResultColumnIsWidenedByDraggingItsGridLineWithoutMarkingCells) {
    Result()->SetRowCount(3);
    const TGridRect before = Result()->Selection();
    QWidget* surface = Result()->viewport();
    const QRect cell = Result()->visualRect(Result()->model()->index(1, 1));
    const int line = Result()->columnViewportPosition(1) + Result()->columnWidth(1);
    Drag(surface, QPoint(line, cell.center().y()), QPoint(line + 35, cell.center().y()));
    EXPECT_EQ(Result()->ColWidth(1), 75);
    EXPECT_EQ(Result()->Selection(), before);
    // Away from a line a click still marks the cell.
    QTest::mouseClick(surface, Qt::LeftButton, {}, Result()->visualRect(Result()->model()->index(2, 2)).center());
    EXPECT_EQ(Result()->Selection(), (TGridRect{2, 2, 2, 2}));
    EXPECT_EQ(Result()->ColWidth(1), 75);
}

}  // namespace
