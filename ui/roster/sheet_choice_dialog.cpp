/*
 * Asks in a modal dialog which worksheet to open and returns its zero-based position in the given
 * names, or nothing when the user cancels. The buttons and the list all end in accept or reject,
 * so the choice is read at a single place after exec returns.
 */
#include "ui/roster/sheet_choice_dialog.h"
#include "ui/platform/text_conversion.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

std::optional<std::size_t> AskWorksheet(QWidget* parent, const QString& fileName,
                                        const std::vector<std::string>& sheetNames) {
    // Lives on the stack and is the parent of every widget below, which are therefore deleted with
    // it on each return.
    QDialog dialog(parent);
    dialog.setObjectName(QString::fromLatin1(kSheetChoiceDialogName));
    dialog.setWindowTitle(QStringLiteral("选择工作表"));
    dialog.setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    auto* label = new QLabel(QStringLiteral("“%1”中有%2个工作表，请选择作为名单打开的工作表(&S)：")
                                 .arg(QFileInfo(fileName).fileName())
                                 .arg(sheetNames.size()),
                             &dialog);
    label->setWordWrap(true);
    auto* list = new QListWidget(&dialog);
    list->setObjectName(QString::fromLatin1(kSheetListName));
    list->setAccessibleName(QStringLiteral("工作表"));
    list->setAccessibleDescription(QStringLiteral("上下方向键选择，回车键打开，Esc键取消"));
    // Items are added in the order of the names and never sorted, which is what lets the row
    // number serve as the sheet index.
    for (const std::string& name : sheetNames) list->addItem(QStringFromText(name));
    // Preselects the first sheet, so the dialog can be confirmed at once.
    list->setCurrentRow(0);
    // The &S in the label's text is a shortcut that moves the focus to its buddy, the list.
    label->setBuddy(list);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("打开"));
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    QObject::connect(list, &QListWidget::itemActivated, &dialog, &QDialog::accept);

    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(label);
    layout->addWidget(list);
    layout->addWidget(buttons);
    list->setFocus();
    // Wide enough for the question on two lines at most.
    dialog.setMinimumWidth(400);

    // currentRow() is -1 when no item is current, as with an empty list; the test keeps that from
    // being cast to a huge index.
    if (dialog.exec() != QDialog::Accepted || list->currentRow() < 0) return std::nullopt;
    return static_cast<std::size_t>(list->currentRow());
}
