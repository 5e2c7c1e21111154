#pragma once

// Text entry as a user gives it: typed character by character, or pasted from
// the system clipboard with Ctrl+V into the widget that has the focus.

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QTest>
#include <string>
#include <string_view>

namespace ui_testing {

// One key press per character carrying that character's text, as a keyboard
// layout or an input method delivers characters outside ASCII.
inline void TypeText(QWidget* target, const QString& text) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        // A surrogate pair is one character and one key press. (QString::fromUcs4
        // would drop a U+FEFF as the mark of an encoding.)
        const qsizetype length = text[i].isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        QTest::sendKeyEvent(QTest::Click, target, Qt::Key_unknown, text.mid(i, length), Qt::NoModifier);
        i += length - 1;
    }
}

inline void PasteText(QWidget* target, const QString& text) {
    QApplication::clipboard()->setText(text);
    QTest::keyClick(target, Qt::Key_V, Qt::ControlModifier);
}

// The text as Qt holds it. QString::fromUtf8 would drop a leading U+FEFF.
inline QString Q(const std::string& utf8) {
    QString text;
    std::string_view rest = utf8;
    if (rest.starts_with("\xEF\xBB\xBF")) {
        text += QChar(0xFEFF);
        rest.remove_prefix(3);
    }
    return text + QString::fromUtf8(rest.data(), static_cast<qsizetype>(rest.size()));
}

// Compares two texts without printing them whole: a megabyte in a failure
// message helps nobody.
inline ::testing::AssertionResult SameBytes(const std::string& actual, const std::string& expected) {
    if (actual == expected) return ::testing::AssertionSuccess();
    std::size_t at = 0;
    while (at < actual.size() && at < expected.size() && actual[at] == expected[at]) ++at;
    auto around = [at](const std::string& text) {
        const std::size_t from = at < 8 ? 0 : at - 8;
        std::string excerpt = "\"";
        excerpt += text.substr(from, 24);
        excerpt += '"';
        return excerpt;
    };
    return ::testing::AssertionFailure() << actual.size() << " bytes where " << expected.size()
                                         << " were expected; first difference at byte " << at << ": " << around(actual)
                                         << " instead of " << around(expected);
}

// n copies of a piece.
inline std::string Repeat(const std::string& piece, std::size_t n) {
    std::string text;
    text.reserve(piece.size() * n);
    for (std::size_t i = 0; i < n; ++i) text += piece;
    return text;
}

}  // namespace ui_testing
