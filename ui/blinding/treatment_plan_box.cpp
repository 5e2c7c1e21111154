/*
 * Holds the controls for the treatments, the blind coding and the study's details, and turns them
 * into a plan and back. ShowPlan fills the controls and Plan reads them; no plan is kept in
 * between, so the controls are the single state. Fault judges what Plan would return at that
 * moment.
 */
#include "ui/blinding/treatment_plan_box.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

#include "core/number_text.h"
#include "ui/platform/buddy_caption.h"
#include "ui/platform/edit_length_guard.h"
#include "ui/platform/text_conversion.h"

namespace {

// The order is that of the coding box's rows: Plan indexes this array with the chosen row, and
// ShowPlan has the same rows written out as 0, 1 and 2. A new coding has to be placed alike in all
// three.
constexpr core::BlindCoding kCodings[] = {core::BlindCoding::kNone, core::BlindCoding::kLetters,
                                          core::BlindCoding::kDigits};

}  // namespace

TreatmentPlanBox::TreatmentPlanBox(QWidget* parent) : QGroupBox(QStringLiteral("处理与盲法"), parent) {
    setObjectName(QStringLiteral("design.plan"));
    treatments_ = new QPlainTextEdit;
    treatments_->setObjectName(QStringLiteral("design.treatments"));
    treatments_->setTabChangesFocus(true);  // Tab leaves the box, as in every other box
    treatments_->setAccessibleDescription(QStringLiteral("每行一个处理，第1行为1组的处理；不填则各组按组号称呼"));
    treatments_->setPlaceholderText(QStringLiteral("溶媒对照\n低剂量\n中剂量\n高剂量"));
    // Four lines in view, as many groups as most studies have.
    treatments_->setFixedHeight(treatments_->fontMetrics().lineSpacing() * 4 + 2 * treatments_->frameWidth() + 8);
    coding_ = new QComboBox;
    coding_->setObjectName(QStringLiteral("design.blinding"));
    coding_->addItem(QStringLiteral("不编码"));
    coding_->addItem(QStringLiteral("字母（A、B、C…）"));
    coding_->addItem(QStringLiteral("三位数字（随机）"));
    coding_->setAccessibleDescription(
        QStringLiteral("分组后随机给每组一个编码；分组结果、统计和导出只显示编码，揭盲钥匙单独保存"));
    study_ = new QLineEdit;
    study_->setObjectName(QStringLiteral("design.study"));
    operator_ = new QLineEdit;
    operator_->setObjectName(QStringLiteral("design.operator"));
    remarks_ = new QLineEdit;
    remarks_->setObjectName(QStringLiteral("design.remarks"));
    // The three single-line boxes get the shared length guard; the treatments box is a multi-line
    // control and is not among them.
    for (QLineEdit* box : {study_, operator_, remarks_}) GuardEditLength(*box);
    auto* form = new QFormLayout(this);
    form->addRow(BuddyCaption(QStringLiteral("各组处理(&M)："), treatments_, QStringLiteral("各组处理")), treatments_);
    form->addRow(BuddyCaption(QStringLiteral("盲法编码(&K)："), coding_, QStringLiteral("盲法编码")), coding_);
    form->addRow(BuddyCaption(QStringLiteral("研究名称或编号(&Y)："), study_, QStringLiteral("研究名称或编号")),
                 study_);
    form->addRow(BuddyCaption(QStringLiteral("操作者(&Z)："), operator_, QStringLiteral("操作者")), operator_);
    form->addRow(BuddyCaption(QStringLiteral("备注(&J)："), remarks_, QStringLiteral("备注")), remarks_);
}

// Replaces the content of all five controls. Treatments are joined one to a line, so the first
// stands for group 1, and a coding other than letters or digits shows as the first row, 不编码.
void TreatmentPlanBox::ShowPlan(const core::TreatmentPlan& plan) {
    QStringList lines;
    for (const std::string& treatment : plan.treatments) lines.push_back(QStringFromText(treatment));
    treatments_->setPlainText(lines.join(QLatin1Char('\n')));
    coding_->setCurrentIndex(plan.coding == core::BlindCoding::kLetters  ? 1
                             : plan.coding == core::BlindCoding::kDigits ? 2
                                                                         : 0);
    study_->setText(QStringFromText(plan.study.name));
    operator_->setText(QStringFromText(plan.study.operatorName));
    remarks_->setText(QStringFromText(plan.study.remarks));
}

core::TreatmentPlan TreatmentPlanBox::Plan() const {
    core::TreatmentPlan plan;
    // Blank lines after the last treatment are no treatment.
    QStringList lines = treatments_->toPlainText().split(QLatin1Char('\n'));
    while (!lines.isEmpty() && lines.back().trimmed().isEmpty()) lines.pop_back();
    // Blank lines between treatments stay as empty entries, so that a line's place still gives its
    // group: 对照, a blank line, 高剂量 and two more blank lines make three entries, the second empty.
    // Fault can then report the gap instead of the third group's treatment sliding to the second.
    for (const QString& line : lines) plan.treatments.push_back(core::TrimBlanks(TextFromQString(line)));
    // A combo box without a current row gives -1, which max turns into 0, no coding. The study's
    // texts below are taken as typed, while the treatments above are trimmed.
    plan.coding = kCodings[std::max(0, coding_->currentIndex())];
    plan.study.name = TextFromQString(study_->text());
    plan.study.operatorName = TextFromQString(operator_->text());
    plan.study.remarks = TextFromQString(remarks_->text());
    return plan;
}

QString TreatmentPlanBox::Fault() const {
    const core::TreatmentPlan plan = Plan();
    // No treatments at all is a valid plan, whatever the coding, and is not passed on to the
    // check.
    if (plan.treatments.empty()) return {};
    // The group count is the run's; here the treatments are checked among themselves.
    return QStringFromText(core::TreatmentPlanRefusal(plan, static_cast<std::int32_t>(plan.treatments.size())));
}

// The same order as the form's rows. The design dialog sets these controls into its own Tab chain,
// so a control added to the form belongs here too.
std::vector<QWidget*> TreatmentPlanBox::TabOrder() const { return {treatments_, coding_, study_, operator_, remarks_}; }
