/*
 * Drives the notes toolbar against a plain QTextEdit in a main window. The fixture seeds "plain
 * bold tail" with "bold" in bold, marks the document unmodified and gives the toolbar an edit
 * starter. The starter counts its calls and answers with hasRecord. Each test moves the caret or
 * selection, then clicks buttons, triggers actions or types keys. It checks the character formats,
 * the text, the button states and how many edits were started. ScriptedFontDialog takes the place
 * of the font picker while the fixture lives: it records what it was offered and answers or
 * refuses as the test sets.
 */
#include "ScriptedMessages.h"
#include "platform/FontDialog.h"
#include "ui/main/NotesToolBar.h"

#include <QApplication>
#include <QButtonGroup>
#include <QClipboard>
#include <QMainWindow>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>
#include <QTextList>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

class ScriptedFontDialog : public FontDialog
{
public:
    ScriptedFontDialog() { FontDialog::setInstance(this); }
    ~ScriptedFontDialog() override { FontDialog::setInstance(nullptr); }
    // The offered font and colour are recorded before the confirm check, so a refused dialog still
    // shows what it was given; the out-parameters are overwritten only when confirm is true.
    bool choose(QWidget *, QFont &font, QColor &color) override
    {
        given = font;
        givenColor = color;
        if (!confirm)
            return false;
        font = answer;
        color = answerColor;
        return true;
    }
    bool confirm = true;
    QFont answer, given;
    QColor answerColor, givenColor;
};

// The toolbar on a plain editor; the "record" is a counter of edit starts.
class NotesToolBarTest : public ::testing::Test
{
protected:
    NotesToolBarTest()
    {
        window.setWindowTitle("Velmora");
        window.setCentralWidget(editor);
        window.addToolBar(toolbar);
        // The toolbar's actions are also added to the window, so their shortcuts fire while focus
        // is on another control in it.
        window.addActions(toolbar->actsNotes);
        toolbar->setEditor(editor);
        // Counts every attempt to start an edit and answers with hasRecord; a false answer must
        // leave the document unchanged.
        toolbar->setEditStarter([this] {
            ++editStarts;
            return hasRecord;
        });
        editor->setPlainText("plain bold tail");
        QTextCursor c(editor->document());
        // "plain " is 6 characters, so positions 6 to 10 select "bold".
        c.setPosition(6);
        c.setPosition(10, QTextCursor::KeepAnchor);
        QTextCharFormat bold;
        bold.setFontWeight(QFont::Bold);
        c.mergeCharFormat(bold);
        // Applying the bold marks the document modified, so the flag is cleared for tests that
        // check the toolbar itself never sets it.
        editor->document()->setModified(false);
        // true stands for the notes page being current, which shows the toolbar.
        toolbar->TaskControlPageControlChange(true);
        window.show();
    }

    void caretTo(int position, int anchor = -1)
    {
        QTextCursor c = editor->textCursor();
        // With an anchor, the anchor is placed first and the caret is moved with KeepAnchor, so
        // caretTo(5, 0) selects "plain" with the caret after it.
        c.setPosition(anchor < 0 ? position : anchor);
        if (anchor >= 0)
            c.setPosition(position, QTextCursor::KeepAnchor);
        editor->setTextCursor(c);
    }
    QTextCharFormat formatAt(int position) const
    {
        QTextCursor c(editor->document());
        c.setPosition(position);
        // charFormat gives the format of the character before the position, so formatAt(8) reads
        // the "o" at index 7 inside "bold".
        return c.charFormat();
    }

    QMainWindow window;
    // Both widgets are created bare; the constructor hands them to the window, which then owns and
    // deletes them.
    QTextEdit *editor = new QTextEdit;
    NotesToolBar *toolbar = new NotesToolBar;
    ScriptedMessages messages;
    ScriptedFontDialog fontDialog;
    int editStarts = 0;
    bool hasRecord = true;
};

TEST_F(NotesToolBarTest, ItemsInOrderWithTheirTips)
{
    // Only named widgets count, so the list names the tool buttons and the size box in their
    // on-screen order.
    const char *names[] = {"btnCut", "btnCopy", "btnPaste", "btnUndo", "edSize", "btnFont", "btnBold", "btnItalic",
                           "btnUnderline", "btnAlignLeft", "btnAlignCenter", "btnAlignRight", "btnBullets"};
    QStringList inOrder;
    for (QAction *a : toolbar->actions())
        if (QWidget *w = toolbar->widgetForAction(a); w && !w->objectName().isEmpty())
            inOrder << w->objectName();
    QStringList expected;
    for (const char *n : names)
        expected << n;
    EXPECT_EQ(inOrder, expected);
    EXPECT_EQ(toolbar->btnCut->toolTip(), "Delete selected item");
    EXPECT_EQ(toolbar->btnPaste->toolTip(), "Paste contents of clipboard");
    EXPECT_EQ(toolbar->edSize->toolTip(), "Font Size");
    EXPECT_EQ(toolbar->btnAlignCenter->toolTip(), "Center");
    EXPECT_EQ(toolbar->edSize->minimum(), 0);
    EXPECT_EQ(toolbar->edSize->maximum(), 100);
    EXPECT_EQ(toolbar->cmdEdit->text(), "&Paste");
    EXPECT_EQ(toolbar->cmdEdit->shortcut(), QKeySequence("Ctrl+V"));
    EXPECT_EQ(toolbar->cmdFont->shortcut(), QKeySequence("Ctrl+F"));
    // The group ids are left 0, right 1, center 2, which is not the order the buttons appear in.
    EXPECT_EQ(toolbar->Aligns->id(toolbar->btnAlignLeft), 0);
    EXPECT_EQ(toolbar->Aligns->id(toolbar->btnAlignRight), 1);
    EXPECT_EQ(toolbar->Aligns->id(toolbar->btnAlignCenter), 2);
}

TEST_F(NotesToolBarTest, TheCaretDrivesTheToolbarWithoutTouchingTheRecord)
{
    // Position 8 is inside "bold" and position 2 is inside "plain"; (8, 7) selects just the bold
    // "o".
    caretTo(8);
    EXPECT_TRUE(toolbar->btnBold->isChecked());
    caretTo(2);
    EXPECT_FALSE(toolbar->btnBold->isChecked());
    caretTo(8, 7);
    EXPECT_TRUE(toolbar->btnBold->isChecked());
    // Reflecting the caret's format in the buttons must start no edit, set no modified flag and
    // leave the Updating guard off afterwards.
    EXPECT_EQ(editStarts, 0);
    EXPECT_FALSE(editor->document()->isModified());
    EXPECT_FALSE(toolbar->Updating);
}

TEST_F(NotesToolBarTest, StyleButtonsActOnTheSelectionOnly)
{
    caretTo(5, 0); // "plain"
    toolbar->btnItalic->click();
    toolbar->btnUnderline->click();
    EXPECT_TRUE(formatAt(3).fontItalic());
    EXPECT_TRUE(formatAt(3).fontUnderline());
    EXPECT_FALSE(formatAt(12).fontItalic());
    toolbar->btnBold->click();
    EXPECT_EQ(formatAt(3).fontWeight(), QFont::Bold);
    EXPECT_TRUE(formatAt(3).fontItalic()); // the other flags stay
    toolbar->btnBold->click();
    EXPECT_EQ(formatAt(3).fontWeight(), QFont::Normal);
    // Four clicks start four edits: italic, underline and bold twice.
    EXPECT_EQ(editStarts, 4);
}

TEST_F(NotesToolBarTest, WithoutASelectionTheFormatAppliesToWhatIsTypedNext)
{
    // Position 15 is the end of the text, so there is no selection and the format goes to the
    // cursor for the next character typed.
    caretTo(15);
    toolbar->btnBold->click();
    toolbar->edSize->setValue(20);
    QTest::keyClicks(editor, "X");
    // The typed "X" sits at index 15, which formatAt(16) reads; formatAt(14) reads the unchanged
    // "i" of "tail".
    EXPECT_EQ(formatAt(16).fontWeight(), QFont::Bold);
    EXPECT_EQ(formatAt(16).fontPointSize(), 20);
    EXPECT_EQ(formatAt(14).fontWeight(), QFont::Normal);
    EXPECT_EQ(editor->toPlainText(), "plain bold tailX");
}

TEST_F(NotesToolBarTest, SizeBoxSetsTheSizeAndFollowsTheCaret)
{
    caretTo(5, 0);
    toolbar->edSize->setValue(18);
    EXPECT_EQ(formatAt(2).fontPointSize(), 18);
    // The caret at 2 is inside the resized "plain", so the box shows 18; at 12 it is inside
    // "tail", which kept its default size.
    caretTo(2);
    EXPECT_EQ(toolbar->edSize->value(), 18);
    const int starts = editStarts;
    caretTo(12);
    EXPECT_NE(toolbar->edSize->value(), 18);
    // Moving the size box to follow the caret must not count as an edit.
    EXPECT_EQ(editStarts, starts);

    toolbar->edSizeChange("abc");
    // Text that does not parse as an integer gets a message instead of a size.
    EXPECT_EQ(messages.last(), "'abc' is not a valid integer value");
    caretTo(5, 0);
    toolbar->edSizeChange("0"); // no size is set
    EXPECT_EQ(formatAt(2).fontPointSize(), 18);
}

TEST_F(NotesToolBarTest, AlignmentButtonsAreARadioGroup)
{
    caretTo(3);
    toolbar->btnAlignCenter->click();
    // The alignment is masked so that only the horizontal flags are compared.
    EXPECT_EQ(editor->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    EXPECT_TRUE(toolbar->btnAlignCenter->isChecked());
    EXPECT_FALSE(toolbar->btnAlignLeft->isChecked());
    toolbar->btnAlignRight->click();
    EXPECT_TRUE(editor->alignment() & Qt::AlignRight);
    EXPECT_FALSE(toolbar->btnAlignCenter->isChecked());
    toolbar->btnAlignLeft->click();
    EXPECT_TRUE(editor->alignment() & Qt::AlignLeft);
}

TEST_F(NotesToolBarTest, BulletsOnAndOff)
{
    editor->setPlainText("one\ntwo\nthree");
    // "one\n" takes positions 0 to 3, so a selection up to 5 reaches into block 1 while block 2
    // ("three", from position 8) stays out.
    caretTo(5, 0); // "one" and "t" of "two"
    toolbar->btnBullets->click();
    EXPECT_NE(editor->document()->findBlockByNumber(0).textList(), nullptr);
    EXPECT_NE(editor->document()->findBlockByNumber(1).textList(), nullptr);
    EXPECT_EQ(editor->document()->findBlockByNumber(2).textList(), nullptr);
    // Position 9 is inside "three", which is not in the list; position 1 is inside "one", which
    // is.
    caretTo(9);
    EXPECT_FALSE(toolbar->btnBullets->isChecked());
    caretTo(1);
    EXPECT_TRUE(toolbar->btnBullets->isChecked());
    caretTo(5, 0);
    toolbar->btnBullets->click();
    EXPECT_EQ(editor->document()->findBlockByNumber(0).textList(), nullptr);
    EXPECT_EQ(editor->document()->findBlockByNumber(1).textList(), nullptr);
    // Adding and removing bullets changes only block formats; the plain text stays the same.
    EXPECT_EQ(editor->toPlainText(), "one\ntwo\nthree");
}

TEST_F(NotesToolBarTest, FontDialogLoadsTheSelectionAndAppliesTheChoice)
{
    // The dialog is expected to be offered the selection's font, so given.bold() must be true.
    caretTo(10, 6); // "bold"
    fontDialog.answer = QFont("DejaVu Serif", 22);
    fontDialog.answer.setItalic(true);
    fontDialog.answer.setStrikeOut(true);
    fontDialog.answerColor = QColor(Qt::red);
    toolbar->cmdFont->trigger();
    EXPECT_TRUE(fontDialog.given.bold());
    const QTextCharFormat f = formatAt(8);
    EXPECT_EQ(f.fontFamilies().toStringList(), QStringList{"DejaVu Serif"});
    EXPECT_EQ(f.fontPointSize(), 22);
    EXPECT_TRUE(f.fontItalic());
    EXPECT_TRUE(f.fontStrikeOut());
    // The answer is not bold, so the chosen font replaces the selection's bold weight rather than
    // merging with it.
    EXPECT_EQ(f.fontWeight(), QFont::Normal);
    EXPECT_EQ(f.foreground().color(), QColor(Qt::red));
    EXPECT_EQ(toolbar->edSize->value(), 22);
    EXPECT_TRUE(toolbar->btnItalic->isChecked());
    // Position 2 lies outside the selection, so "plain" keeps its style.
    EXPECT_FALSE(formatAt(2).fontItalic());

    fontDialog.confirm = false;
    const int starts = editStarts;
    fontDialog.answer = QFont("DejaVu Sans", 9);
    toolbar->cmdFont->trigger();
    EXPECT_EQ(formatAt(8).fontPointSize(), 22);
    // When the dialog is refused, the format is untouched and no edit is started, as the unchanged
    // count shows.
    EXPECT_EQ(editStarts, starts);
}

TEST_F(NotesToolBarTest, ClipboardAndUndo)
{
    caretTo(5, 0);
    toolbar->cmdCopy->trigger();
    // Copy reads the selection without starting an edit; cut, paste and undo each start one, three
    // in all.
    EXPECT_EQ(QApplication::clipboard()->text(), "plain");
    EXPECT_EQ(editStarts, 0); // copying changes nothing
    toolbar->cmdCut->trigger();
    EXPECT_EQ(editor->toPlainText(), " bold tail");
    caretTo(10);
    toolbar->cmdEdit->trigger();
    // After the cut, the text is 10 characters long, so position 10 is its end and the paste goes
    // there.
    EXPECT_EQ(editor->toPlainText(), " bold tailplain");
    toolbar->cmdUndo->trigger();
    EXPECT_EQ(editor->toPlainText(), " bold tail");
    EXPECT_EQ(editStarts, 3);
}

TEST_F(NotesToolBarTest, UndoWithNothingToUndoLeavesTheRecordAlone)
{
    // Clearing the undo stack leaves undo with nothing to act on.
    editor->document()->clearUndoRedoStacks(); // as the notes stand when loaded
    toolbar->cmdUndo->trigger();
    EXPECT_EQ(editor->toPlainText(), "plain bold tail");
    EXPECT_EQ(editStarts, 0) << "no edit to leave behind";
}

TEST_F(NotesToolBarTest, ShortcutsReachTheEditorFromAnotherControl)
{
    // Positions 11 to 15 select "tail".
    caretTo(15, 11); // "tail"
    QApplication::clipboard()->clear();
    auto *field = new QPushButton("grid", &window); // a control that does not take Ctrl+C itself
    field->show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    field->setFocus();
    QTest::keyClick(field, Qt::Key_C, Qt::ControlModifier);
    // The button has focus, yet Ctrl+C reaches the copy action through the window and copies the
    // editor's selection.
    EXPECT_EQ(QApplication::clipboard()->text(), "tail");
}

TEST_F(NotesToolBarTest, CtrlVGoesToApproveWhileThatIsEnabled)
{
    auto *approve = new QAction("Approve", &window);
    approve->setShortcut(QKeySequence("Ctrl+V"));
    window.addAction(approve);
    int approvals = 0;
    QObject::connect(approve, &QAction::triggered, [&] { ++approvals; });
    // While approve is enabled, Ctrl+V triggers it instead of pasting; once it is disabled, Ctrl+V
    // pastes into the editor again.
    toolbar->yieldPasteTo(approve);

    QApplication::clipboard()->setText("pasted");
    auto *field = new QPushButton("grid", &window);
    field->show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    caretTo(0);
    field->setFocus();
    QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(approvals, 1);
    EXPECT_EQ(editor->toPlainText(), "plain bold tail");

    approve->setEnabled(false);
    QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(approvals, 1);
    // Caret 0 puts the pasted text at the start.
    EXPECT_EQ(editor->toPlainText(), "pastedplain bold tail");

    approve->setEnabled(true);
    QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(approvals, 2);
}

TEST_F(NotesToolBarTest, WithoutARecordNothingChanges)
{
    // The starter now refuses, so every command below must leave the format, the text, the lists
    // and the modified flag as they were.
    hasRecord = false;
    caretTo(5, 0);
    toolbar->btnBold->click();
    toolbar->btnAlignRight->click();
    toolbar->btnBullets->click();
    toolbar->edSize->setValue(40);
    toolbar->cmdCut->trigger();
    EXPECT_EQ(formatAt(2).fontWeight(), QFont::Normal);
    EXPECT_EQ(editor->toPlainText(), "plain bold tail");
    EXPECT_EQ(editor->document()->findBlockByNumber(0).textList(), nullptr);
    EXPECT_FALSE(editor->document()->isModified());
}

TEST_F(NotesToolBarTest, ShownOnlyWithTheNotesPage)
{
    toolbar->TaskControlPageControlChange(false);
    EXPECT_FALSE(toolbar->isVisible());
    toolbar->TaskControlPageControlChange(true);
    EXPECT_TRUE(toolbar->isVisible());
    // A newly made toolbar is hidden until a page change shows it.
    EXPECT_TRUE(NotesToolBar().isHidden());
}

} // namespace
