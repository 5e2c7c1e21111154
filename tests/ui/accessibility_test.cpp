// What a screen reader is told about the window, read through Qt's
// accessibility interfaces: the frame, the captions of the boxes and grids,
// the status panels, the grids' cells and the roster's cell editor.

#include <gtest/gtest.h>

#include <QAccessible>
#include <QLineEdit>
#include <QTest>
#include <functional>
#include <vector>

#include "form_fixture.h"
#include "ui/screen_reader/window_accessibility.h"

namespace {

using ui_testing::FormTest;
using ui_testing::WaitFor;

QAccessibleInterface* Of(QObject* object) { return QAccessible::queryAccessibleInterface(object); }

// Every interface reachable from `root` by following children, as a screen
// reader walks the tree.
std::vector<QAccessibleInterface*> Tree(QAccessibleInterface* root) {
    std::vector<QAccessibleInterface*> all;
    std::function<void(QAccessibleInterface*, int)> walk = [&](QAccessibleInterface* node, int depth) {
        all.push_back(node);
        if (depth > 8) return;
        for (int i = 0; i < node->childCount(); ++i) {
            if (QAccessibleInterface* child = node->child(i)) walk(child, depth + 1);
        }
    };
    walk(root, 0);
    return all;
}

// Header cells are handed over to the caller; Qt deletes interfaces itself.
void Release(const QList<QAccessibleInterface*>& interfaces) {
    for (QAccessibleInterface* iface : interfaces) QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(iface));
}

QString Name(QAccessibleInterface* iface) { return iface != nullptr ? iface->text(QAccessible::Name) : QString(); }

class AccessibilityTest : public FormTest {
protected:
    void SetUp() override {
        FormTest::SetUp();
        DescribeWindowForScreenReaders(*Form1);
    }
};

TEST_F(AccessibilityTest, TheWindowIsAFrameAndEveryBoxAndGridIsNamedAndLabelledByItsCaption) {
    QAccessibleInterface* window = Of(Form1);
    EXPECT_EQ(window->role(), QAccessible::Window);
    EXPECT_EQ(Name(window), QString("随机分组"));

    const struct {
        QWidget* control;
        TLabel* caption;
        QAccessible::Role role;
    } captioned[] = {
        {Form1->Edit1, Form1->Label3, QAccessible::EditableText},
        {Form1->Edit2, Form1->Label4, QAccessible::EditableText},
        {Form1->Edit3, Form1->Label5, QAccessible::EditableText},
        {Form1->StringGrid1, Form1->Label1, QAccessible::Table},
        {Form1->StringGrid2, Form1->Label2, QAccessible::Table},
    };
    for (const auto& c : captioned) {
        const QString caption = QString::fromStdString(c.caption->Caption());
        QAccessibleInterface* control = Of(c.control);
        EXPECT_EQ(control->role(), c.role) << caption.toStdString();
        EXPECT_EQ(Name(control), caption);
        QAccessibleInterface* label = Of(c.caption);
        EXPECT_EQ(label->role(), QAccessible::StaticText) << caption.toStdString();
        EXPECT_EQ(Name(label), caption);
        const auto labelled = label->relations(QAccessible::Labelled);
        ASSERT_EQ(labelled.size(), 1) << caption.toStdString();
        EXPECT_EQ(labelled.first().first->object(), c.control) << caption.toStdString();
    }
    // The boxes also name their label, as Qt's line edits do for a buddy.
    const auto labels = Of(Form1->Edit1)->relations(QAccessible::Label);
    ASSERT_EQ(labels.size(), 1);
    EXPECT_EQ(labels.first().first->object(), Form1->Label3);

    for (TButton* button : {Form1->Button1, Form1->Button2}) {
        EXPECT_EQ(Of(button)->role(), QAccessible::Button);
        EXPECT_EQ(Name(Of(button)), QString::fromStdString(button->Caption()));
    }
}

TEST_F(AccessibilityTest, TheHiddenPoolGridIsNotInTheTreeAndEveryShownControlIs) {
    std::vector<QObject*> objects;
    for (QAccessibleInterface* node : Tree(Of(Form1))) {
        objects.push_back(node->object());
        // Every child names its parent back, so a reader can go both ways.
        if (QAccessibleInterface* parent = node->parent(); parent != nullptr && node != Of(Form1)) {
            EXPECT_GE(parent->indexOfChild(node), 0) << Name(node).toStdString();
        }
    }
    auto inTree = [&](QObject* object) { return std::find(objects.begin(), objects.end(), object) != objects.end(); };
    EXPECT_FALSE(inTree(Form1->StringGrid3));
    for (QObject* shown : std::initializer_list<QObject*>{Form1->Edit1, Form1->Edit2, Form1->Edit3, Form1->Button1,
                                                          Form1->Button2, Form1->StringGrid1, Form1->StringGrid2,
                                                          Form1->StatusBar1, Form1->Label1, Form1->Label5}) {
        EXPECT_TRUE(inTree(shown)) << shown->metaObject()->className();
    }
}

TEST_F(AccessibilityTest, TheStatusBarHasOneStaticTextPerPanel) {
    QAccessibleInterface* bar = Of(Form1->StatusBar1);
    EXPECT_EQ(bar->role(), QAccessible::StatusBar);
    ASSERT_GE(bar->childCount(), 2);
    QAccessibleInterface* notice = bar->child(0);
    QAccessibleInterface* progress = bar->child(1);
    EXPECT_EQ(notice->role(), QAccessible::StaticText);
    EXPECT_EQ(Name(notice), QString("提示"));
    EXPECT_EQ(Name(progress), QString());
    EXPECT_EQ(bar->indexOfChild(progress), 1);
    EXPECT_EQ(progress->parent(), bar);
    // Where the panel is drawn, on the screen.
    const QRect panel = Form1->StatusBar1->PanelRect(1);
    EXPECT_EQ(progress->rect(), QRect(Form1->StatusBar1->mapToGlobal(panel.topLeft()), panel.size()));
    EXPECT_EQ(bar->childAt(progress->rect().center().x(), progress->rect().center().y()), progress);

    Form1->StatusBar1->Panel(1)->SetText("第7次分组");
    EXPECT_EQ(Name(progress), QString("第7次分组"));
}

TEST_F(AccessibilityTest, GridCellsKnowTheirRowAndColumnAsTheUserSeesThem) {
    Form1->StringGrid1->SetRowCount(4);
    Form1->StringGrid1->SetCells(0, 1, "A1");
    Form1->StringGrid1->SetCells(1, 3, "250");
    QAccessibleTableInterface* roster = Of(Form1->StringGrid1)->tableInterface();
    ASSERT_NE(roster, nullptr);
    // The heading row is the column header; subject rows count from the first subject.
    EXPECT_EQ(roster->rowCount(), 3);
    EXPECT_EQ(roster->columnCount(), 2);
    QAccessibleInterface* weight = roster->cellAt(2, 1);
    ASSERT_NE(weight, nullptr);
    EXPECT_EQ(Name(weight), QString("250"));
    // Handed over to the caller, who deletes them.
    const QList<QAccessibleInterface*> headers = weight->tableCellInterface()->columnHeaderCells();
    ASSERT_EQ(headers.size(), 1);
    EXPECT_EQ(Name(headers.first()), QString("体重"));
    Release(headers);
    EXPECT_EQ(Name(roster->cellAt(0, 0)), QString("A1"));

    Form1->StringGrid2->SetRowCount(3);
    Form1->StringGrid2->SetCells(0, 0, "1组:");
    Form1->StringGrid2->SetCells(2, 1, "17");
    QAccessibleTableInterface* result = Of(Form1->StringGrid2)->tableInterface();
    EXPECT_EQ(Name(result->cellAt(0, 0)), QString("1组:"));
    QAccessibleInterface* member = result->cellAt(1, 2);
    EXPECT_EQ(Name(member), QString("17"));
    EXPECT_EQ(member->tableCellInterface()->rowIndex(), 1);
    EXPECT_EQ(member->tableCellInterface()->columnIndex(), 2);
}

TEST_F(AccessibilityTest, TheRosterEditorIsTheFocusedEditableCellWithItsText) {
    TStringGrid* rosterGrid = Form1->StringGrid1;
    rosterGrid->SetRowCount(4);
    rosterGrid->SetCells(1, 2, "180");
    rosterGrid->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(WaitFor([&] { return rosterGrid->CellEditor() != nullptr && rosterGrid->CellEditor()->hasFocus(); }));
    QTest::keyClick(rosterGrid->CellEditor(), Qt::Key_Down);
    QTest::keyClick(rosterGrid->CellEditor(), Qt::Key_Right);
    ASSERT_EQ(rosterGrid->Row(), 2);
    ASSERT_EQ(rosterGrid->Col(), 1);

    QAccessibleInterface* editor = Of(rosterGrid->CellEditor());
    EXPECT_EQ(editor->role(), QAccessible::Cell);
    EXPECT_TRUE(editor->state().focused);
    EXPECT_TRUE(editor->state().editable);
    EXPECT_EQ(Name(editor), QString("180"));
    // It is the roster's cell it stands on: the table is its parent, counts
    // it among its children and hands it out as that cell.
    QAccessibleInterface* table = Of(rosterGrid);
    EXPECT_EQ(editor->parent(), table);
    const int place = table->indexOfChild(editor);
    EXPECT_GE(place, 0);
    EXPECT_EQ(table->child(place), editor);
    EXPECT_EQ(table->tableInterface()->cellAt(1, 1), editor);
    QAccessibleTableCellInterface* cell = editor->tableCellInterface();
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->rowIndex(), 1);  // the second subject, under the heading
    EXPECT_EQ(cell->columnIndex(), 1);
    const QList<QAccessibleInterface*> headers = cell->columnHeaderCells();
    ASSERT_EQ(headers.size(), 1);
    EXPECT_EQ(Name(headers.first()), QString("体重"));
    Release(headers);
    // Told in words too: the AT-SPI bridge offers no table-cell interface.
    EXPECT_EQ(editor->text(QAccessible::Description), QString("体重 第2行"));

    // Its text can be read and its selection seen: the whole text is selected.
    QAccessibleTextInterface* text = editor->textInterface();
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->text(0, text->characterCount()), QString("180"));
    int start = -1, end = -1;
    text->selection(0, &start, &end);
    EXPECT_EQ(start, 0);
    EXPECT_EQ(end, 3);

    // A change made through the reader's editing reaches the grid as typing does.
    QAccessibleEditableTextInterface* editable = editor->editableTextInterface();
    ASSERT_NE(editable, nullptr);
    editable->replaceText(0, 3, QStringLiteral("175"));
    EXPECT_EQ(rosterGrid->Cells(1, 2), "175");
}

}  // namespace
