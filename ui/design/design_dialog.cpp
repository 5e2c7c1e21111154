/*
 * Edits a design in design_, the dialog's own copy of the one handed in. ShowDesign fills the
 * controls from a whole design; StoreColumn and StoreOptions then write columns and options back
 * as the user changes them, while the seed and the treatment plan stay in their controls until
 * accept or SaveFile reads them. Those two ask Fault first and stop with its message if there is
 * one. Row i of the column list stands for design_.columns[i], so adding, removing and moving have
 * to change both.
 */
#include "ui/design/design_dialog.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <algorithm>
#include <set>

#include "core/number_text.h"
#include "core/run_error.h"
#include "ui/blinding/treatment_plan_box.h"
#include "ui/design/design_limits.h"
#include "ui/platform/buddy_caption.h"
#include "ui/platform/edit_length_guard.h"
#include "ui/platform/message_boxes.h"
#include "ui/platform/text_conversion.h"

namespace {

// The role box is filled in this order, and StoreColumn turns the chosen row back into a role by
// indexing here. RoleIndex is the same mapping the other way, so a role added or moved here has to
// change there too.
constexpr core::ColumnRole kRoles[] = {core::ColumnRole::kNote, core::ColumnRole::kStratum, core::ColumnRole::kMeasure};
// Serves the weight box and the column's reading box alike: row 0 is whole numbers, row 1
// decimals. ReadingIndex has to agree with it.
constexpr core::WeightReading kReadings[] = {core::WeightReading::kWholeNumber, core::WeightReading::kDecimal};

int RoleIndex(core::ColumnRole role) {
    return role == core::ColumnRole::kNote ? 0 : role == core::ColumnRole::kStratum ? 1 : 2;
}
int ReadingIndex(core::WeightReading reading) { return reading == core::WeightReading::kDecimal ? 1 : 0; }

QString Quoted(const std::string& text) { return QStringLiteral("“%1”").arg(QStringFromText(text)); }

// A seed the user typed: decimal digits, blanks around allowed, within 32 bits.
std::optional<std::uint32_t> ReadSeed(const QString& text) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty() || trimmed.size() > 10) return std::nullopt;  // the largest seed has ten digits
    // Ten digits reach at most 9999999999, which 64 bits hold, so the value cannot wrap before it
    // is compared: 4294967295 passes and 4294967296 is refused. Leading zeros count towards the
    // ten digits.
    std::uint64_t value = 0;
    for (const QChar c : trimmed) {
        // Compared with 0 and 9 directly because QChar::isDigit also accepts digits of other
        // scripts, such as full-width ones, for which the subtraction below would give a wrong
        // value.
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return std::nullopt;
        value = value * 10 + static_cast<std::uint64_t>(c.unicode() - u'0');
    }
    if (value > 0xFFFFFFFFull) return std::nullopt;
    return static_cast<std::uint32_t>(value);
}

}  // namespace

void DesignDialog::Tell(const QString& text) {
    ShowMessage(TextFromQString(text));
    // The keyboard back to the dialog, also where no window manager hands it back.
    if (QApplication::activeWindow() == nullptr) activateWindow();
}

// Used for the role box and for the list's items, so both show the same word. There is no default
// case, which lets a compiler warn here when a role is added; a role not handled reads as 备注.
QString RoleCaption(core::ColumnRole role) {
    switch (role) {
        case core::ColumnRole::kStratum: return QStringLiteral("分层");
        case core::ColumnRole::kMeasure: return QStringLiteral("均衡指标");
        case core::ColumnRole::kNote: break;
    }
    return QStringLiteral("备注");
}

QString ReadingCaption(core::WeightReading reading) {
    return reading == core::WeightReading::kDecimal ? QStringLiteral("含小数") : QStringLiteral("整数");
}

// Builds all controls first and shows the design last: filling them sends signals that end in
// EnableControls, which touches the column controls and the seed controls alike, so both groups
// have to exist by then.
DesignDialog::DesignDialog(QWidget* parent, const core::Design& design, DesignFileAccess files)
    : QDialog(parent), files_(std::move(files)) {
    setObjectName(QStringLiteral("dialog.design"));
    setWindowTitle(QStringLiteral("分组设计"));
    setAccessibleName(windowTitle());
    setAccessibleDescription(QStringLiteral("名单在编号、体重之后的列及其用途、随机种子"));
    auto* layout = new QVBoxLayout(this);
    BuildColumnsBox();
    // BuildColumnsBox leaves its box as a named child of the dialog, and it is found again by that
    // name; the two strings have to match. The seed box is fetched in the same way.
    layout->addWidget(findChild<QGroupBox*>(QStringLiteral("design.columns")));

    withinStrata_ = new QCheckBox(QStringLiteral("在每个分层内也检验均衡(&B)"));
    withinStrata_->setObjectName(QStringLiteral("design.within-strata"));
    withinStrata_->setAccessibleName(QStringLiteral("在每个分层内也检验均衡"));
    weightReading_ = new QComboBox;
    weightReading_->setObjectName(QStringLiteral("design.weight-reading"));
    for (const core::WeightReading reading : kReadings) weightReading_->addItem(ReadingCaption(reading));
    auto* options = new QFormLayout;
    options->addRow(withinStrata_);
    options->addRow(BuddyCaption(QStringLiteral("体重读法(&W)："), weightReading_, QStringLiteral("体重读法")),
                    weightReading_);
    layout->addLayout(options);

    BuildSeedBox();
    layout->addWidget(findChild<QGroupBox*>(QStringLiteral("design.seed")));
    plan_ = new TreatmentPlanBox(this);
    layout->addWidget(plan_);

    auto* fileButtons = new QHBoxLayout;
    auto* open = new QPushButton(QStringLiteral("打开设计文件(&F)..."));
    open->setObjectName(QStringLiteral("design.open"));
    auto* save = new QPushButton(QStringLiteral("保存设计文件(&V)..."));
    save->setObjectName(QStringLiteral("design.save"));
    auto* clear = new QPushButton(QStringLiteral("清除设计(&L)"));
    clear->setObjectName(QStringLiteral("design.clear"));
    clear->setAccessibleDescription(QStringLiteral("去掉所有设计列，体重按整数读，种子用程序启动后的随机序列"));
    for (QPushButton* button : {open, save, clear}) {
        button->setAutoDefault(false);  // Enter anywhere accepts the dialog
        fileButtons->addWidget(button);
    }
    fileButtons->addStretch();
    layout->addLayout(fileButtons);
    connect(open, &QPushButton::clicked, this, [this] { OpenFile(); });
    connect(save, &QPushButton::clicked, this, [this] { SaveFile(); });
    connect(clear, &QPushButton::clicked, this, [this] { ClearDesign(); });

    // Made in the dialog, so that 确定 is the dialog's own default: Enter
    // accepts even after the keyboard has passed over 取消.
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("确定"));
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("design.ok"));
    buttons->button(QDialogButtonBox::Ok)->setDefault(true);
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("取消"));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("design.cancel"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);

    // Connected after the reading box got its items, because the first item added to an empty
    // combo box becomes current and sends currentIndexChanged.
    connect(withinStrata_, &QCheckBox::toggled, this, [this] { StoreOptions(); });
    connect(weightReading_, &QComboBox::currentIndexChanged, this, [this] { StoreOptions(); });

    // Tab follows the reading order: the columns, their editor, the options, the seed, the files, OK.
    std::vector<QWidget*> order = {columnList_,
                                   addColumn_,
                                   removeColumn_,
                                   moveUp_,
                                   moveDown_,
                                   caption_,
                                   role_,
                                   tolerance_,
                                   reading_,
                                   withinStrata_,
                                   weightReading_,
                                   processSeed_,
                                   typedSeed_,
                                   systemSeed_,
                                   seedNumber_,
                                   open,
                                   save,
                                   clear,
                                   buttons->button(QDialogButtonBox::Ok),
                                   buttons->button(QDialogButtonBox::Cancel)};
    const std::vector<QWidget*> planOrder = plan_->TabOrder();
    // The plan's controls go in just ahead of the open button, so Tab runs from the seed number
    // through treatments, coding, study, operator and remarks to the file buttons.
    order.insert(std::find(order.begin(), order.end(), open), planOrder.begin(), planOrder.end());  // before the files
    // Each call links one neighbour to the next. It comes after the layouts are in place, since Qt
    // links just widgets of the same window and these got their parent when they were laid out.
    for (std::size_t i = 1; i < order.size(); ++i) setTabOrder(order[i - 1], order[i]);

    ShowDesign(design);
    columnList_->setFocus(Qt::OtherFocusReason);
}

// Makes the column list, its buttons and the editor for the selected column. Selecting a row goes
// through ShowColumn, which loads the editor; a change in the editor goes through StoreColumn,
// which saves it to the same row.
void DesignDialog::BuildColumnsBox() {
    auto* box = new QGroupBox(QStringLiteral("编号、体重之后的列"), this);
    box->setObjectName(QStringLiteral("design.columns"));
    columnList_ = new QListWidget;
    columnList_->setObjectName(QStringLiteral("design.column-list"));
    columnList_->setMinimumWidth(300);  // a measure shows its caption, tolerance and reading in full
    auto* listLabel = BuddyCaption(QStringLiteral("设计列(&I)："), columnList_, QStringLiteral("设计列"));
    addColumn_ = new QPushButton(QStringLiteral("添加列(&A)"));
    addColumn_->setObjectName(QStringLiteral("design.add-column"));
    removeColumn_ = new QPushButton(QStringLiteral("删除列(&D)"));
    removeColumn_->setObjectName(QStringLiteral("design.remove-column"));
    moveUp_ = new QPushButton(QStringLiteral("上移(&U)"));
    moveUp_->setObjectName(QStringLiteral("design.move-up"));
    moveDown_ = new QPushButton(QStringLiteral("下移(&N)"));
    moveDown_->setObjectName(QStringLiteral("design.move-down"));
    auto* listButtons = new QVBoxLayout;
    for (QPushButton* button : {addColumn_, removeColumn_, moveUp_, moveDown_}) {
        button->setAutoDefault(false);
        listButtons->addWidget(button);
    }
    listButtons->addStretch();

    caption_ = new QLineEdit;
    caption_->setObjectName(QStringLiteral("design.caption"));
    GuardEditLength(*caption_);
    role_ = new QComboBox;
    role_->setObjectName(QStringLiteral("design.role"));
    for (const core::ColumnRole role : kRoles) role_->addItem(RoleCaption(role));
    tolerance_ = new QLineEdit;
    tolerance_->setObjectName(QStringLiteral("design.tolerance"));
    GuardEditLength(*tolerance_);
    reading_ = new QComboBox;
    reading_->setObjectName(QStringLiteral("design.reading"));
    for (const core::WeightReading reading : kReadings) reading_->addItem(ReadingCaption(reading));
    auto* editor = new QFormLayout;
    editor->addRow(BuddyCaption(QStringLiteral("列标题(&C)："), caption_, QStringLiteral("列标题")), caption_);
    editor->addRow(BuddyCaption(QStringLiteral("用途(&R)："), role_, QStringLiteral("用途")), role_);
    editor->addRow(BuddyCaption(QStringLiteral("误差＜(&T)："), tolerance_, QStringLiteral("误差")), tolerance_);
    editor->addRow(BuddyCaption(QStringLiteral("读法(&E)："), reading_, QStringLiteral("读法")), reading_);
    tolerance_->setAccessibleDescription(QStringLiteral("均衡指标的相对误差，如0.05"));

    auto* listColumn = new QVBoxLayout;
    listColumn->addWidget(listLabel);
    listColumn->addWidget(columnList_);
    auto* row = new QHBoxLayout(box);
    row->addLayout(listColumn, 2);
    row->addLayout(listButtons);
    row->addLayout(editor, 3);

    connect(columnList_, &QListWidget::currentRowChanged, this, [this](int index) { ShowColumn(index); });
    connect(addColumn_, &QPushButton::clicked, this, [this] { AddColumn(); });
    connect(removeColumn_, &QPushButton::clicked, this, [this] { RemoveColumn(); });
    connect(moveUp_, &QPushButton::clicked, this, [this] { MoveColumn(-1); });
    connect(moveDown_, &QPushButton::clicked, this, [this] { MoveColumn(+1); });
    // The four editor signals share one handler that stores the whole column. They are connected
    // after the combo boxes are filled, so filling them stores nothing.
    connect(caption_, &QLineEdit::textChanged, this, [this] { StoreColumn(); });
    connect(role_, &QComboBox::currentIndexChanged, this, [this] { StoreColumn(); });
    connect(tolerance_, &QLineEdit::textChanged, this, [this] { StoreColumn(); });
    connect(reading_, &QComboBox::currentIndexChanged, this, [this] { StoreColumn(); });
}

void DesignDialog::BuildSeedBox() {
    auto* box = new QGroupBox(QStringLiteral("随机种子"), this);
    box->setObjectName(QStringLiteral("design.seed"));
    processSeed_ = new QRadioButton(QStringLiteral("程序启动后的随机序列(&P)"));
    processSeed_->setObjectName(QStringLiteral("design.seed-process"));
    typedSeed_ = new QRadioButton(QStringLiteral("指定种子(&S)"));
    typedSeed_->setObjectName(QStringLiteral("design.seed-typed"));
    systemSeed_ = new QRadioButton(QStringLiteral("操作系统随机数(&O)"));
    systemSeed_->setObjectName(QStringLiteral("design.seed-system"));
    systemSeed_->setAccessibleDescription(QStringLiteral("每次分组时从操作系统取一个新种子，记入运行记录"));
    // The group makes the three choices exclusive, so checking one releases the others.
    seedChoice_ = new QButtonGroup(this);
    seedChoice_->addButton(processSeed_, 0);
    seedChoice_->addButton(typedSeed_, 1);
    seedChoice_->addButton(systemSeed_, 2);
    seedNumber_ = new QLineEdit;
    seedNumber_->setObjectName(QStringLiteral("design.seed-number"));
    seedNumber_->setAccessibleName(QStringLiteral("种子数值"));
    seedNumber_->setAccessibleDescription(QStringLiteral("0到4294967295之间的整数"));
    // Not cut to ten digits: a longer number is refused whole by OK, never read as another seed.
    GuardEditLength(*seedNumber_);
    auto* typedRow = new QHBoxLayout;
    typedRow->addWidget(typedSeed_);
    typedRow->addWidget(seedNumber_);
    typedRow->addStretch();
    auto* column = new QVBoxLayout(box);
    column->addWidget(processSeed_);
    column->addLayout(typedRow);
    column->addWidget(systemSeed_);
    // A change of choice sends this signal twice, for the button released and for the one checked.
    // Reacting to the checked one is enough, as the seed number's state depends just on which is
    // checked in the end.
    connect(seedChoice_, &QButtonGroup::idToggled, this, [this](int, bool checked) {
        if (checked) EnableControls();
    });
}

// Replaces what the dialog holds and shows with a whole design, at the start, after a file was
// opened and when the design is cleared.
void DesignDialog::ShowDesign(const core::Design& design) {
    design_ = design;
    showing_ = true;
    columnList_->clear();
    for (std::size_t i = 0; i < design_.columns.size(); ++i) {
        // The item has to be in the list before RefreshItem can set its text.
        columnList_->addItem(QString());
        RefreshItem(static_cast<int>(i));
    }
    withinStrata_->setChecked(design_.balanceWithinStrata);
    weightReading_->setCurrentIndex(ReadingIndex(design_.weights));
    switch (design_.seed.source) {
        case core::SeedSource::kProcess: processSeed_->setChecked(true); break;
        case core::SeedSource::kTyped: typedSeed_->setChecked(true); break;
        case core::SeedSource::kOperatingSystem: systemSeed_->setChecked(true); break;
    }
    // The number is shown for a typed seed alone; for the other sources the box is emptied, so no
    // number from an earlier design stays in it.
    seedNumber_->setText(design_.seed.source == core::SeedSource::kTyped ? QString::number(design_.seed.typed)
                                                                         : QString());
    plan_->ShowPlan(design_.plan);
    showing_ = false;
    columnList_->setCurrentRow(design_.columns.empty() ? -1 : 0);
    // Called directly as well, because setCurrentRow sends no signal when the row does not change.
    // With no columns the row is -1 before and after, and this call is what empties and disables
    // the editor.
    ShowColumn(columnList_->currentRow());
}

// Loads a column into the editor. An index outside the columns, such as -1 for no selection, shows
// a default column, and EnableControls then disables the boxes.
void DesignDialog::ShowColumn(int index) {
    // Each setter below can send a change signal to StoreColumn. Without the flag, setting the
    // caption would already store the role, tolerance and reading still shown from the previous
    // column into the newly selected one.
    showing_ = true;
    const bool valid = index >= 0 && index < static_cast<int>(design_.columns.size());
    const core::DesignColumn shown = valid ? design_.columns[static_cast<std::size_t>(index)] : core::DesignColumn{};
    caption_->setText(QStringFromText(shown.caption));
    role_->setCurrentIndex(RoleIndex(shown.role));
    tolerance_->setText(QStringFromText(shown.toleranceText));
    reading_->setCurrentIndex(ReadingIndex(shown.reading));
    showing_ = false;
    EnableControls();
}

// Writes the editor into the selected column as the user types, without checking it; Fault does
// that later. The caption is stored untrimmed, so blanks typed inside or after it are not taken
// away during typing.
void DesignDialog::StoreColumn() {
    const int index = columnList_->currentRow();
    if (showing_ || index < 0 || index >= static_cast<int>(design_.columns.size())) return;
    core::DesignColumn& column = design_.columns[static_cast<std::size_t>(index)];
    column.caption = TextFromQString(caption_->text());
    column.role = kRoles[role_->currentIndex()];
    // Only a measure has a tolerance and a reading; the boxes keep what was typed.
    const bool measure = column.role == core::ColumnRole::kMeasure;
    // Turning a measure into a note empties the stored tolerance, but the box still shows, say,
    // 0.05; turning it back into a measure stores 0.05 again. Once another column has been
    // selected in between, the box is loaded from the emptied text and that value is gone.
    column.toleranceText = measure ? TextFromQString(tolerance_->text()) : std::string();
    column.reading = measure ? kReadings[reading_->currentIndex()] : core::WeightReading::kDecimal;
    RefreshItem(index);
    EnableControls();
}

void DesignDialog::StoreOptions() {
    if (showing_) return;
    // Either option's change stores both. The weight box's rows were added from kReadings, so its
    // current row indexes that array directly.
    design_.balanceWithinStrata = withinStrata_->isChecked();
    design_.weights = kReadings[weightReading_->currentIndex()];
}

// The list shows each column as "caption（role）", and a measure's tolerance.
void DesignDialog::RefreshItem(int index) {
    // The index has to be valid in design_.columns and in the list; callers change both before
    // they come here. A stratum column 性别 reads 性别（分层）, a measure 体长 with 0.05 and decimals reads
    // 体长（均衡指标，误差＜0.05，含小数）.
    const core::DesignColumn& column = design_.columns[static_cast<std::size_t>(index)];
    QString text = QStringFromText(column.caption).trimmed();
    if (text.isEmpty()) text = QStringLiteral("（无标题）");
    text += QStringLiteral("（%1").arg(RoleCaption(column.role));
    if (column.role == core::ColumnRole::kMeasure) {
        // Both texts are filled in by one arg call, which does not look for place markers in what
        // it has inserted. With two calls in a row, a %2 typed into the tolerance would be
        // replaced by the reading. The caption is joined with += and so is not searched either.
        text +=
            QStringLiteral("，误差＜%1，%2").arg(QStringFromText(column.toleranceText), ReadingCaption(column.reading));
    }
    text += QStringLiteral("）");
    columnList_->item(index)->setText(text);
}

// Works out the state of the controls afresh from the selected row, the stored columns and the
// seed choice, so it can be called after any change. It reads the role from design_, not from the
// box, which is why StoreColumn stores first and calls it afterwards.
void DesignDialog::EnableControls() {
    const int index = columnList_->currentRow();
    const int count = static_cast<int>(design_.columns.size());
    const bool selected = index >= 0 && index < count;
    const bool measure =
        selected && design_.columns[static_cast<std::size_t>(index)].role == core::ColumnRole::kMeasure;
    addColumn_->setEnabled(design_.columns.size() < kMaxDesignColumnsShown);
    removeColumn_->setEnabled(selected);
    moveUp_->setEnabled(selected && index > 0);
    // With three columns, row 2 is the last: 2 + 1 is not below 3, so moving down is off there, as
    // moving up is on row 0.
    moveDown_->setEnabled(selected && index + 1 < count);
    caption_->setEnabled(selected);
    role_->setEnabled(selected);
    tolerance_->setEnabled(measure);
    reading_->setEnabled(measure);
    seedNumber_->setEnabled(typedSeed_->isChecked());
}

void DesignDialog::AddColumn() {
    // Checked here too, so the limit holds however the method is reached and not just through the
    // disabled button.
    if (design_.columns.size() >= kMaxDesignColumnsShown) return;
    core::DesignColumn column;
    // Selecting the new column puts this text into the tolerance box, so it is there to be stored
    // if the user makes the column a measure. For any other role StoreColumn empties the stored
    // text while the box keeps it.
    column.toleranceText = "0.05";  // as the tolerance box starts
    design_.columns.push_back(column);
    columnList_->addItem(QString());
    const int index = static_cast<int>(design_.columns.size()) - 1;
    RefreshItem(index);
    // Selecting the row loads the editor through ShowColumn, which also enables the caption box;
    // it has to be enabled before it can take the focus.
    columnList_->setCurrentRow(index);
    // The column is unnamed yet: the caption is what the user types next.
    caption_->setFocus(Qt::TabFocusReason);
}

void DesignDialog::RemoveColumn() {
    const int index = columnList_->currentRow();
    if (index < 0 || index >= static_cast<int>(design_.columns.size())) return;
    design_.columns.erase(design_.columns.begin() + index);
    showing_ = true;
    // takeItem removes the item from the list and leaves it to the caller to delete.
    delete columnList_->takeItem(index);
    showing_ = false;
    // The column that moved up into the gap is selected, or the new last one when the last was
    // removed: of three columns, removing row 2 gives min(2, 1), row 1. Removing the sole column
    // gives -1, no selection.
    columnList_->setCurrentRow(std::min(index, static_cast<int>(design_.columns.size()) - 1));
    // After a removal the same row number can stand for another column, and setCurrentRow is
    // silent when the number stays the same, so the editor is loaded again here.
    ShowColumn(columnList_->currentRow());
    // With no column left the remove button is disabled and cannot keep the keyboard, so the list
    // takes it.
    if (!removeColumn_->isEnabled()) columnList_->setFocus(Qt::TabFocusReason);
}

// Moves the selected column one place up (-1) or down (+1). With no selection, or at the end it
// would pass, nothing happens.
void DesignDialog::MoveColumn(int by) {
    const int from = columnList_->currentRow();
    const int to = from + by;
    const int count = static_cast<int>(design_.columns.size());
    if (from < 0 || from >= count || to < 0 || to >= count) return;
    std::swap(design_.columns[static_cast<std::size_t>(from)], design_.columns[static_cast<std::size_t>(to)]);
    // The list items stay where they are and just their texts are written anew from the swapped
    // columns.
    RefreshItem(from);
    RefreshItem(to);
    // The selection follows the moved column. This also runs ShowColumn and so EnableControls,
    // which has to happen before the buttons are asked below whether they are still enabled.
    columnList_->setCurrentRow(to);
    // Keep the keyboard on a button that still works.
    QPushButton* pressed = by < 0 ? moveUp_ : moveDown_;
    // Moving row 1 up to row 0 disables 上移, so the focus passes to 下移. That one is enabled, as a
    // move that took place means at least two columns.
    if (!pressed->isEnabled()) (by < 0 ? moveDown_ : moveUp_)->setFocus(Qt::TabFocusReason);
}

void DesignDialog::ClearDesign() {
    ShowDesign(core::Design{});
    columnList_->setFocus(Qt::TabFocusReason);
}

// Returns nothing just when a typed seed is chosen and ReadSeed refuses its text. With the first
// choice, the program's own sequence, the seed stays as SeedChoice makes it; a number left in the
// box is ignored unless the typed seed is chosen.
std::optional<core::SeedChoice> DesignDialog::SeedFromControls() const {
    core::SeedChoice seed;
    if (systemSeed_->isChecked()) seed.source = core::SeedSource::kOperatingSystem;
    if (typedSeed_->isChecked()) {
        const std::optional<std::uint32_t> typed = ReadSeed(seedNumber_->text());
        if (!typed) return std::nullopt;
        seed.source = core::SeedSource::kTyped;
        seed.typed = *typed;
    }
    return seed;
}

// Returns the message for the first fault found, or an empty text: first the columns in list
// order, then the seed, then the treatment plan. It changes nothing, so accept and SaveFile can
// both ask it.
QString DesignDialog::Fault() const {
    std::set<std::string> captions = {"编号", "体重"};
    for (std::size_t i = 0; i < design_.columns.size(); ++i) {
        const core::DesignColumn& column = design_.columns[i];
        // Compared without surrounding blanks, so captions that differ just in those count as the
        // same.
        const std::string caption = core::TrimBlanks(column.caption);
        // 编号 and 体重 are the list's columns 1 and 2, so the first design column, i = 0, is reported
        // as column 3.
        if (caption.empty()) return QStringLiteral("第%1列的标题不能为空!").arg(i + 3);
        if (caption == "编号" || caption == "体重") {
            return QStringLiteral("列标题%1已是名单的前两列之一，请换一个标题!").arg(Quoted(caption));
        }
        // insert reports false for a caption already in the set, which is how the second of two
        // equal captions is found.
        if (!captions.insert(caption).second) return QStringLiteral("列标题%1重复!").arg(Quoted(caption));
        // Notes and strata have no tolerance, so the checks below are for measures.
        if (column.role != core::ColumnRole::kMeasure) continue;
        if (core::IsBlank(column.toleranceText))
            return QStringLiteral("均衡指标%1的误差不能为空!").arg(Quoted(caption));
        core::RealReading tolerance{};
        try {
            tolerance = core::ParseReal(column.toleranceText);
        } catch (const core::RunError&) {  // beyond the range of a double
            return QStringLiteral("均衡指标%1的误差不能＞1!").arg(Quoted(caption));
        }
        // A position other than 0 marks where the reading failed, so the value is looked at just
        // after this test. A tolerance of exactly 1 passes the next one.
        if (tolerance.errorPos != 0) return QStringLiteral("均衡指标%1的误差不是数字!").arg(Quoted(caption));
        if (tolerance.value > 1.0) return QStringLiteral("均衡指标%1的误差不能＞1!").arg(Quoted(caption));
    }
    if (!SeedFromControls()) return QStringLiteral("种子须是0到4294967295之间的整数!");
    return plan_->Fault();
}

// Replaces the plain QDialog step behind 确定 and Enter: a fault is told and the dialog stays open
// with everything as typed.
void DesignDialog::accept() {
    if (const QString fault = Fault(); !fault.isEmpty()) {
        Tell(fault);
        return;
    }
    // Fault has just found the seed readable, so the optional holds a value here. Seed and plan
    // are taken over now because, unlike the columns and options, they are not stored while the
    // user edits.
    design_.seed = *SeedFromControls();
    design_.plan = plan_->Plan();
    QDialog::accept();
}

// Without an open function the button does nothing. A refused or abandoned opening returns no
// design, and one that gives no reason passes without a message.
void DesignDialog::OpenFile() {
    if (!files_.open) return;
    QString error;
    const std::optional<core::Design> opened = files_.open(this, &error);
    if (!opened) {
        // A failed open leaves the dialog as it was.
        if (!error.isEmpty()) Tell(error);
        return;
    }
    ShowDesign(*opened);
    columnList_->setFocus(Qt::OtherFocusReason);
}

void DesignDialog::SaveFile() {
    if (!files_.save) return;
    if (const QString fault = Fault(); !fault.isEmpty()) {
        Tell(fault);
        return;
    }
    // The seed and plan are put into a copy, so saving does not alter design_; the dialog goes on
    // reading both from their controls.
    core::Design saved = design_;
    saved.seed = *SeedFromControls();
    saved.plan = plan_->Plan();
    QString error;
    // A failure without a reason is passed over silently, as in OpenFile. The dialog stays open
    // whether or not the file was written.
    if (!files_.save(this, saved, &error) && !error.isEmpty()) Tell(error);
}
