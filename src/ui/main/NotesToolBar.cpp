/*
 * Builds a hidden formatting toolbar whose clipboard, undo and font commands are actions with
 * shortcuts, and whose bold, italic, underline, alignment and bullet buttons are checkable.
 * setEditor attaches one QTextEdit, and that editor's cursor, selection and format signals drive
 * TaskControlEditorSelectionChange, which copies the format under the cursor into the buttons and
 * size box while Updating is raised. The format handlers skip their work while Updating is set, so
 * that refresh never writes back into the text. Each change calls startEdit first and applies
 * character attributes through mergeFormat. yieldPasteTo hands Ctrl+V to another action while that
 * action is enabled.
 */
#include "ui/main/NotesToolBar.h"

#include "platform/FontDialog.h"
#include "platform/Messages.h"
#include "ui/main/ToolIcons.h"

#include <QAction>
#include <QButtonGroup>
#include <QSpinBox>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>
#include <QTextList>
#include <QToolButton>

namespace {

// Ids the alignment buttons carry in the Aligns group, which AlignsClick maps back to Qt
// alignments; right is 1 and center is 2, so the ids matter, not the order the buttons are added.
constexpr int AlignLeftValue = 0;
constexpr int AlignRightValue = 1;
constexpr int AlignCenterValue = 2;

// The theme's icon by that name, or, where the theme has none, a tile ToolIcons::tile draws from
// the glyph in a fixed grey-blue.
QIcon themed(const QString &name, const QString &glyph)
{
    const QIcon icon = QIcon::fromTheme(name);
    return icon.isNull() ? ToolIcons::tile(glyph, QColor(0x44, 0x55, 0x66)) : icon;
}

// Sets a flag for its lifetime, also when what runs inside throws.
struct Raise
{
    explicit Raise(bool &flag) : m_flag(flag) { m_flag = true; }
    // Resets to false, not to the earlier value, so an inner Raise ending would clear the flag for
    // an outer one.
    ~Raise() { m_flag = false; }
    bool &m_flag;
};

} // namespace

NotesToolBar::NotesToolBar(QWidget *parent)
    : QToolBar(parent)
{
    setObjectName(QStringLiteral("toolNotes"));
    setWindowTitle(QStringLiteral("Notes"));
    setIconSize(QSize(16, 16));
    setMovable(false);
    setFloatable(false);
    setToolButtonStyle(Qt::ToolButtonIconOnly);

    // command creates each action, connects it to its handler and appends it to actsNotes, so this
    // order is the order of that list.
    cmdUndo = command("cmdUndo", QStringLiteral("&Undo"), QKeySequence(Qt::CTRL | Qt::Key_Z), "edit-undo", "↶",
                      &NotesToolBar::cmdUndoExecute);
    cmdCut = command("cmdCut", QStringLiteral("Cu&t"), QKeySequence(Qt::CTRL | Qt::Key_X), "edit-cut", "✂",
                     &NotesToolBar::cmdCutExecute);
    cmdCopy = command("cmdCopy", QStringLiteral("&Copy"), QKeySequence(Qt::CTRL | Qt::Key_C), "edit-copy", "C",
                      &NotesToolBar::cmdCopyExecute);
    // The paste command is cmdEdit; updatePasteShortcut takes its Ctrl+V away while another
    // enabled action holds that key.
    cmdEdit = command("cmdEdit", QStringLiteral("&Paste"), QKeySequence(Qt::CTRL | Qt::Key_V), "edit-paste", "P",
                      &NotesToolBar::cmdEditExecute);
    cmdFont = command("cmdFont", QStringLiteral("&Font..."), QKeySequence(Qt::CTRL | Qt::Key_F),
                      "preferences-desktop-font", "F", &NotesToolBar::cmdFontExecute);

    // Each button takes its action as default action, so its icon, enabled state and triggering
    // follow the action.
    btnCut = button("btnCut", cmdCut, QStringLiteral("Delete selected item"));
    btnCopy = button("btnCopy", cmdCopy, QStringLiteral("Copy selected item to clipboard"));
    btnPaste = button("btnPaste", cmdEdit, QStringLiteral("Paste contents of clipboard"));
    btnUndo = button("btnUndo", cmdUndo, QStringLiteral("Undo the last action"));

    edSize = new QSpinBox(this);
    edSize->setObjectName(QStringLiteral("edSize"));
    // edSizeChange refuses sizes below 1, so a 0 in the box is shown but never applied to the
    // text.
    edSize->setRange(0, 100);
    edSize->setWrapping(false);
    edSize->setValue(0);
    edSize->setToolTip(QStringLiteral("Font Size"));
    addWidget(edSize);
    // textChanged fires on each keystroke as well as on the arrows, so typing 12 first applies
    // size 1 and then 12.
    connect(edSize, &QSpinBox::textChanged, this, &NotesToolBar::edSizeChange);

    // An empty tip makes button use the action's caption without its ampersand, here "Font...".
    btnFont = button("btnFont", cmdFont, QString());
    btnBold = toggle("btnBold", QStringLiteral("Bold"), "format-text-bold", "B");
    btnItalic = toggle("btnItalic", QStringLiteral("Italic"), "format-text-italic", "I");
    btnUnderline = toggle("btnUnderline", QStringLiteral("Underline"), "format-text-underline", "U");
    // clicked is emitted only for user clicks, not for the setChecked calls in
    // TaskControlEditorSelectionChange.
    connect(btnBold, &QToolButton::clicked, this, &NotesToolBar::btnBoldClick);
    connect(btnItalic, &QToolButton::clicked, this, &NotesToolBar::btnItalicClick);
    connect(btnUnderline, &QToolButton::clicked, this, &NotesToolBar::btnUnderlineClick);
    addSeparator();

    btnAlignLeft = toggle("btnAlignLeft", QStringLiteral("Align Left"), "format-justify-left", "≡");
    btnAlignCenter = toggle("btnAlignCenter", QStringLiteral("Center"), "format-justify-center", "≡");
    btnAlignRight = toggle("btnAlignRight", QStringLiteral("Align Right"), "format-justify-right", "≡");
    // Exclusive, so checking one alignment button unchecks the others and the refresh only has to
    // check the one that applies.
    Aligns = new QButtonGroup(this);
    Aligns->setObjectName(QStringLiteral("Aligns"));
    Aligns->setExclusive(true);
    Aligns->addButton(btnAlignLeft, AlignLeftValue);
    Aligns->addButton(btnAlignCenter, AlignCenterValue);
    Aligns->addButton(btnAlignRight, AlignRightValue);
    btnAlignLeft->setChecked(true);
    // idClicked passes the id given in addButton, so AlignsClick receives one of the three Align
    // values.
    connect(Aligns, &QButtonGroup::idClicked, this, &NotesToolBar::AlignsClick);
    addSeparator();

    btnBullets = toggle("btnBullets", QStringLiteral("Bullets"), "format-list-unordered", "•");
    connect(btnBullets, &QToolButton::clicked, this, &NotesToolBar::btnBulletsClick);

    // Stays hidden until TaskControlPageControlChange reports the notes page as active.
    hide();
}

QAction *NotesToolBar::command(const char *name, const QString &caption, const QKeySequence &keys,
                               const QString &iconName, const QString &glyph, void (NotesToolBar::*handler)())
{
    auto *action = new QAction(themed(iconName, glyph), caption, this);
    action->setObjectName(QString::fromLatin1(name));
    action->setShortcut(keys);
    connect(action, &QAction::triggered, this, handler);
    actsNotes << action;
    return action;
}

QToolButton *NotesToolBar::button(const char *name, QAction *action, const QString &tip)
{
    auto *b = new QToolButton(this);
    b->setObjectName(QString::fromLatin1(name));
    b->setDefaultAction(action);
    b->setAutoRaise(true);
    // With no tip given, a caption such as "&Font..." becomes the tooltip "Font...".
    b->setToolTip(tip.isEmpty() ? action->text().remove(QLatin1Char('&')) : tip);
    addWidget(b);
    return b;
}

// A checkable button without an action: the caller connects its handler, and having no action it
// has no shortcut and no place in actsNotes.
QToolButton *NotesToolBar::toggle(const char *name, const QString &tip, const QString &iconName, const QString &glyph)
{
    auto *b = new QToolButton(this);
    b->setObjectName(QString::fromLatin1(name));
    b->setCheckable(true);
    b->setAutoRaise(true);
    b->setToolTip(tip);
    b->setIcon(themed(iconName, glyph));
    addWidget(b);
    return b;
}

// Drops every connection from the previous editor to this toolbar first, so two editors never
// drive the buttons at once; a null editor leaves the toolbar detached and its commands inert.
void NotesToolBar::setEditor(QTextEdit *editor)
{
    if (m_editor)
        disconnect(m_editor, nullptr, this, nullptr);
    m_editor = editor;
    if (!editor)
        return;
    // Each of the three signals can change what the buttons must show; Ctrl+B typed in the editor,
    // for example, changes only the character format.
    connect(editor, &QTextEdit::cursorPositionChanged, this, &NotesToolBar::TaskControlEditorSelectionChange);
    connect(editor, &QTextEdit::selectionChanged, this, &NotesToolBar::TaskControlEditorSelectionChange);
    connect(editor, &QTextEdit::currentCharFormatChanged, this, &NotesToolBar::TaskControlEditorSelectionChange);
    // Brings the buttons in line with the new editor at once instead of waiting for its first
    // cursor move.
    TaskControlEditorSelectionChange();
}

// enabledChanged reruns updatePasteShortcut each time the other action is enabled or disabled;
// passing null gives Ctrl+V back to the notes.
void NotesToolBar::yieldPasteTo(QAction *other)
{
    if (m_pasteOwner)
        disconnect(m_pasteOwner, nullptr, this, nullptr);
    m_pasteOwner = other;
    if (other)
        connect(other, &QAction::enabledChanged, this, &NotesToolBar::updatePasteShortcut);
    updatePasteShortcut();
}

void NotesToolBar::updatePasteShortcut()
{
    const QKeySequence paste(Qt::CTRL | Qt::Key_V);
    // Yields only when the other action is enabled and actually holds Ctrl+V; if it is enabled but
    // bound to another key, the notes keep Ctrl+V.
    const bool yield = m_pasteOwner && m_pasteOwner->isEnabled() && m_pasteOwner->shortcut() == paste;
    cmdEdit->setShortcut(yield ? QKeySequence() : paste);
}

// False without an editor; otherwise the owner's starter decides, and with none set no change is
// refused here.
bool NotesToolBar::startEdit()
{
    if (!m_editor)
        return false;
    return !m_startEdit || m_startEdit();
}

// The selection's attributes when text is selected, otherwise those that
// typing gets next: QTextEdit decides which by itself.
void NotesToolBar::mergeFormat(const QTextCharFormat &format)
{
    m_editor->mergeCurrentCharFormat(format);
}

void NotesToolBar::cmdUndoExecute()
{
    // Nothing of the user's to undo: the task is left as it is, not put into editing.
    if (m_editor && m_editor->document()->isUndoAvailable() && startEdit())
        m_editor->undo();
}

// startEdit also returns false without an editor, so m_editor is never null below.
void NotesToolBar::cmdCutExecute()
{
    if (startEdit())
        m_editor->cut();
}

// Copying changes nothing, so it needs an editor but not edit state.
void NotesToolBar::cmdCopyExecute()
{
    if (m_editor)
        m_editor->copy();
}

void NotesToolBar::cmdEditExecute()
{
    if (startEdit())
        m_editor->paste();
}

void NotesToolBar::cmdFontExecute()
{
    if (!m_editor)
        return;
    const QTextCharFormat current = m_editor->currentCharFormat();
    QFont font = m_editor->currentFont();
    // A format without a size of its own reports 0 or less; the dialog then opens on the
    // document's default size, the size the text is actually shown in.
    if (current.fontPointSize() <= 0)
        font.setPointSizeF(m_editor->document()->defaultFont().pointSizeF());
    // With no foreground brush the text is drawn in the palette's text colour, so the dialog
    // starts from that colour.
    QColor color = current.foreground().style() == Qt::NoBrush ? m_editor->palette().text().color()
                                                                : current.foreground().color();
    // startEdit comes after the dialog is confirmed, so cancelling it leaves the record out of
    // edit state.
    if (FontDialog::instance().choose(window(), font, color) && startEdit()) {
        QTextCharFormat chosen;
        chosen.setFontFamilies(QStringList{font.family()});
        // A font without a point size leaves the text's size untouched instead of setting 0 or
        // less.
        if (font.pointSizeF() > 0)
            chosen.setFontPointSize(font.pointSizeF());
        chosen.setFontWeight(font.weight());
        chosen.setFontItalic(font.italic());
        chosen.setFontUnderline(font.underline());
        chosen.setFontStrikeOut(font.strikeOut());
        chosen.setForeground(color);
        mergeFormat(chosen);
    }
    // Resyncs the buttons whether or not anything was chosen; m_editor is tested again because,
    // being a QPointer, it becomes null if the editor was destroyed while the dialog was open.
    TaskControlEditorSelectionChange();
    if (m_editor)
        m_editor->setFocus();
}

void NotesToolBar::edSizeChange(const QString &text)
{
    // The box is being set from the editor, not typed by the user.
    if (Updating)
        return;
    bool ok = false;
    const int size = text.trimmed().toInt(&ok);
    // Text that is not an integer, such as "12a", brings up an error box titled with the window's
    // title and changes nothing.
    if (!ok) {
        Messages::instance().error(window()->windowTitle(), QStringLiteral("'%1' is not a valid integer value").arg(text));
        return;
    }
    // A font of no size would make the text vanish.
    if (size < 1 || !startEdit())
        return;
    QTextCharFormat f;
    f.setFontPointSize(size);
    mergeFormat(f);
}

void NotesToolBar::btnBoldClick()
{
    if (Updating || !startEdit())
        return;
    QTextCharFormat f;
    // The button's checked state is already the new one when clicked fires, so checked means bold.
    f.setFontWeight(btnBold->isChecked() ? QFont::Bold : QFont::Normal);
    mergeFormat(f);
}

void NotesToolBar::btnItalicClick()
{
    if (Updating || !startEdit())
        return;
    QTextCharFormat f;
    f.setFontItalic(btnItalic->isChecked());
    mergeFormat(f);
}

void NotesToolBar::btnUnderlineClick()
{
    if (Updating || !startEdit())
        return;
    QTextCharFormat f;
    f.setFontUnderline(btnUnderline->isChecked());
    mergeFormat(f);
}

void NotesToolBar::AlignsClick(int value)
{
    if (Updating || !startEdit())
        return;
    // Left and right carry AlignAbsolute so they keep that side in right-to-left text; centre
    // needs no such flag. An id outside the three does nothing.
    switch (value) {
    case AlignLeftValue:
        m_editor->setAlignment(Qt::AlignLeft | Qt::AlignAbsolute);
        break;
    case AlignRightValue:
        m_editor->setAlignment(Qt::AlignRight | Qt::AlignAbsolute);
        break;
    case AlignCenterValue:
        m_editor->setAlignment(Qt::AlignHCenter);
        break;
    default:
        break;
    }
}

void NotesToolBar::btnBulletsClick()
{
    if (Updating || !startEdit())
        return;
    QTextCursor cursor = m_editor->textCursor();
    // One edit block, so a single undo reverts the whole list change.
    cursor.beginEditBlock();
    // Checked: the cursor's paragraphs become one disc list, indented one level.
    if (btnBullets->isChecked()) {
        QTextListFormat list;
        list.setStyle(QTextListFormat::ListDisc);
        list.setIndent(1);
        cursor.createList(list);
    } else {
        // Unchecked: walks every block from the selection's start to its end, takes each out of
        // its list and sets its block indent to 0.
        QTextDocument *document = m_editor->document();
        QTextBlock block = document->findBlock(cursor.selectionStart());
        const QTextBlock last = document->findBlock(cursor.selectionEnd());
        for (;; block = block.next()) {
            if (QTextList *list = block.textList()) {
                list->remove(block);
                QTextCursor at(block);
                QTextBlockFormat plain = block.blockFormat();
                plain.setIndent(0);
                at.setBlockFormat(plain);
            }
            // Stops at the selection's last block, or at the invalid block next() gives past the
            // end of the document.
            if (block == last || !block.isValid())
                break;
        }
    }
    cursor.endEditBlock();
}

void NotesToolBar::TaskControlEditorSelectionChange()
{
    if (!m_editor)
        return;
    // Keeps Updating true until return, so the setChecked and setValue calls below are not written
    // back into the text.
    Raise updating(Updating);
    const QTextCharFormat f = m_editor->currentCharFormat();
    // DemiBold or heavier counts as bold, so a Medium weight leaves the button unchecked.
    btnBold->setChecked(f.fontWeight() >= QFont::DemiBold);
    btnItalic->setChecked(f.fontItalic());
    btnUnderline->setChecked(f.fontUnderline());
    btnBullets->setChecked(m_editor->textCursor().currentList() != nullptr);
    // A size of 0 means the text takes the document's default size, so the box shows that,
    // rounded: 10.5 points shows as 11.
    const double points = f.fontPointSize() > 0 ? f.fontPointSize() : m_editor->document()->defaultFont().pointSizeF();
    edSize->setValue(qRound(points));
    // Centre is tested first; a paragraph with no horizontal bits, or justified, checks the left
    // button.
    const Qt::Alignment align = m_editor->alignment() & Qt::AlignHorizontal_Mask;
    if (align & Qt::AlignHCenter)
        btnAlignCenter->setChecked(true);
    else if (align & Qt::AlignRight)
        btnAlignRight->setChecked(true);
    else
        btnAlignLeft->setChecked(true);
}

void NotesToolBar::TaskControlPageControlChange(bool notesPageActive)
{
    // Visible only while the task frame's notes page is active.
    setVisible(notesPageActive);
}
