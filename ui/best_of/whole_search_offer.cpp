#include "ui/best_of/whole_search_offer.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

bool OfferWholeSearch(QWidget& window, const QString& line) {
    QMessageBox box(&window);
    box.setObjectName(QStringLiteral("dialog.verify-whole-search"));
    box.setWindowTitle(QStringLiteral("核对运行记录"));
    box.setIcon(QMessageBox::NoIcon);
    box.setTextFormat(Qt::PlainText);
    box.setText(line);
    box.setInformativeText(QString::fromUtf8(kWholeSearchOfferNote));
    QPushButton* whole = box.addButton(QStringLiteral("完整重算(&F)"), QMessageBox::AcceptRole);
    whole->setObjectName(QStringLiteral("verify.whole-search"));
    QPushButton* close = box.addButton(QStringLiteral("关闭"), QMessageBox::RejectRole);
    close->setObjectName(QStringLiteral("verify.close"));
    // Enter closes, as every box of the program's does; the whole search takes a choice.
    box.setDefaultButton(close);
    box.setEscapeButton(close);
    box.setWindowModality(Qt::ApplicationModal);
    box.exec();
    // The keyboard back to the window, also where no window manager hands it back.
    if (QApplication::activeWindow() == nullptr) window.activateWindow();
    return box.clickedButton() == whole;
}
