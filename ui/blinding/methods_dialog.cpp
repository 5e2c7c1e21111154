/*
 * Writes a run record's methods paragraph in Chinese and English and offers both for copying and
 * saving. The paragraphs are made once, in the constructor, and live from then on in the two
 * read-only boxes; copying and saving take their text from there, so what leaves the dialog is
 * what it shows. The record itself is not kept, just its run number for the suggested file name.
 */
#include "ui/blinding/methods_dialog.h"

#include <QApplication>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "roster_io/file_io.h"
#include "run_record/methods_text.h"
#include "ui/platform/buddy_caption.h"
#include "ui/platform/file_dialogs.h"
#include "ui/platform/message_boxes.h"
#include "ui/platform/text_conversion.h"
#include "ui/screen_reader/announcements.h"

namespace {

// The box is made without a parent; the dialog's layout adopts it when it is added, and the dialog
// then deletes it.
QPlainTextEdit* ParagraphBox(const char* name, const std::string& text) {
    auto* box = new QPlainTextEdit(QStringFromText(text));
    box->setObjectName(QString::fromLatin1(name));
    box->setReadOnly(true);
    box->setTabChangesFocus(true);
    // Read only, yet reached by Tab so that the keyboard can select in it.
    box->setTextInteractionFlags(Qt::TextSelectableByKeyboard | Qt::TextSelectableByMouse);
    return box;
}

}  // namespace

// Without a search in the record, bestOfAttempts keeps its default, so the attempts parameter of a
// plain run does not reach the paragraph.
run_record::MethodsOptions MethodsOptionsOf(const run_record::RunRecord& record) {
    run_record::MethodsOptions options;
    if (record.search) options.bestOfAttempts = record.parameters.attempts;
    return options;
}

std::string MethodsOf(const run_record::RunRecord& record, run_record::MethodsLanguage language) {
    return run_record::MethodsParagraph(record, language, MethodsOptionsOf(record));
}

// files is held by reference and used when the user saves, so it has to outlive the dialog. The
// record is needed just during construction.
MethodsDialog::MethodsDialog(QWidget* parent, const run_record::RunRecord& record, FileDialogs& files)
    : QDialog(parent), files_(files), runNumber_(record.runNumber) {
    setObjectName(QStringLiteral("dialog.methods"));
    setWindowTitle(QStringLiteral("方法段落"));
    setAccessibleName(windowTitle());
    setAccessibleDescription(QStringLiteral("由第%1次运行的运行记录写成的论文方法段落").arg(record.runNumber));
    // The boxes come before the layout because each BuddyCaption is given the box it names.
    chinese_ = ParagraphBox("methods.chinese", MethodsOf(record, run_record::MethodsLanguage::kChinese));
    english_ = ParagraphBox("methods.english", MethodsOf(record, run_record::MethodsLanguage::kEnglish));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(BuddyCaption(QStringLiteral("中文(&Z)："), chinese_, QStringLiteral("方法段落（中文）")));
    layout->addWidget(chinese_);
    layout->addWidget(BuddyCaption(QStringLiteral("英文(&G)："), english_, QStringLiteral("方法段落（英文）")));
    layout->addWidget(english_);
    auto* buttons = new QDialogButtonBox;
    auto* copyChinese = buttons->addButton(QStringLiteral("复制中文(&C)"), QDialogButtonBox::ActionRole);
    copyChinese->setObjectName(QStringLiteral("methods.copy-chinese"));
    auto* copyEnglish = buttons->addButton(QStringLiteral("复制英文(&E)"), QDialogButtonBox::ActionRole);
    copyEnglish->setObjectName(QStringLiteral("methods.copy-english"));
    auto* save = buttons->addButton(QStringLiteral("保存(&S)..."), QDialogButtonBox::ActionRole);
    save->setObjectName(QStringLiteral("methods.save"));
    auto* close = buttons->addButton(QStringLiteral("关闭"), QDialogButtonBox::RejectRole);
    close->setObjectName(QStringLiteral("methods.close"));
    // Qt makes push buttons in a dialog auto-default, so Enter could press one of them, such as
    // copying, without the user having chosen it.
    for (QPushButton* button : {copyChinese, copyEnglish, save, close}) button->setAutoDefault(false);
    connect(copyChinese, &QPushButton::clicked, this, [this] {
        QGuiApplication::clipboard()->setText(Chinese());
        // The message goes to the parent's window; a dialog without a parent copies silently.
        if (parentWidget() != nullptr) Announce(*parentWidget()->window(), QStringLiteral("已复制中文方法段落"));
    });
    connect(copyEnglish, &QPushButton::clicked, this, [this] {
        QGuiApplication::clipboard()->setText(English());
        if (parentWidget() != nullptr) Announce(*parentWidget()->window(), QStringLiteral("已复制英文方法段落"));
    });
    connect(save, &QPushButton::clicked, this, [this] { Save(); });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    resize(640, 480);
    chinese_->setFocus(Qt::OtherFocusReason);
}

QString MethodsDialog::Chinese() const { return chinese_->toPlainText(); }
QString MethodsDialog::English() const { return english_->toPlainText(); }

// Turns an exception from the writing into false and a reason, so that Save can show it. error may
// be null when the caller needs no reason.
bool MethodsDialog::WriteText(const QString& path, QString* error) const {
    try {
        // The Chinese paragraph comes first, then a blank line, the English one and a closing line
        // end. encodeName gives the path in the bytes the file system uses.
        roster_io::WriteTextFile(QFile::encodeName(path).toStdString(),
                                 TextFromQString(Chinese() + QStringLiteral("\n\n") + English() + QLatin1Char('\n')));
        return true;
    } catch (const std::exception& failed) {
        if (error != nullptr) *error = QString::fromUtf8(failed.what());
        return false;
    }
}

void MethodsDialog::Save() {
    QString path =
        files_.SavePath(this, QStringLiteral("保存方法段落"), QStringLiteral("方法段落-第%1次运行.txt").arg(runNumber_),
                        QStringLiteral("文本文件 (*.txt)"));
    if (path.isEmpty()) return;
    // A name without a suffix gets .txt: 段落 becomes 段落.txt, while 段落.v2 already has the suffix v2
    // and stays as typed.
    if (QFileInfo(path).suffix().isEmpty()) path += QStringLiteral(".txt");
    QString error;
    if (!WriteText(path, &error)) {
        // After a failure the dialog stays open with both paragraphs, so the user can try another
        // place.
        ShowMessage(TextFromQString(error));
        return;
    }
    if (parentWidget() != nullptr)
        Announce(*parentWidget()->window(), FileDoneAnnouncement(QStringLiteral("已保存方法段落"), path));
}
