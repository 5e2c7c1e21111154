// What a screen reader learns beyond the window's layout: whole box texts,
// menu items with their keys and check state, context menus in the tree,
// the result grid's cells with their group and member, the language.

#include <gtest/gtest.h>

#include <QAccessible>
#include <QKeySequence>
#include <QLineEdit>
#include <QLocale>
#include <QMenuBar>
#include <QTest>
#include <limits>

#include "featured_form_fixture.h"
#include "ui/balance/balance_feature.h"
#include "ui/platform/key_binding_text.h"

namespace {

using ui_testing::FeaturedFormTest;
using ui_testing::PopupWatcher;
using ui_testing::WaitFor;

QAccessibleInterface* Of(QObject* object) { return QAccessible::queryAccessibleInterface(object); }
QString Name(QAccessibleInterface* iface) { return iface != nullptr ? iface->text(QAccessible::Name) : QString(); }

// The interface of `action` as its menu hands it out.
QAccessibleInterface* ItemOf(QMenu* menu, QAction* action) {
    QAccessibleInterface* menuInterface = Of(menu);
    return menuInterface->child(static_cast<int>(menu->actions().indexOf(action)));
}

TEST(KeyBindingTextTest, TellsMnemonicAndAcceleratorAsTheDesktopsToolkitsWriteThem) {
    const struct {
        const char* caption;
        QKeySequence keys;
        const char* binding;
    } cases[] = {
        {"打开名单(&O)...", QKeySequence(Qt::CTRL | Qt::Key_O), "o;;<Control>o"},
        {"导出分组为CSV(&C)...", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_E), "c;;<Control><Shift>e"},
        {"删除(&D)", QKeySequence(Qt::Key_Delete), "d;;Delete"},
        {"打印运行记录(&P)...", QKeySequence(Qt::Key_Print), "p;;Print"},
        {"帮助(&H)", QKeySequence(Qt::Key_F1), "h;;F1"},
        {"关于(&A)...", QKeySequence(), "a;;"},
        {"所有组两两比较", QKeySequence(), ";;"},
        {"Fish && Chips", QKeySequence(Qt::ALT | Qt::Key_1), ";;<Alt>1"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(KeyBindingText(QString::fromUtf8(c.caption), c.keys), QString::fromUtf8(c.binding)) << c.caption;
    }
}

TEST_F(FeaturedFormTest, EveryBoxAndTheRosterEditorReadTheirWholeTextAsOneRun) {
    QLineEdit* editor = EditRosterCell(1, 1);
    for (QLineEdit* box : {static_cast<QLineEdit*>(Form1->Edit1), static_cast<QLineEdit*>(Form1->Edit2),
                           static_cast<QLineEdit*>(Form1->Edit3), editor}) {
        for (const QString text : {"0.05", "-1", "4", "", "一二三"}) {
            box->setText(text);
            QAccessibleTextInterface* reader = Of(box)->textInterface();
            ASSERT_NE(reader, nullptr);
            ASSERT_EQ(reader->characterCount(), text.size());
            for (int offset = 0; offset <= text.size(); ++offset) {
                int start = -1, end = -1;
                EXPECT_EQ(reader->attributes(offset, &start, &end), QString("language:zh-CN;"));
                EXPECT_EQ(start, 0) << text.toStdString() << " at " << offset;
                EXPECT_EQ(end, text.size()) << text.toStdString() << " at " << offset;
            }
            EXPECT_EQ(reader->text(0, reader->characterCount()), text);
        }
    }
    // A box still takes changes from a reader as typing.
    Of(Form1->Edit3)->editableTextInterface()->replaceText(0, 1, QStringLiteral("一二"));
    EXPECT_EQ(Form1->Edit3->text(), QString("一二二三"));
}

TEST_F(FeaturedFormTest, MenuItemsTellTheirShortcutAndACheckItemItsState) {
    QMenu* file = Form1->MenuBar()->actions().at(0)->menu();
    QAccessibleInterface* open = ItemOf(file, ActionNamed("action.file.open-roster"));
    ASSERT_NE(open, nullptr);
    EXPECT_EQ(open->role(), QAccessible::MenuItem);
    EXPECT_EQ(Name(open), QString("打开名单(O)..."));
    QAccessibleActionInterface* press = open->actionInterface();
    ASSERT_NE(press, nullptr);
    EXPECT_EQ(press->keyBindingsForAction(press->pressAction()), QStringList{"o;;<Control>o"});
    // Its place: the menu is its parent and counts it.
    EXPECT_EQ(open->parent(), Of(file));
    EXPECT_EQ(Of(file)->indexOfChild(open), 0);

    // The menu bar's item holds the menu, also while the menu is open.
    QAccessibleInterface* bar = Of(Form1->MenuBar());
    QAccessibleInterface* fileItem = bar->child(0);
    file->popup(Form1->mapToGlobal(QPoint(0, 0)));
    ASSERT_TRUE(WaitFor([file] { return file->isVisible(); }));
    EXPECT_EQ(Name(fileItem), QString("文件(F)"));
    EXPECT_EQ(fileItem->parent(), bar);
    EXPECT_EQ(bar->indexOfChild(fileItem), 0);
    EXPECT_EQ(fileItem->child(0), Of(file));
    EXPECT_EQ(Of(file)->parent(), fileItem);
    EXPECT_EQ(Name(Of(file)), QString("文件(F)"));
    file->close();

    QAction* everyPair = FindBalanceFeature(*Form1)->EveryPairOption();
    QMenu* grouping = everyPair->associatedObjects().isEmpty()
                          ? nullptr
                          : qobject_cast<QMenu*>(everyPair->associatedObjects().front());
    ASSERT_NE(grouping, nullptr);
    QAccessibleInterface* option = ItemOf(grouping, everyPair);
    EXPECT_EQ(option->role(), QAccessible::CheckBox);
    EXPECT_TRUE(option->state().checkable);
    EXPECT_FALSE(option->state().checked);
    everyPair->setChecked(true);
    EXPECT_TRUE(option->state().checked);
    everyPair->setChecked(false);
    EXPECT_EQ(Of(grouping)->indexOfChild(option), grouping->actions().indexOf(everyPair));
}

TEST_F(FeaturedFormTest, ShiftF10OpensTheContextMenuWhichAReaderFindsUnderItsWindowOrBox) {
    const struct {
        const char* where;
        std::function<QWidget*()> focus;  // puts the focus where the user works, returns the control
        QObject* owner;                   // under whose interface the menu is listed
        QString firstItem;
    } cases[] = {
        {"roster", [] { return EditRosterCell(0, 1); }, Form1, QStringLiteral("撤消(U)")},
        {"result grid",
         [] {
             Result()->setFocus(Qt::TabFocusReason);
             EXPECT_TRUE(WaitFor([] { return Result()->hasFocus(); }));
             return Result();
         },
         Form1, QStringLiteral("复制全部(C)")},
        {"box",
         [] {
             Form1->Edit2->setFocus(Qt::TabFocusReason);
             EXPECT_TRUE(WaitFor([] { return Form1->Edit2->hasFocus(); }));
             Form1->Edit2->setText(QStringLiteral("2"));  // something to cut and copy
             Form1->Edit2->selectAll();
             return Form1->Edit2;
         },
         Form1->Edit2, QString()},
    };
    for (const auto& c : cases) {
        // The closed menu of the case before hands activation back through queued window
        // events; on a loaded machine they can come after this case asks for the focus.
        Form1->activateWindow();
        ASSERT_TRUE(WaitFor([] { return QApplication::activeWindow() == Form1; })) << c.where;
        QWidget* control = c.focus();
        bool listed = false;
        QString first;
        PopupWatcher watcher([&](QMenu* menu) {
            QAccessibleInterface* menuInterface = Of(menu);
            QAccessibleInterface* owner = Of(c.owner);
            listed = menuInterface->parent() == owner && owner->indexOfChild(menuInterface) >= 0 &&
                     owner->child(owner->indexOfChild(menuInterface)) == menuInterface;
            EXPECT_EQ(menuInterface->childCount(), menu->actions().size()) << c.where;
            first = Name(menuInterface->child(0));
            // Opened by key, it starts on an item, which a reader then tells.
            EXPECT_TRUE(WaitFor([menu] { return menu->activeAction() != nullptr; })) << c.where;
            // Opened where the user works, not at the mouse pointer.
            EXPECT_TRUE(control->window()->geometry().contains(menu->pos())) << c.where;
        });
        QTest::keyClick(control, Qt::Key_F10, Qt::ShiftModifier);
        EXPECT_TRUE(WaitFor([&] { return watcher.Seen(); })) << c.where;
        EXPECT_TRUE(listed) << c.where;
        if (!c.firstItem.isEmpty()) {
            EXPECT_EQ(first, c.firstItem) << c.where;
        }
        EXPECT_FALSE(first.isEmpty()) << c.where;
    }
    // Once closed it is gone from the tree.
    EXPECT_TRUE(WaitFor([] { return QApplication::activePopupWidget() == nullptr; }));
    for (int i = 0; i < Of(Form1)->childCount(); ++i) {
        EXPECT_NE(Of(Form1)->child(i)->role(), QAccessible::PopupMenu);
    }
}

TEST_F(FeaturedFormTest, ResultCellsTellTheirGroupRowMeaningAndMember) {
    TypeAndTab(Form1->Edit2, "2");
    QAccessibleInterface* result = Of(Result());
    EXPECT_EQ(Name(result), QString("分组结果："));
    const struct {
        int row, col;
        const char* place;
        const char* rowHeading;
        const char* columnHeading;
    } cases[] = {
        {1, 2, "1组 编号 第2个", "1组 编号", "第2个"},
        {5, 1, "2组 体重 第1个", "2组 体重", "第1个"},
        {3, 0, "2组", "2组", ""},
        {0, 3, "1组 第3个", "1组", "第3个"},
    };
    for (const auto& c : cases) {
        QAccessibleInterface* cell = result->tableInterface()->cellAt(c.row, c.col);
        ASSERT_NE(cell, nullptr);
        EXPECT_EQ(cell->text(QAccessible::Description), QString::fromUtf8(c.place)) << c.row << "," << c.col;
        const QList<QAccessibleInterface*> rowHeaders = cell->tableCellInterface()->rowHeaderCells();
        ASSERT_EQ(rowHeaders.size(), 1);
        EXPECT_EQ(Name(rowHeaders.first()), QString::fromUtf8(c.rowHeading));
        const QList<QAccessibleInterface*> columnHeaders = cell->tableCellInterface()->columnHeaderCells();
        ASSERT_EQ(columnHeaders.size(), *c.columnHeading != '\0' ? 1 : 0);
        if (!columnHeaders.isEmpty()) {
            EXPECT_EQ(Name(columnHeaders.first()), QString::fromUtf8(c.columnHeading));
        }
        // Each cell knows its place among the table's children.
        const int index = result->indexOfChild(cell);
        EXPECT_EQ(result->child(index), cell);
    }
    // The roster's cells keep their heading row as column headers and count rows.
    QAccessibleInterface* weight = Of(Roster())->tableInterface()->cellAt(0, 1);
    EXPECT_EQ(weight->text(QAccessible::Description), QString("体重 第1行"));
    EXPECT_TRUE(weight->tableCellInterface()->rowHeaderCells().isEmpty());
    // The grid draws a long text cut; a reader reads it whole.
    std::string text;
    for (int i = 0; i < 3000; ++i) text += "长";
    Roster()->SetRowCount(3);
    Roster()->SetCells(0, 2, text);
    EXPECT_EQ(Name(Of(Roster())->tableInterface()->cellAt(1, 0)).size(), 3000);
}

TEST(GridAccessibilityTest, AGridOfTheLargestSizeCountsItsCellsWithoutOverflow) {
    TStringGrid grid(nullptr);
    grid.SetColCount(TStringGrid::kMaxCount);
    grid.SetRowCount(TStringGrid::kMaxCount);
    grid.SetCells(TStringGrid::kMaxCount - 1, TStringGrid::kMaxCount - 1, "末");
    QAccessibleInterface* table = Of(&grid);
    EXPECT_EQ(table->childCount(), std::numeric_limits<int>::max());
    // Near the start the places are counted; the last cell lies beyond any index.
    QAccessibleInterface* first = table->tableInterface()->cellAt(0, 1);
    EXPECT_EQ(table->child(table->indexOfChild(first)), first);
    QAccessibleInterface* last =
        table->tableInterface()->cellAt(TStringGrid::kMaxCount - 2, TStringGrid::kMaxCount - 1);
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(Name(last), QString("末"));
    EXPECT_EQ(table->indexOfChild(last), -1);
}

TEST_F(FeaturedFormTest, TheApplicationSpeaksSimplifiedChineseAndTheStatusBarIsNotNamedTwice) {
    EXPECT_EQ(QLocale().name(), QString("zh_CN"));
    QAccessibleInterface* bar = Of(Form1->StatusBar1);
    EXPECT_EQ(bar->role(), QAccessible::StatusBar);
    EXPECT_EQ(Name(bar), QString());
}

}  // namespace
