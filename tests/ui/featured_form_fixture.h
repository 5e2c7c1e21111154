#pragma once

// The main window as the program starts it: with the menu bar, the roster
// commands and the other added features attached before it is shown.

#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QTest>
#include <QTimer>
#include <functional>

#include "form_fixture.h"
#include "ui/roster/edit_commands.h"
#include "ui/roster/file_commands.h"
#include "ui/roster/roster_commands.h"
#include "ui/window_features.h"

namespace ui_testing {

class FeaturedFormTest : public FormTest {
protected:
    void BeforeShow() override { AttachWindowFeatures(*Form1); }

    static RosterCommands& Commands() { return *RosterCommandsOf(*Form1); }
    static EditCommands& Edits() { return Commands().Edits(); }
    static FileCommands& Files() { return Commands().Files(); }
    // An action of the window by its object name (window_menus.h).
    static QAction* ActionNamed(const char* name) {
        QAction* action = Form1->findChild<QAction*>(QString::fromLatin1(name));
        EXPECT_NE(action, nullptr) << name;
        return action;
    }
    static TStringGrid* Roster() { return Form1->StringGrid1; }
    static TStringGrid* Result() { return Form1->StringGrid2; }

    // Puts the focus into the roster's cell editor on (col, row).
    static QLineEdit* EditRosterCell(std::int32_t col, std::int32_t row) {
        Roster()->SetCol(col);
        Roster()->SetRow(row);
        QLineEdit* editor = Roster()->CellEditor();
        editor->setFocus(Qt::MouseFocusReason);
        EXPECT_TRUE(WaitFor([editor] { return editor->hasFocus(); }));
        return editor;
    }

    static void SetClipboardText(const QString& text) { QGuiApplication::clipboard()->setText(text); }
    static void SetClipboardHtmlOnly(const QString& html) {
        auto* data = new QMimeData;
        data->setHtml(html);
        QGuiApplication::clipboard()->setMimeData(data);
    }
    static std::string ClipboardText() { return QGuiApplication::clipboard()->text().toStdString(); }

    static void SetRoster(const std::vector<std::pair<std::string, std::string>>& subjects) {
        Roster()->SetRowCount(static_cast<std::int32_t>(subjects.size()) + 1);
        for (std::size_t i = 0; i < subjects.size(); ++i) {
            Roster()->SetCells(0, static_cast<std::int32_t>(i + 1), subjects[i].first);
            Roster()->SetCells(1, static_cast<std::int32_t>(i + 1), subjects[i].second);
        }
    }

    // The roster's subject rows as (ID, weight) pairs.
    static std::vector<std::pair<std::string, std::string>> RosterRows() {
        std::vector<std::pair<std::string, std::string>> rows;
        for (std::int32_t row = 1; row < Roster()->RowCount(); ++row) {
            rows.emplace_back(Roster()->Cells(0, row), Roster()->Cells(1, row));
        }
        return rows;
    }

    // The menu of the bar whose title begins with `title`.
    static QMenu* BarMenu(const QString& title) {
        for (QAction* action : Form1->MenuBar()->actions()) {
            if (action->text().startsWith(title)) return action->menu();
        }
        return nullptr;
    }
};

// Calls `whilePopup` with the first popup menu that opens, then closes it.
class PopupWatcher {
public:
    explicit PopupWatcher(std::function<void(QMenu*)> whilePopup) : whilePopup_(std::move(whilePopup)) {
        timer_.setInterval(5);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (menu == nullptr || !menu->isVisible() || seen_) return;
            seen_ = true;
            whilePopup_(menu);
            menu->close();
        });
        timer_.start();
    }
    bool Seen() const { return seen_; }

private:
    std::function<void(QMenu*)> whilePopup_;
    QTimer timer_;
    bool seen_ = false;
};

}  // namespace ui_testing
