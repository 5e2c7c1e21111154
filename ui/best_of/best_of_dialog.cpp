#include "ui/best_of/best_of_dialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QThread>
#include <QVBoxLayout>

#include "core/best_of_search.h"
#include "ui/platform/buddy_caption.h"
#include "ui/platform/message_boxes.h"

namespace {

// Room for every N that is refused with the message rather than cut short:
// the message names the limits, a silent cut would not.
constexpr int kAttemptsTextLimit = 64;

}  // namespace

BestOfDialog::BestOfDialog(QWidget* parent, const BestOfSettings& settings) : QDialog(parent), settings_(settings) {
    setObjectName(QStringLiteral("dialog.best-of"));
    setWindowTitle(QStringLiteral("择优分组"));
    setAccessibleName(QStringLiteral("择优分组"));

    on_ = new QCheckBox(QStringLiteral("从多次尝试中选出最均衡的分组(&B)"));
    on_->setObjectName(QStringLiteral("best-of.on"));
    on_->setChecked(settings.on);
    attempts_ = new QLineEdit(settings.attemptsText);
    attempts_->setObjectName(QStringLiteral("best-of.attempts"));
    attempts_->setMaxLength(kAttemptsTextLimit);
    threads_ = new QSpinBox;
    threads_->setObjectName(QStringLiteral("best-of.threads"));
    threads_->setRange(0, static_cast<int>(core::kMaxSearchThreads));
    // 0 reads as every core, with their number.
    threads_->setSpecialValueText(QStringLiteral("全部（%1个）").arg(QThread::idealThreadCount()));
    threads_->setValue(static_cast<int>(settings.threads));

    auto* note = new QLabel(QStringLiteral(
        "按“随机分组”时，依次做N次尝试（与普通分组的前N次尝试相同），每次按所有组两两比较打分："
        "最大相差除以误差；选出得分最小的一次（得分相同取最早的）。结果与线程数无关，可由运行记录核对。"));
    note->setWordWrap(true);
    note->setObjectName(QStringLiteral("best-of.note"));

    auto* form = new QFormLayout;
    form->addRow(BuddyCaption(QStringLiteral("尝试次数(&N)："), attempts_, QStringLiteral("尝试次数")), attempts_);
    form->addRow(BuddyCaption(QStringLiteral("线程数(&T)："), threads_, QStringLiteral("线程数")), threads_);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("确定"));
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("best-of.ok"));
    buttons->button(QDialogButtonBox::Ok)->setDefault(true);
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("取消"));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("best-of.cancel"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(on_, &QCheckBox::toggled, this, [this] { EnableControls(); });
    // Enter in a box accepts, also after Tab has passed 取消 (which, focused,
    // becomes the default and would otherwise stay so); on a button it presses that button.
    QPushButton* ok = buttons->button(QDialogButtonBox::Ok);
    connect(qApp, &QApplication::focusChanged, this, [this, ok](QWidget*, QWidget* now) {
        if (now != nullptr && isAncestorOf(now) && qobject_cast<QPushButton*>(now) == nullptr) ok->setDefault(true);
    });

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(on_);
    layout->addLayout(form);
    layout->addWidget(note);
    layout->addWidget(buttons);
    setMinimumWidth(420);
    EnableControls();
    on_->setFocus(Qt::OtherFocusReason);
}

void BestOfDialog::EnableControls() {
    attempts_->setEnabled(on_->isChecked());
    threads_->setEnabled(on_->isChecked());
}

void BestOfDialog::accept() {
    const std::optional<std::uint32_t> attempts = core::ReadSearchAttempts(attempts_->text().toStdString());
    if (on_->isChecked() && !attempts) {
        ShowMessage(core::kMsgSearchAttemptsRefused);
        attempts_->setFocus(Qt::OtherFocusReason);
        attempts_->selectAll();
        return;
    }
    settings_.on = on_->isChecked();
    // Switched off, a number that would be refused is not kept: the last good one stays.
    if (attempts) settings_.attemptsText = QString::number(*attempts);
    settings_.threads = static_cast<unsigned>(threads_->value());
    QDialog::accept();
}
