/*
 * Adds the about item to the help menu and shows the program's version, purpose and keys in a
 * modal box. The text is made anew at each trigger, so it tells the application version as it
 * stands then.
 */
#include "ui/about_command.h"

#include <QAction>
#include <QCoreApplication>
#include <QMessageBox>

#include "grouping_version.h"
#include "ui/Unit1.h"
#include "ui/window_menus.h"

QString AboutText() {
    QString version = QCoreApplication::applicationVersion();
    // Falls back on the version built in when the application object was given none.
    if (version.isEmpty()) version = QStringLiteral(GROUPING_VERSION);
    return QStringLiteral(
               "随机分组 %1\n\n"
               "把受试动物按体重随机分成人数相等的若干组，使相邻两组的体重和之差在误差范围以内。\n\n"
               "输入：总数量、分组数、误差，名单中每行一个编号和体重（可从电子表格粘贴，Ctrl+V）。\n"
               "按“随机分组”开始；结果可复制（Ctrl+C）、导出为CSV或Excel，"
               "分组统计（Ctrl+T）显示各组的体重和与偏差，运行记录可保存、打印并核对。\n\n"
               "名单中：Enter 从编号到体重、再到下一行的编号；方向键在文字末尾时移到相邻格；"
               "Delete 清除选中的格；Ctrl+Z 撤消。")
        .arg(version);
}

void AddAboutCommand(TForm1& form, const WindowMenus& menus) {
    QAction* about = menus.help->addAction(QStringLiteral("关于随机分组(&A)..."));
    about->setObjectName(QStringLiteral("action.help.about"));
    // On macOS, Qt moves an item with this role into the application menu.
    about->setMenuRole(QAction::AboutRole);
    QObject::connect(about, &QAction::triggered, &form, [&form] {
        QMessageBox box(QMessageBox::Information, QStringLiteral("关于随机分组"), AboutText(), QMessageBox::Close,
                        &form);
        box.setObjectName(QStringLiteral("dialog.about"));
        // Keeps Qt from guessing at markup, so the text's line breaks show as written.
        box.setTextFormat(Qt::PlainText);
        box.exec();
        // The keyboard goes back to the window, where a window manager would not send it.
        form.activateWindow();
    });
}
