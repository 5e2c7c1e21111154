// The reference for the start-up benchmark: a bare QMainWindow with a menu
// bar and a status bar, in the program's style, size and place, and nothing
// else. Built with the program's compile and link flags.
//
//   startup_bare_window            the program's menu titles and a status text (Chinese)
//   startup_bare_window --latin    the same in Latin letters: no CJK face is needed
//   startup_bare_window --serif    with the window's own captions in its serif face on a
//                                  label as well: the faces the program's first paint needs
//
// Built twice: as it is, and linked with every library the program links
// (startup_bare_window_linked), so that the benchmark can show what the
// libraries alone and the faces alone cost a window.

#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>
#include <QStatusBar>
#include <QStyleFactory>
#include <cstring>

#include "ui/platform/first_paint_probe.h"
#include "ui/platform/fonts.h"

int main(int argc, char* argv[]) {
    const bool latin = argc > 1 && std::strcmp(argv[1], "--latin") == 0;
    const bool serif = argc > 1 && std::strcmp(argv[1], "--serif") == 0;
    QApplication application(argc, argv);
    if (QStyle* fusion = QStyleFactory::create(QStringLiteral("Fusion"))) QApplication::setStyle(fusion);

    QMainWindow window;
    window.setWindowTitle(latin ? QStringLiteral("Grouping") : QStringLiteral("随机分组"));
    const char* const chinese[] = {"文件(&F)", "编辑(&E)", "分组(&G)", "帮助(&H)"};
    const char* const english[] = {"&File", "&Edit", "&Grouping", "&Help"};
    for (const char* title : latin ? english : chinese) window.menuBar()->addMenu(QString::fromUtf8(title));
    window.statusBar()->showMessage(latin ? QStringLiteral("Ready") : QStringLiteral("提示"));
    if (serif) {
        auto* captions = new QLabel(
            QStringLiteral("总数量： 分组数： 误　差＜ 随机分组 退　出 输入编号、体重： 分组结果： 编号 体重"));
        captions->setFont(SongStyleFont(13));
        window.setCentralWidget(captions);
    }
    window.setGeometry(192, 114, 688, 446);
    ReportFirstPaintWhenAsked(&window);
    window.show();
    return QApplication::exec();
}
