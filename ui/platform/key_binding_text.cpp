/*
 * Builds the key binding string of a menu item from its caption and shortcut. Mnemonic and
 * accelerator are worked out separately, and both name their key through KeyName.
 */
#include "ui/platform/key_binding_text.h"

#include <utility>

namespace {

// Names of keys as X key symbols, which screen readers turn into spoken labels.
QString KeyName(Qt::Key key) {
    if ((key >= Qt::Key_A && key <= Qt::Key_Z) || (key >= Qt::Key_0 && key <= Qt::Key_9)) {
        // Qt's codes for letters and digits equal their ASCII codes, so Key_A becomes "A" and then
        // "a".
        return QString(QChar(static_cast<char16_t>(key))).toLower();
    }
    // The function keys are numbered in sequence: Key_F5 lies 4 after Key_F1 and gives "F5".
    if (key >= Qt::Key_F1 && key <= Qt::Key_F35) return QStringLiteral("F%1").arg(key - Qt::Key_F1 + 1);
    static const std::pair<Qt::Key, const char*> kNamed[] = {
        {Qt::Key_Delete, "Delete"},
        {Qt::Key_Insert, "Insert"},
        {Qt::Key_Print, "Print"},
        {Qt::Key_Return, "Return"},
        {Qt::Key_Enter, "KP_Enter"},
        {Qt::Key_Escape, "Escape"},
        {Qt::Key_Tab, "Tab"},
        {Qt::Key_Backspace, "BackSpace"},
        {Qt::Key_Space, "space"},
        {Qt::Key_Home, "Home"},
        {Qt::Key_End, "End"},
        {Qt::Key_PageUp, "Page_Up"},
        {Qt::Key_PageDown, "Page_Down"},
        {Qt::Key_Left, "Left"},
        {Qt::Key_Right, "Right"},
        {Qt::Key_Up, "Up"},
        {Qt::Key_Down, "Down"},
        {Qt::Key_Plus, "plus"},
        {Qt::Key_Minus, "minus"},
        {Qt::Key_Comma, "comma"},
        {Qt::Key_Period, "period"},
    };
    for (const auto& [named, name] : kNamed) {
        if (named == key) return QString::fromLatin1(name);
    }
    // Keys outside the table keep Qt's portable name.
    return QKeySequence(key).toString(QKeySequence::PortableText);
}

QString Accelerator(const QKeySequence& shortcut) {
    if (shortcut.isEmpty()) return {};
    const QKeyCombination keys = shortcut[0];
    QString text;
    // The modifiers come in a fixed order, so Ctrl+Shift+S gives "<Control><Shift>s".
    if (keys.keyboardModifiers() & Qt::ControlModifier) text += QStringLiteral("<Control>");
    if (keys.keyboardModifiers() & Qt::ShiftModifier) text += QStringLiteral("<Shift>");
    if (keys.keyboardModifiers() & Qt::AltModifier) text += QStringLiteral("<Alt>");
    if (keys.keyboardModifiers() & Qt::MetaModifier) text += QStringLiteral("<Super>");
    return text + KeyName(keys.key());
}

QString Mnemonic(const QString& caption) {
    const QKeySequence mnemonic = QKeySequence::mnemonic(caption);
    // Qt returns the mnemonic of "&Open" as Alt+O; taking only the key leaves "o".
    return mnemonic.isEmpty() ? QString() : KeyName(mnemonic[0].key());
}

}  // namespace

QString KeyBindingText(const QString& caption, const QKeySequence& shortcut) {
    // The path between the semicolons stays empty: "&Open" without a shortcut gives "o;;".
    return Mnemonic(caption) + QLatin1Char(';') + QLatin1Char(';') + Accelerator(shortcut);
}
