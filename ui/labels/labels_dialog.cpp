/*
 * A dialog that turns the recorded run into printable labels. Its controls hold the whole state:
 * Layout() and Choice() read them afresh whenever a summary, a preview or a PDF is made. Picking a
 * sheet writes its figures into the number boxes, and each change of a figure, the unit or the
 * cage column refreshes the summary line. The preview and the PDF both build a LabelSheets from
 * the current contents and layout. Cage labels need a cage column, which is tested before labels
 * are built.
 */
#include "ui/labels/labels_dialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "core/number_text.h"
#include "ui/labels/label_sheets_print.h"
#include "ui/platform/buddy_caption.h"
#include "ui/platform/edit_length_guard.h"
#include "ui/platform/file_dialogs.h"
#include "ui/platform/message_boxes.h"
#include "ui/platform/text_conversion.h"
#include "ui/screen_reader/announcements.h"

namespace {

// Made without a parent; the layout it is added to gives it one. One decimal is kept, so a figure
// of 2.54 set here reads back as 2.5.
QDoubleSpinBox* Millimetres(const char* name) {
    auto* box = new QDoubleSpinBox;
    box->setObjectName(QString::fromLatin1(name));
    box->setRange(0, 297);
    box->setDecimals(1);
    box->setSingleStep(0.5);
    box->setSuffix(QStringLiteral(" 毫米"));
    return box;
}

void Tell(QWidget& dialog, const QString& text) {
    ShowMessage(TextFromQString(text));
    // The keyboard back to the dialog, also where no window manager hands it back.
    if (QApplication::activeWindow() == nullptr) dialog.activateWindow();
}

}  // namespace

// The record and the file dialogs are kept by reference and must outlive the dialog. Controls are
// filled before their signals are connected, so nothing refreshes half-built; the ShowLayout call
// near the end brings the first summary.
LabelsDialog::LabelsDialog(QWidget* parent, const run_record::RunRecord& record, labels::GroupNaming naming,
                           const QString& study, FileDialogs& files)
    : QDialog(parent), record_(record), naming_(std::move(naming)), files_(files) {
    setObjectName(QStringLiteral("dialog.labels"));
    setWindowTitle(QStringLiteral("打印标签"));
    setAccessibleName(windowTitle());
    setAccessibleDescription(QStringLiteral("最近一次分组的标签：每只动物一张或每笼一张，印在A4标签纸上"));
    auto* layout = new QVBoxLayout(this);

    unit_ = new QComboBox;
    unit_->setObjectName(QStringLiteral("labels.unit"));
    unit_->addItem(QStringLiteral("每只动物一张"));
    unit_->addItem(QStringLiteral("每笼一张"));
    cageColumn_ = new QComboBox;
    cageColumn_->setObjectName(QStringLiteral("labels.cage-column"));
    cageColumn_->setAccessibleDescription(QStringLiteral("名单中写笼号的列；标题含“笼”或cage的列预先选中"));
    // Entry 0 stands for no column, so design column c sits at entry c + 1: a guess of column 2
    // selects entry 3, and Choice() takes the 1 off again. A record without a design leaves only
    // this entry.
    cageColumn_->addItem(QStringLiteral("（无）"));
    if (record_.design) {
        for (const core::DesignColumn& column : record_.design->columns)
            cageColumn_->addItem(QStringFromText(core::TrimBlanks(column.caption)));
        if (const auto guessed = labels::GuessCageColumn(*record_.design))
            cageColumn_->setCurrentIndex(static_cast<int>(*guessed) + 1);
    }
    study_ = new QLineEdit(study);
    study_->setObjectName(QStringLiteral("labels.study"));
    GuardEditLength(*study_);
    qrCodes_ = new QCheckBox(QStringLiteral("印编号的二维码(&Q)"));
    qrCodes_->setObjectName(QStringLiteral("labels.qr-codes"));
    // Set by hand, as the caption carries the (&Q) shortcut mark.
    qrCodes_->setAccessibleName(QStringLiteral("印编号的二维码"));
    qrCodes_->setChecked(true);
    auto* contents = new QFormLayout;
    contents->addRow(BuddyCaption(QStringLiteral("标签(&U)："), unit_, QStringLiteral("标签")), unit_);
    contents->addRow(BuddyCaption(QStringLiteral("笼号所在列(&C)："), cageColumn_, QStringLiteral("笼号所在列")),
                     cageColumn_);
    contents->addRow(BuddyCaption(QStringLiteral("课题名称或编号(&S)："), study_, QStringLiteral("课题名称或编号")),
                     study_);
    contents->addRow(qrCodes_);
    layout->addLayout(contents);

    auto* sheet = new QGroupBox(QStringLiteral("标签纸"));
    sheet->setObjectName(QStringLiteral("labels.sheet"));
    layout_ = new QComboBox;
    layout_->setObjectName(QStringLiteral("labels.layout"));
    for (const labels::NamedLayout& common : labels::CommonLayouts()) layout_->addItem(QStringFromText(common.caption));
    // Comes last, so its index equals the number of common layouts; ShowLayout knows it by that.
    layout_->addItem(QStringLiteral("自定义版式"));
    rows_ = new QSpinBox;
    rows_->setObjectName(QStringLiteral("labels.rows"));
    columns_ = new QSpinBox;
    columns_->setObjectName(QStringLiteral("labels.columns"));
    // At least 1, so the boxes cannot give a sheet without rows or columns.
    for (QSpinBox* box : {rows_, columns_}) box->setRange(1, labels::kMaxRowsOrColumns);
    marginTop_ = Millimetres("labels.margin-top");
    marginBottom_ = Millimetres("labels.margin-bottom");
    marginLeft_ = Millimetres("labels.margin-left");
    marginRight_ = Millimetres("labels.margin-right");
    columnGap_ = Millimetres("labels.column-gap");
    rowGap_ = Millimetres("labels.row-gap");
    auto* grid = new QGridLayout(sheet);
    // Each logical column takes two grid columns, caption then box: column 1 fills grid columns 2
    // and 3.
    const auto add = [grid](int row, int column, const QString& caption, QWidget* box, const QString& name) {
        grid->addWidget(BuddyCaption(caption, box, name), row, column * 2);
        grid->addWidget(box, row, column * 2 + 1);
    };
    add(0, 0, QStringLiteral("版式(&L)："), layout_, QStringLiteral("版式"));
    add(1, 0, QStringLiteral("行数(&R)："), rows_, QStringLiteral("行数"));
    add(1, 1, QStringLiteral("列数(&O)："), columns_, QStringLiteral("列数"));
    add(2, 0, QStringLiteral("上边距(&T)："), marginTop_, QStringLiteral("上边距"));
    add(2, 1, QStringLiteral("下边距(&B)："), marginBottom_, QStringLiteral("下边距"));
    add(3, 0, QStringLiteral("左边距(&E)："), marginLeft_, QStringLiteral("左边距"));
    add(3, 1, QStringLiteral("右边距(&I)："), marginRight_, QStringLiteral("右边距"));
    add(4, 0, QStringLiteral("列间距(&G)："), columnGap_, QStringLiteral("列间距"));
    add(4, 1, QStringLiteral("行间距(&W)："), rowGap_, QStringLiteral("行间距"));
    layout->addWidget(sheet);

    summary_ = new QLabel;
    summary_->setObjectName(QStringLiteral("labels.summary"));
    summary_->setTextInteractionFlags(Qt::TextSelectableByKeyboard | Qt::TextSelectableByMouse);
    // After the flags, because QLabel changes its focus policy when they are set; the summary can
    // then be reached by Tab and read or copied without a mouse.
    summary_->setFocusPolicy(Qt::TabFocus);
    layout->addWidget(summary_);

    auto* buttons = new QDialogButtonBox;
    // The action role neither accepts nor rejects, so the dialog stays open after a preview or a
    // save.
    auto* preview = buttons->addButton(QStringLiteral("打印预览(&P)..."), QDialogButtonBox::ActionRole);
    preview->setObjectName(QStringLiteral("labels.preview"));
    auto* pdf = buttons->addButton(QStringLiteral("另存为PDF(&D)..."), QDialogButtonBox::ActionRole);
    pdf->setObjectName(QStringLiteral("labels.save-pdf"));
    auto* close = buttons->addButton(QStringLiteral("关闭"), QDialogButtonBox::RejectRole);
    close->setObjectName(QStringLiteral("labels.close"));
    preview->setDefault(true);
    connect(preview, &QPushButton::clicked, this, [this] { Preview(); });
    connect(pdf, &QPushButton::clicked, this, [this] { SavePdf(); });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);

    // The study and QR controls have no connection here; Choice() reads them when labels are
    // built.
    connect(layout_, &QComboBox::currentIndexChanged, this, [this](int index) { ShowLayout(index); });
    connect(unit_, &QComboBox::currentIndexChanged, this, [this] { Refresh(); });
    connect(cageColumn_, &QComboBox::currentIndexChanged, this, [this] { Refresh(); });
    for (QSpinBox* box : {rows_, columns_}) connect(box, &QSpinBox::valueChanged, this, [this] { Refresh(); });
    for (QDoubleSpinBox* box : {marginTop_, marginBottom_, marginLeft_, marginRight_, columnGap_, rowGap_})
        connect(box, &QDoubleSpinBox::valueChanged, this, [this] { Refresh(); });

    QWidget* order[] = {unit_,    cageColumn_, study_,        qrCodes_,    layout_,      rows_,
                        columns_, marginTop_,  marginBottom_, marginLeft_, marginRight_, columnGap_,
                        rowGap_,  summary_,    preview,       pdf,         close};
    // Chained only now, when the layouts have put the widgets into the dialog: setTabOrder needs
    // both of a pair in the same window.
    for (std::size_t i = 1; i < std::size(order); ++i) setTabOrder(order[i - 1], order[i]);
    // Called directly because the box already stood at entry 0 before its signal was connected, so
    // no change would be reported.
    ShowLayout(0);
    unit_->setFocus(Qt::OtherFocusReason);
}

void LabelsDialog::ShowLayout(int index) {
    const auto& common = labels::CommonLayouts();
    // An index of -1, no selection, counts as custom too. Custom writes no figures: the boxes keep
    // those last shown as a starting point.
    const bool custom = index < 0 || index >= static_cast<int>(common.size());
    if (!custom) {
        const labels::SheetLayout& shown = common[static_cast<std::size_t>(index)].layout;
        // Each setValue that changes a box signals Refresh. The flag holds these back, or the
        // summary would be worked out from a mix of the old and new sheet.
        showing_ = true;
        rows_->setValue(shown.rows);
        columns_->setValue(shown.columns);
        marginTop_->setValue(shown.marginTop);
        marginBottom_->setValue(shown.marginBottom);
        marginLeft_->setValue(shown.marginLeft);
        marginRight_->setValue(shown.marginRight);
        columnGap_->setValue(shown.columnGap);
        rowGap_->setValue(shown.rowGap);
        showing_ = false;
    }
    // A common sheet's figures are shown, not edited: they are those of the sheets sold.
    for (QAbstractSpinBox* box : std::initializer_list<QAbstractSpinBox*>{
             rows_, columns_, marginTop_, marginBottom_, marginLeft_, marginRight_, columnGap_, rowGap_})
        box->setReadOnly(!custom);
    // Needed in both cases: the refreshes above were held back, and a switch to custom changes no
    // figure and so signals nothing.
    Refresh();
}

// The page's width and height have no control and keep the defaults of SheetLayout.
labels::SheetLayout LabelsDialog::Layout() const {
    labels::SheetLayout layout;
    layout.rows = rows_->value();
    layout.columns = columns_->value();
    layout.marginTop = marginTop_->value();
    layout.marginBottom = marginBottom_->value();
    layout.marginLeft = marginLeft_->value();
    layout.marginRight = marginRight_->value();
    layout.columnGap = columnGap_->value();
    layout.rowGap = rowGap_->value();
    return layout;
}

labels::LabelChoice LabelsDialog::Choice() const {
    labels::LabelChoice choice;
    // Entry 1 is the cage; any other index, no selection included, means one label a subject.
    choice.unit = unit_->currentIndex() == 1 ? labels::LabelUnit::kCage : labels::LabelUnit::kSubject;
    // With entry 0 the cage column is left as LabelChoice starts it.
    if (cageColumn_->currentIndex() > 0) choice.cageColumn = static_cast<std::size_t>(cageColumn_->currentIndex() - 1);
    choice.study = TextFromQString(study_->text());
    choice.qrCodes = qrCodes_->isChecked();
    return choice;
}

std::vector<labels::LabelContent> LabelsDialog::Contents() const {
    return labels::RecordLabels(record_, Choice(), naming_);
}

// What the sheet holds and needs, or why it cannot be cut.
void LabelsDialog::Refresh() {
    // ShowLayout is still filling the boxes and refreshes once itself when done.
    if (showing_) return;
    const bool cages = unit_->currentIndex() == 1;
    if (cages && cageColumn_->currentIndex() <= 0) {
        summary_->setText(QStringLiteral("每笼一张须先选笼号所在列。"));  // a cage label needs the cage column
        return;
    }
    const labels::SheetLayout layout = Layout();
    // A faulty layout ends here, before its label sizes and the division by labels per page.
    if (const std::string fault = labels::LayoutFault(layout); !fault.empty()) {
        summary_->setText(QStringFromText(fault));
        return;
    }
    std::size_t count = 0;
    // Cages are counted by building their labels; for subjects the sizes of the groups are enough,
    // with no label built.
    if (cages) {
        count = Contents().size();
    } else {
        for (const run_record::RecordedGroup& group : record_.groups) count += group.members.size();
    }
    const int perPage = labels::LabelsPerPage(layout);
    // Rounds up in whole numbers: with 24 a page, 24 labels give 47 / 24 = 1 page, 25 give 48 / 24
    // = 2, and none give 0.
    const std::size_t pages = (count + static_cast<std::size_t>(perPage) - 1) / static_cast<std::size_t>(perPage);
    summary_->setText(QStringLiteral("每张%1×%2毫米，每页%3张；共%4张标签，需%5页。")
                          .arg(labels::LabelWidth(layout), 0, 'f', 1)
                          .arg(labels::LabelHeight(layout), 0, 'f', 1)
                          .arg(perPage)
                          .arg(count)
                          .arg(pages));
}

void LabelsDialog::Preview() {
    if (unit_->currentIndex() == 1 && cageColumn_->currentIndex() <= 0)
        return Tell(*this, QStringLiteral("每笼一张须先选笼号所在列!"));
    // Lives to the end of the command, because the preview paints through it. Its fault comes from
    // planning the actual labels, so it is asked for even though the summary has already tested
    // the layout.
    const LabelSheets sheets(Contents(), Layout());
    if (!sheets.Fault().isEmpty()) return Tell(*this, sheets.Fault());
    sheets.PrintWithPreview(this);
}

// Shows no box itself, so it can be called without the button; for that reason it repeats the cage
// test. Faults of the plan are reported by LabelSheets::WritePdf in the same *error.
bool LabelsDialog::WritePdf(const QString& path, QString* error) const {
    if (unit_->currentIndex() == 1 && cageColumn_->currentIndex() <= 0) {
        if (error != nullptr) *error = QStringLiteral("每笼一张须先选笼号所在列!");
        return false;
    }
    const LabelSheets sheets(Contents(), Layout());
    return sheets.WritePdf(path, error);
}

void LabelsDialog::SavePdf() {
    // Refused before a file is asked for, when nothing could be written.
    if (unit_->currentIndex() == 1 && cageColumn_->currentIndex() <= 0)
        return Tell(*this, QStringLiteral("每笼一张须先选笼号所在列!"));
    // Tests the layout alone, without building labels. A fault found only in planning them comes
    // back from WritePdf, after the file has been chosen.
    if (const std::string fault = labels::LayoutFault(Layout()); !fault.empty())
        return Tell(*this, QStringFromText(fault));
    QString path = files_.SavePath(this, QStringLiteral("标签另存为PDF"),
                                   QStringLiteral("标签-第%1次运行.pdf").arg(record_.runNumber),
                                   QStringLiteral("PDF 文件 (*.pdf)"));
    // An empty path ends the command without a message.
    if (path.isEmpty()) return;
    // Added only when the name has no suffix: "a" becomes "a.pdf", while "a.b" already has the
    // suffix "b" and stays as it is.
    if (QFileInfo(path).suffix().isEmpty()) path += QStringLiteral(".pdf");
    QString error;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool written = WritePdf(path, &error);
    // Restored before the result is told, so that a message box does not open under the wait
    // cursor.
    QApplication::restoreOverrideCursor();
    if (!written) return Tell(*this, error);
    // Announced on the parent's top-level window, not on this dialog; without a parent nothing is
    // announced.
    if (QWidget* window = parentWidget())
        Announce(*window->window(), FileDoneAnnouncement(QStringLiteral("已保存标签PDF"), path));
}
