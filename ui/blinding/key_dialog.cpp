/*
 * Shows the blinding key as a read-only table, one row for each entry, under the bold key warning.
 * The constructor does all the work: it copies the entries' texts into table items, so nothing
 * refers to the key once the dialog is built.
 */
#include "ui/blinding/key_dialog.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "ui/platform/text_conversion.h"

KeyDialog::KeyDialog(QWidget* parent, const run_record::BlindKey& key) : QDialog(parent) {
    setObjectName(QStringLiteral("dialog.key"));
    setWindowTitle(QStringLiteral("揭盲钥匙"));
    setAccessibleName(windowTitle());
    auto* layout = new QVBoxLayout(this);
    auto* warning = new QLabel(QString::fromUtf8(run_record::kKeyWarning));
    warning->setObjectName(QStringLiteral("key.warning"));
    warning->setWordWrap(true);
    warning->setStyleSheet(QStringLiteral("font-weight: bold;"));
    layout->addWidget(warning);
    auto* table = new QTableWidget(static_cast<int>(key.entries.size()), 3);
    table->setObjectName(QStringLiteral("key.table"));
    table->setAccessibleName(QStringLiteral("揭盲钥匙：编码、组别、处理"));
    // The warning is repeated as the table's description because the keyboard starts in the table,
    // past the label that shows it.
    table->setAccessibleDescription(warning->text());
    table->setHorizontalHeaderLabels({QStringLiteral("编码"), QStringLiteral("组别"), QStringLiteral("处理")});
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Tab leaves the table, as in every other box; the arrow keys walk its cells.
    table->setTabKeyNavigation(false);
    table->verticalHeader()->hide();
    for (std::size_t row = 0; row < key.entries.size(); ++row) {
        const run_record::KeyEntry& entry = key.entries[row];
        const QString texts[] = {QStringFromText(entry.code), QStringLiteral("%1组").arg(entry.group),
                                 QStringFromText(entry.treatment)};
        // setItem hands the new item to the table, which deletes it.
        for (int col = 0; col < 3; ++col) table->setItem(static_cast<int>(row), col, new QTableWidgetItem(texts[col]));
    }
    table->resizeColumnsToContents();
    // The columns are first fitted to their texts, then the last one takes the width left over.
    table->horizontalHeader()->setStretchLastSection(true);
    table->setCurrentCell(0, 0);
    layout->addWidget(table);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close);
    buttons->button(QDialogButtonBox::Close)->setText(QStringLiteral("关闭"));
    buttons->button(QDialogButtonBox::Close)->setObjectName(QStringLiteral("key.close"));
    // Close has the reject role in Qt, so the box sends rejected and not accepted when it is
    // pressed.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    resize(480, 320);
    // Focus goes to the table, at the cell made current above, so the arrow keys work at once.
    table->setFocus(Qt::OtherFocusReason);
}
