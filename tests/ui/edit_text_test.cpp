// Texts in the edit boxes and in the roster's cell editor: kept whole up to
// the editor's limit, refused as a whole beyond it with a message, and the
// same bytes in the cell as in the editor, whatever the characters.

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QMimeData>
#include <QTest>

#include "box_watcher.h"
#include "form_fixture.h"
#include "limits/limits.h"
#include "text_input.h"
#include "ui/platform/edit_length_guard.h"
#include "ui/platform/text_conversion.h"

namespace {

using ui_testing::BoxWatcher;
using ui_testing::FormTest;
using ui_testing::PasteText;
using ui_testing::Q;
using ui_testing::Repeat;
using ui_testing::SameBytes;
using ui_testing::TypeText;
using ui_testing::WaitFor;

TEST(TextConversion, EveryWellFormedTextGoesToTheWidgetsAndBackByteForByte) {
    const std::string texts[] = {
        "",
        "A1",
        "编号",
        "\xEF\xBB\xBF"
        "A",                   // a leading U+FEFF is a character, not an encoding mark
        "\xEF\xBB\xBF",        // only U+FEFF
        "👍",                   // outside the basic plane: a surrogate pair in Qt
        "👨‍👩‍👧",  // joined by U+200D
        "\xE2\x80\x8B",        // zero-width space
        "\xE2\x80\x8D"
        "x"
        "\xE2\x80\x8C",              // zero-width joiner and non-joiner
        std::string("a\0b", 3),      // a NUL inside
        "\xEF\xBF\xBF\xEF\xBF\xBE",  // the non-characters U+FFFF and U+FFFE
        "e\xCC\x81",                 // e and a combining acute accent
        "\t \r\n",
    };
    for (const std::string& text : texts) {
        EXPECT_EQ(TextFromQString(QStringFromText(text)), text) << text;
    }
    EXPECT_EQ(QStringFromText("\xEF\xBB\xBF"
                              "A"),
              QString(QChar(0xFEFF)) + "A");
    // Bytes that are no UTF-8 show as U+FFFD; no byte is dropped without a trace.
    EXPECT_EQ(QStringFromText(std::string("x\xFF\xC0y", 4)), QString("x\uFFFD\uFFFDy"));
}

TEST(TextConversion, ALongCellShowsItsBeginningAndAnEllipsis) {
    const std::string shortText = Repeat("a", kShownCellBytes);
    EXPECT_EQ(ShownCellText(shortText), Q(shortText));
    // Four-byte characters: the cut falls inside one and moves before it.
    std::string emoji = "a";
    emoji += Repeat("👍", 2000);
    const QString shown = ShownCellText(emoji);
    ASSERT_TRUE(shown.endsWith(QChar(0x2026)));
    const QString kept = shown.chopped(1);
    EXPECT_FALSE(kept.contains(QChar(0xFFFD)));
    EXPECT_TRUE(kept.isValidUtf16());
    EXPECT_LE(TextFromQString(kept).size(), kShownCellBytes);
    EXPECT_EQ(emoji.rfind(TextFromQString(kept), 0), 0u);  // a prefix of the cell
    EXPECT_EQ(ShownCellText(Repeat("x", 1 << 20)).size(), static_cast<qsizetype>(kShownCellBytes + 1));
}

TEST(TextConversion, CharactersAreCountedAsCodePoints) {
    EXPECT_EQ(CharacterCount(""), 0);
    EXPECT_EQ(CharacterCount(Q("a👍编")), 3);
    EXPECT_EQ(CharacterCount(Q("👨‍👩‍👧")), 5);
    EXPECT_EQ(CharacterCount(QString(QChar(0xD800))), 1);  // a lone surrogate counts as one
}

class EditTextTest : public FormTest {
protected:
    // Clicks roster cell (col, row); the editor then holds the cell's text, all selected.
    static QLineEdit* EnterRosterCell(std::int32_t col, std::int32_t row) {
        TStringGrid* roster = Form1->StringGrid1;
        const QModelIndex cell = roster->model()->index(row - 1, col);
        roster->scrollTo(cell);
        QTest::mouseClick(roster->viewport(), Qt::LeftButton, {}, roster->visualRect(cell).center());
        EXPECT_EQ(roster->Row(), row);
        EXPECT_EQ(roster->Col(), col);
        QLineEdit* editor = roster->CellEditor();
        EXPECT_TRUE(WaitFor([editor] { return editor->hasFocus(); }));
        return editor;
    }

    static QLineEdit* EnterBox(TEdit* box) {
        QTest::mouseClick(box, Qt::LeftButton);
        EXPECT_TRUE(WaitFor([box] { return box->hasFocus(); }));
        QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
        return box;
    }
};

TEST_F(EditTextTest, TextsUpToTheLimitArePastedAndTypedWholeAlsoCharactersOfTwoUnits) {
    static_assert(kMaxEditCharacters == static_cast<qsizetype>(limits::kMaxCellChars),
                  "a typed cell must fit a roster file and the workbook");
    // Two IDs that differ only in their last character stay different.
    const std::string common = Repeat("编", kMaxEditCharacters - 1);
    TypeAndTab(Form1->Edit1, "2");
    PasteText(EnterRosterCell(0, 1), Q(common));
    TypeText(Form1->StringGrid1->CellEditor(), "1");
    PasteText(EnterRosterCell(0, 2), Q(common + "2"));
    EXPECT_TRUE(SameBytes(Form1->StringGrid1->Cells(0, 1), common + "1"));
    EXPECT_TRUE(SameBytes(Form1->StringGrid1->Cells(0, 2), common + "2"));
    // Emoji take two UTF-16 units each: the editor's own limit cut them at half.
    const std::string emoji = Repeat("👍", kMaxEditCharacters - 1);
    PasteText(EnterRosterCell(1, 1), Q(emoji));
    TypeText(Form1->StringGrid1->CellEditor(), Q("😀"));
    EXPECT_TRUE(SameBytes(Form1->StringGrid1->Cells(1, 1), emoji + "😀"));

    PasteText(EnterBox(Form1->Edit3), Q(Repeat("0", kMaxEditCharacters - 1)));
    TypeText(Form1->Edit3, "5");
    EXPECT_TRUE(SameBytes(Form1->Edit3->Text(), Repeat("0", kMaxEditCharacters - 1) + "5"));
}

TEST_F(EditTextTest, AnInputBeyondTheLimitIsRefusedWholeWithAMessageAndTheTextStaysAsItWas) {
    BoxWatcher watcher;
    const std::string atLimit = Repeat("👍", kMaxEditCharacters);  // twice as many UTF-16 units
    QLineEdit* cell = EnterRosterCell(1, 1);
    PasteText(cell, Q(atLimit));
    EXPECT_TRUE(SameBytes(Form1->StringGrid1->Cells(1, 1), atLimit));

    TypeText(cell, "x");  // one character too many
    ASSERT_TRUE(WaitFor([&] { return watcher.Boxes().size() == 1; }));
    EXPECT_EQ(watcher.Texts()[0], limits::kMsgTextTooLong);
    EXPECT_EQ(watcher.Boxes()[0].icon, QMessageBox::NoIcon);
    EXPECT_TRUE(SameBytes(Form1->StringGrid1->Cells(1, 1), atLimit));
    EXPECT_TRUE(SameBytes(TextFromQString(cell->text()), atLimit));
    EXPECT_TRUE(WaitFor([cell] { return cell->hasFocus(); }));  // back where the user was

    QLineEdit* box = EnterBox(Form1->Edit1);
    TypeText(box, "12");
    QTest::keyClick(box, Qt::Key_End);
    PasteText(box, Q(Repeat("3", kMaxEditCharacters - 1)));
    ASSERT_TRUE(WaitFor([&] { return watcher.Boxes().size() == 2; }));
    EXPECT_EQ(watcher.Texts()[1], limits::kMsgTextTooLong);
    EXPECT_EQ(Form1->Edit1->Text(), "12");
    // Pasted from the context menu (no key): refused by the same rule, also
    // when a command asks first.
    QApplication::clipboard()->setText(Q(Repeat("5", kMaxEditCharacters)));
    box->paste();
    ASSERT_TRUE(WaitFor([&] { return watcher.Boxes().size() == 3; }));
    EXPECT_EQ(Form1->Edit1->Text(), "12");
    EXPECT_TRUE(RefusePasteIfTooLong(*box));
    ASSERT_TRUE(WaitFor([&] { return watcher.Boxes().size() == 4; }));
    QApplication::clipboard()->setText("5");
    EXPECT_FALSE(RefusePasteIfTooLong(*box));
    // Deleting and typing after a refusal work as before.
    QTest::keyClick(box, Qt::Key_Backspace);
    TypeText(box, "4");
    EXPECT_EQ(Form1->Edit1->Text(), "14");
    EXPECT_EQ(watcher.Boxes().size(), 4u);
}

TEST_F(EditTextTest, ALongTextSetByTheProgramIsNeitherCutNorRefused) {
    BoxWatcher watcher;
    const std::string longText = Repeat("w", 2 * kMaxEditCharacters);
    Form1->StringGrid1->SetCells(0, 1, longText);
    QLineEdit* cell = EnterRosterCell(0, 1);
    EXPECT_TRUE(SameBytes(TextFromQString(cell->text()), longText));
    QTest::keyClick(cell, Qt::Key_End);
    QTest::keyClick(cell, Qt::Key_Backspace);  // shortening is always allowed
    EXPECT_TRUE(SameBytes(Form1->StringGrid1->Cells(0, 1), longText.substr(1)));
    TypeText(cell, "z");  // longer than the limit and than before: refused
    ASSERT_TRUE(WaitFor([&] { return watcher.Boxes().size() == 1; }));
    EXPECT_TRUE(SameBytes(Form1->StringGrid1->Cells(0, 1), longText.substr(1)));
    Form1->Edit2->SetText(longText);
    QApplication::processEvents();
    EXPECT_TRUE(SameBytes(Form1->Edit2->Text(), longText));
    EXPECT_EQ(watcher.Boxes().size(), 1u);
}

TEST_F(EditTextTest, TypedAndPastedCharactersReachTheCellAsTheyAreAndComeBackIntoTheEditor) {
    // A leading U+FEFF is typed but not pasted: Qt's clipboard takes it for
    // the mark of the encoding and drops it before the editor sees the text.
    const std::string texts[] = {"👍",
                                 "👨‍👩‍👧",
                                 "\xE2\x80\x8B",
                                 "\xEF\xBB\xBF"
                                 "A",
                                 "e\xCC\x81",
                                 "编号7"};
    std::int32_t row = 1;
    TypeAndTab(Form1->Edit1, "12");
    for (const std::string& text : texts) {
        TypeText(EnterRosterCell(0, row), Q(text));
        PasteText(EnterRosterCell(1, row), Q(text.starts_with("\xEF\xBB\xBF") ? "x" + text : text));
        ++row;
    }
    row = 1;
    for (const std::string& text : texts) {
        EXPECT_EQ(Form1->StringGrid1->Cells(0, row), text);
        EXPECT_EQ(Form1->StringGrid1->Cells(1, row), text.starts_with("\xEF\xBB\xBF") ? "x" + text : text);
        // Back on the cell, the editor shows the same characters; another
        // keystroke stores them again unchanged.
        QLineEdit* editor = EnterRosterCell(0, row);
        EXPECT_EQ(TextFromQString(editor->text()), text);
        QTest::keyClick(editor, Qt::Key_End);
        TypeText(editor, "!");
        EXPECT_EQ(Form1->StringGrid1->Cells(0, row), text + "!");
        ++row;
    }
}

TEST_F(EditTextTest, ABoxRemembersWhatToUndoOnlyUntilItIsLeft) {
    // Otherwise every visit would add to a history that no one can reach
    // without undoing all later visits first: memory that grows all day.
    QLineEdit* box = EnterBox(Form1->Edit2);
    TypeText(box, "12");
    QTest::keyClick(box, Qt::Key_Backspace);
    EXPECT_TRUE(box->isUndoAvailable());
    box->undo();
    EXPECT_EQ(Form1->Edit2->Text(), "12");  // within the visit, undo works
    QTest::keyClick(box, Qt::Key_Tab);
    ASSERT_TRUE(WaitFor([] { return Form1->Edit3->hasFocus(); }));
    EXPECT_FALSE(box->isUndoAvailable());
    EXPECT_EQ(Form1->Edit2->Text(), "12");
    EXPECT_EQ(Form1->StringGrid2->RowCount(), 36);  // the exit handler saw the text
    // A box opened while typing takes the focus only for a moment.
    box = EnterBox(Form1->Edit3);
    TypeText(box, "5");
    BoxWatcher watcher;
    QApplication::clipboard()->setText(Q(Repeat("9", kMaxEditCharacters + 1)));
    QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
    ASSERT_TRUE(WaitFor([&] { return watcher.Boxes().size() == 1 && box->hasFocus(); }));
    EXPECT_TRUE(box->isUndoAvailable());
}

TEST_F(EditTextTest, WhatCannotBeTextNeverReachesACell) {
    // A lone surrogate cannot be typed: the editor drops it.
    QLineEdit* editor = EnterRosterCell(0, 1);
    QTest::sendKeyEvent(QTest::Click, editor, Qt::Key_unknown, QString(QChar(0xD83D)), Qt::NoModifier);
    TypeText(editor, "a");
    EXPECT_EQ(Form1->StringGrid1->Cells(0, 1), "a");
    // Clipboard data from another program arrives as bytes; what is no UTF-8
    // becomes U+FFFD, the same in the editor and in the cell.
    auto* data = new QMimeData;
    data->setData("text/plain", QByteArray("x\xFF\xED\xA0\x80y", 6));
    QApplication::clipboard()->setMimeData(data);
    editor = EnterRosterCell(1, 1);
    QTest::keyClick(editor, Qt::Key_V, Qt::ControlModifier);
    EXPECT_TRUE(editor->text().isValidUtf16());
    EXPECT_EQ(TextFromQString(editor->text()), Form1->StringGrid1->Cells(1, 1));
    EXPECT_EQ(QStringFromText(Form1->StringGrid1->Cells(1, 1)), QString("x\uFFFD\uFFFD\uFFFD\uFFFDy"));
}

}  // namespace
