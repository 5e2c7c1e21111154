// The window as the program starts it, with its menu bar: the client area
// keeps its designed size and layout below the bar, every command sits in a
// menu with its key, the grids have context menus, and Qt's own texts are
// Chinese while the simple message box keeps its OK button.

#include <gtest/gtest.h>

#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QRegularExpression>
#include <QTest>
#include <map>

#include "box_watcher.h"
#include "featured_form_fixture.h"
#include "ui/platform/message_boxes.h"

namespace {

using ui_testing::BoxWatcher;
using ui_testing::FeaturedFormTest;
using ui_testing::PopupWatcher;
using ui_testing::WaitFor;

// What the tests compare of a menu entry. The values are copied out of the action, so they can
// still be compared once the menu is closed.
struct Item {
    QString text;
    QKeySequence keys;
};

// Separators are left out, so an index counts commands alone: an action, a separator and another
// action give items 0 and 1. The shortcut is the action's first one; further keys have to be asked
// of the action itself.
std::vector<Item> Items(const QMenu* menu) {
    std::vector<Item> items;
    for (const QAction* action : menu->actions()) {
        if (!action->isSeparator()) items.push_back({action->text(), action->shortcut()});
    }
    return items;
}

// Keeps the menu's order, so comparing two lists of texts also checks the order of the commands.
std::vector<QString> Texts(const std::vector<Item>& items) {
    std::vector<QString> texts;
    for (const Item& item : items) texts.push_back(item.text);
    return texts;
}

TEST_F(FeaturedFormTest, BelowTheMenuBarTheClientAreaKeepsItsDesignedSizeAndLayout) {
    QMenuBar* bar = Form1->MenuBar();
    ASSERT_NE(bar, nullptr);
    const int barHeight = bar->height();
    EXPECT_GT(barHeight, 0);
    EXPECT_EQ(bar->geometry(), QRect(0, 0, 688, barHeight));
    // The client area starts at y = barHeight in the window's coordinates, so the window is taller
    // than the designed 446 pixels by exactly the height of the bar.
    EXPECT_EQ(Form1->ClientRect(), QRect(0, barHeight, 688, 446));
    EXPECT_EQ(Form1->size(), QSize(688, 446 + barHeight));
    const struct {
        QWidget* control;
        QRect geometry;  // relative to the client area
    } placed[] = {
        {Form1->StatusBar1, {0, 427, 688, 19}},
        {Form1->Panel1, {0, 0, 688, 41}},
        {Form1->Panel2, {0, 41, 161, 386}},
        {Form1->Panel3, {161, 41, 527, 386}},
    };
    // The table counts from the top of the client area, the controls from the top of the window.
    // With a bar 25 pixels high, Panel2 is expected at y = 41 + 25 = 66.
    for (const auto& entry : placed) {
        EXPECT_EQ(entry.control->geometry(), entry.geometry.translated(0, barHeight))
            << entry.control->metaObject()->className();
    }
    // These positions count from the panel that holds the control, so the height of the bar does
    // not enter into them. The grid of 159 pixels leaves one pixel of its 161-pixel panel free on
    // either side.
    EXPECT_EQ(Form1->StringGrid1->geometry(), QRect(1, 14, 159, 371));
    EXPECT_EQ(Form1->StringGrid2->geometry(), QRect(1, 14, 525, 371));
    EXPECT_EQ(Form1->Edit1->geometry(), QRect(64, 12, 73, 19));
    EXPECT_EQ(Form1->Button2->geometry(), QRect(576, 10, 81, 25));
    // The constructor gives this column 54 pixels and FormShow then sets a default width of 40, so
    // 40 also shows that the show handler has run.
    EXPECT_EQ(Form1->StringGrid2->ColWidth(0), 40);
}

TEST_F(FeaturedFormTest, EveryCommandSitsInAMenuWithItsKey) {
    QMenu* file = BarMenu("文件");
    QMenu* edit = BarMenu("编辑");
    ASSERT_NE(file, nullptr);
    ASSERT_NE(edit, nullptr);
    const std::vector<Item> fileItems = Items(file);
    const std::vector<Item> editItems = Items(edit);
    // The order counts as well as the texts: the key checks below pick items by position, so a
    // command inserted into the menu moves the indices after it.
    const std::vector<QString> fileTexts = {"打开名单(&O)...",      "保存名单(&S)...",
                                            "导出分组为CSV(&C)...", "导出分组为Excel(&E)...",
                                            "保存运行记录(&R)...",  "运行记录另存为PDF(&D)...",
                                            "打印运行记录(&P)...",  "打印标签(&L)...",
                                            "核对运行记录(&V)...",  "退出(&X)"};
    EXPECT_EQ(Texts(fileItems), fileTexts);
    EXPECT_EQ(fileItems[0].keys, QKeySequence(QKeySequence::Open));
    EXPECT_EQ(fileItems[1].keys, QKeySequence(QKeySequence::Save));
    EXPECT_EQ(fileItems.back().keys, QKeySequence(Qt::CTRL | Qt::Key_Q));
    const std::vector<QString> editTexts = {"撤消(&U)", "重做(&R)", "复制(&C)", "复制分组(长格式)(&L)",
                                            "粘贴(&P)", "删除(&D)", "全选(&A)", "调整列宽以适应内容(&W)"};
    EXPECT_EQ(Texts(editItems), editTexts);
    EXPECT_EQ(editItems[0].keys, QKeySequence(QKeySequence::Undo));
    EXPECT_EQ(editItems[1].keys, QKeySequence(QKeySequence::Redo));
    // Item holds one key per action, so the second key for redo is looked up in the action's full
    // list of shortcuts.
    EXPECT_TRUE(ActionNamed("action.edit.redo")->shortcuts().contains(QKeySequence(Qt::CTRL | Qt::Key_Y)));
    EXPECT_EQ(editItems[2].keys, QKeySequence(QKeySequence::Copy));
    EXPECT_EQ(editItems[4].keys, QKeySequence(QKeySequence::Paste));
    EXPECT_EQ(editItems[5].keys, QKeySequence(QKeySequence::Delete));
    EXPECT_EQ(editItems[6].keys, QKeySequence(QKeySequence::SelectAll));
    EXPECT_EQ(editItems[7].keys, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_W));
    // Catches the commands whose key is not compared above, such as the print items: a new command
    // without a shortcut fails here.
    for (const auto& items : {fileItems, editItems}) {
        for (const Item& item : items) EXPECT_FALSE(item.keys.isEmpty()) << item.text.toStdString();
    }
}

// The cell editor is a widget of its own lying over the grid and receives the mouse event itself.
// Its case expects the same six items as the roster's viewport, not the standard menu of a text
// field.
TEST_F(FeaturedFormTest, BothGridsOpenTheirContextMenuAlsoOverTheCellEditor) {
    const struct {
        QWidget* target;
        std::vector<QString> texts;
    } cases[] = {
        {Form1->StringGrid1->CellEditor(),
         {"撤消(&U)", "重做(&R)", "复制全部(&C)", "粘贴(&P)", "删除(&D)", "全选(&A)"}},
        {Form1->StringGrid1->viewport(), {"撤消(&U)", "重做(&R)", "复制全部(&C)", "粘贴(&P)", "删除(&D)", "全选(&A)"}},
        {Form1->StringGrid2->viewport(),
         {"复制全部(&C)", "复制分组(长格式)(&L)", "全选(&A)", "调整列宽以适应内容(&W)", "导出分组为CSV(&C)...",
          "导出分组为Excel(&E)...", "分组统计(&S)...", "保存运行记录(&R)...", "运行记录另存为PDF(&D)...",
          "打印运行记录(&P)..."}},
    };
    for (const auto& c : cases) {
        std::vector<QString> shown;
        // sendEvent runs the handler before it returns, so the watcher has to stand before the
        // event is sent. The texts are copied while the menu is open and compared afterwards.
        PopupWatcher watcher([&](QMenu* menu) { shown = Texts(Items(menu)); });
        const QPoint at = c.target->rect().center();
        // The event carries the same point twice, in the target's coordinates and in the screen's,
        // as a real right click does.
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, c.target->mapToGlobal(at));
        QApplication::sendEvent(c.target, &event);
        EXPECT_TRUE(watcher.Seen());
        EXPECT_EQ(shown, c.texts);
    }
    EXPECT_TRUE(ActionNamed("action.edit.copy")->isEnabled());  // every key works again once the menu is closed
}

TEST_F(FeaturedFormTest, QtsOwnTextsAreChineseButTheMessageBoxKeepsItsOkButton) {
    // Qt hands the standard menu over to the caller, hence the unique_ptr.
    std::unique_ptr<QMenu> menu(Form1->Edit1->createStandardContextMenu());
    const std::vector<QString> texts = Texts(Items(menu.get()));
    ASSERT_FALSE(texts.empty());
    // Qt may append a tab and the shortcut to the text of such an item, so the beginning alone is
    // compared.
    EXPECT_TRUE(texts.front().startsWith(QString("撤消(&U)"))) << texts.front().toStdString();
    EXPECT_TRUE(std::find_if(texts.begin(), texts.end(), [](const QString& t) { return t.startsWith("粘贴(&P)"); }) !=
                texts.end());
    // Made before ShowMessage, so that it is already watching when the box opens; its notes are
    // read after the call has returned.
    BoxWatcher watcher;
    ShowMessage("x");
    ASSERT_EQ(watcher.Boxes().size(), 1u);
    EXPECT_EQ(watcher.Boxes()[0].okText, "OK");
}

TEST_F(FeaturedFormTest, EveryItemMenuAndBoxHasAStableAsciiNameApartFromItsCaption) {
    EXPECT_EQ(Form1->objectName(), QString("window.main"));
    // Lower-case words joined by single hyphens: "action.file.save-record-pdf" matches below,
    // while a capital, a digit, a doubled hyphen or a Chinese character does not.
    const QRegularExpression menuName("^menu\\.[a-z]+(-[a-z]+)*$");
    const QRegularExpression itemName("^action\\.(file|edit|grouping|blinding|help)\\.[a-z]+(-[a-z]+)*$");
    // Maps each item name to the action first met under it. The same action may turn up again in a
    // context menu; a different action under the same name is an error.
    std::map<QString, const QAction*> named;
    // The bar's menus and the grids' context menus (not Qt's own overflow menu of the bar).
    std::vector<const QMenu*> menus;
    for (const QAction* action : Form1->MenuBar()->actions()) menus.push_back(action->menu());
    // The context menus are direct children of the window, so a search without descent finds them
    // and leaves out the menus that belong to the bar.
    for (const QMenu* menu : Form1->findChildren<QMenu*>(Qt::FindDirectChildrenOnly)) menus.push_back(menu);
    EXPECT_EQ(menus.size(), 7u);  // five in the bar, two context menus
    for (const QMenu* menu : menus) {
        const QString name = menu->objectName();
        EXPECT_TRUE(menuName.match(name).hasMatch()) << name.toStdString() << " " << menu->title().toStdString();
        // A menu hangs in the bar when its own menu action has been added there. This tells the
        // two kinds apart without relying on names.
        const bool inBar = menu->menuAction()->associatedObjects().contains(Form1->MenuBar());
        for (const QAction* action : menu->actions()) {
            if (action->isSeparator()) continue;
            const QString item = action->objectName();
            EXPECT_TRUE(itemName.match(item).hasMatch()) << item.toStdString() << " " << action->text().toStdString();
            // An item of the bar's menu `menu.x` is named action.x.*; context menus show the same items.
            if (inBar) {
                // mid(5) drops "menu.": "menu.file" leaves "file", so its items have to start with
                // "action.file.".
                EXPECT_TRUE(item.startsWith("action." + name.mid(5) + ".")) << item.toStdString();
            }
            // emplace does not overwrite: for a name already present, `added` is false and `at`
            // points to the earlier entry, whose action must then be this same one.
            const auto [at, added] = named.emplace(item, action);
            EXPECT_TRUE(added || at->second == action) << "two items named " << item.toStdString();
        }
    }
    // A lower bound, so that the checks in the loop cannot pass merely because the menus were
    // empty.
    EXPECT_GE(named.size(), 20u);

    std::vector<std::string> boxNames;
    BoxWatcher watcher;
    // The name is copied while the box is open: the about box, for one, is a local variable of its
    // handler and is gone once it closes.
    watcher.whileOpen = [&](QMessageBox* box) { boxNames.push_back(box->objectName().toStdString()); };
    ShowMessage("x");
    ShowErrorBox("y");
    ActionNamed("action.help.about")->trigger();
    // Compared in the order the boxes were opened, so a missing or an extra box fails as well as a
    // wrong name.
    EXPECT_EQ(boxNames, (std::vector<std::string>{"dialog.message", "dialog.error", "dialog.about"}));
}

TEST_F(FeaturedFormTest, TheExitItemClosesTheWindow) {
    QMenu* file = BarMenu("文件");
    ASSERT_NE(file, nullptr);
    // The exit item is the last in the file menu, which the test of the commands' order holds
    // fast.
    file->actions().back()->trigger();
    // Waits for the window to disappear, so the test does not depend on the closing being finished
    // when trigger returns.
    EXPECT_TRUE(WaitFor([] { return !Form1->isVisible(); }));
}

TEST_F(FeaturedFormTest, TheHelpMenuTellsTheProgramsVersionAndKeys) {
    QMenu* help = BarMenu("帮助");
    ASSERT_NE(help, nullptr);
    // Compares the whole list, so a second item in the help menu fails here and has to be added to
    // the test.
    ASSERT_EQ(Texts(Items(help)), std::vector<QString>{"关于随机分组(&A)..."});
    BoxWatcher watcher;
    help->actions().front()->trigger();
    ASSERT_EQ(watcher.Boxes().size(), 1u);
    // A reference into the watcher's notes, good while the watcher lives and no further box is
    // recorded.
    const std::string& text = watcher.Boxes()[0].text;
    EXPECT_EQ(watcher.Boxes()[0].title, "关于随机分组");
    EXPECT_NE(text.find("随机分组 " + QCoreApplication::applicationVersion().toStdString()), std::string::npos);
    EXPECT_NE(text.find("Ctrl+V"), std::string::npos);
    // Closing the box must not carry over to the main window, which is its parent.
    EXPECT_TRUE(Form1->isVisible());
}

}  // namespace
