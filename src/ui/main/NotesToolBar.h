#pragma once

#include <QList>
#include <QPointer>
#include <QTextEdit>
#include <QToolBar>

#include <functional>

class QAction;
class QButtonGroup;
class QSpinBox;
class QToolButton;

// The formatting toolbar of the task notes: clipboard and undo, font, size,
// bold, italic, underline, alignment and bullets, acting on one rich-text
// editor. Every change first asks the owner to put the notes' record into edit
// state; while there is no record the changes do nothing.
class NotesToolBar : public QToolBar
{
    Q_OBJECT
public:
    explicit NotesToolBar(QWidget *parent = nullptr);

    void setEditor(QTextEdit *editor);
    QTextEdit *editor() const { return m_editor; }
    // Answers false when there is no record to edit. Unset: always editable.
    void setEditStarter(std::function<bool()> start) { m_startEdit = std::move(start); }

    // Ctrl+V belongs to `other` while it is enabled (the main window's
    // approve command) and pastes into the notes otherwise; two enabled
    // actions on one key would leave Qt with an ambiguous shortcut.
    void yieldPasteTo(QAction *other);

    // The command list; the main window adds these actions to itself so that
    // their shortcuts reach the editor from any control.
    QList<QAction *> actsNotes;
    QAction *cmdUndo;
    QAction *cmdCut;
    QAction *cmdCopy;
    QAction *cmdEdit;
    QAction *cmdFont;

    QToolButton *btnCut;
    QToolButton *btnCopy;
    QToolButton *btnPaste;
    QToolButton *btnUndo;
    QSpinBox *edSize;
    QToolButton *btnFont;
    QToolButton *btnBold;
    QToolButton *btnItalic;
    QToolButton *btnUnderline;
    QToolButton *btnAlignLeft;
    QToolButton *btnAlignCenter;
    QToolButton *btnAlignRight;
    QToolButton *btnBullets;
    QButtonGroup *Aligns;

    bool Updating = false; // the toolbar is being set from the editor

public slots:
    void cmdUndoExecute();
    void cmdCutExecute();
    void cmdCopyExecute();
    void cmdEditExecute();
    void cmdFontExecute();
    void edSizeChange(const QString &text);
    void btnBoldClick();
    void btnItalicClick();
    void btnUnderlineClick();
    void AlignsClick(int value);
    void btnBulletsClick();
    void TaskControlEditorSelectionChange();
    void TaskControlPageControlChange(bool notesPageActive);

private:
    QToolButton *toggle(const char *name, const QString &tip, const QString &iconName, const QString &glyph);
    QToolButton *button(const char *name, QAction *action, const QString &tip);
    QAction *command(const char *name, const QString &caption, const QKeySequence &keys, const QString &iconName,
                     const QString &glyph, void (NotesToolBar::*handler)());
    bool startEdit();
    void mergeFormat(const QTextCharFormat &format);

    void updatePasteShortcut();

    QPointer<QTextEdit> m_editor;
    QPointer<QAction> m_pasteOwner;
    std::function<bool()> m_startEdit;
};
