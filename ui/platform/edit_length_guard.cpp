#include "ui/platform/edit_length_guard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QValidator>
#include <limits>

#include "limits/limits.h"
#include "ui/platform/message_boxes.h"

namespace {

// The editor asks the validator after every change; a change found Invalid is
// undone by the editor itself, before it lays the text out. Only a change that
// makes the text longer than the limit, and longer than it was, is Invalid,
// so a long text set by the program can still be edited and shortened.
//
// A paste by key is judged before the editor inserts it: an insertion records
// one undo step per character, which for ten megabytes takes most of a second
// and hundreds of megabytes before the validator could refuse it.
class EditLengthGuard : public QValidator {
public:
    explicit EditLengthGuard(QLineEdit& editor)
        : QValidator(&editor), editor_(editor), accepted_(CharacterCount(editor.text())) {
        editor.installEventFilter(this);
        // A refused user change emits inputRejected and no textChanged; a text
        // set by the program emits textChanged right after, and is kept.
        connect(&editor, &QLineEdit::inputRejected, this, [this] { Refuse(); });
        connect(&editor, &QLineEdit::textChanged, this, [this](const QString& text) {
            accepted_ = CharacterCount(text);
            refusalPending_ = false;
        });
    }

    State validate(QString& text, int&) const override {
        const qsizetype count = CharacterCount(text);
        return count > kMaxEditCharacters && count > accepted_ ? Invalid : Acceptable;
    }

    // Refuses a paste of the clipboard's text before it is inserted.
    bool RefusePasteIfTooLong() {
        if (!PasteTooLong()) return false;
        Refuse();
        return true;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == &editor_ && event->type() == QEvent::KeyPress && !editor_.isReadOnly() &&
            static_cast<QKeyEvent*>(event)->matches(QKeySequence::Paste) && RefusePasteIfTooLong()) {
            return true;
        }
        return QValidator::eventFilter(watched, event);
    }

private:
    bool PasteTooLong() const {
        const qsizetype after = CharacterCount(editor_.text()) - CharacterCount(editor_.selectedText()) +
                                CharacterCount(QGuiApplication::clipboard()->text());
        return after > kMaxEditCharacters && after > accepted_;
    }

    void Refuse() {
        refusalPending_ = true;
        QMetaObject::invokeMethod(
            this, [this] { TellIfRefused(); }, Qt::QueuedConnection);
    }

    void TellIfRefused() {
        if (!refusalPending_) return;
        refusalPending_ = false;
        ShowMessage(limits::kMsgTextTooLong);
    }

    QLineEdit& editor_;
    qsizetype accepted_;
    bool refusalPending_ = false;
};

}  // namespace

qsizetype CharacterCount(const QString& text) {
    qsizetype count = text.size();
    for (qsizetype i = 1; i < text.size(); ++i) {
        if (text[i].isLowSurrogate() && text[i - 1].isHighSurrogate()) --count;
    }
    return count;
}

bool RefusePasteIfTooLong(QLineEdit& editor) {
    auto* guard = dynamic_cast<EditLengthGuard*>(const_cast<QValidator*>(editor.validator()));
    return guard != nullptr && guard->RefusePasteIfTooLong();
}

void GuardEditLength(QLineEdit& editor) {
    editor.setMaxLength(std::numeric_limits<int>::max());
    editor.setValidator(new EditLengthGuard(editor));
}
