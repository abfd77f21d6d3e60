/*
 * Binds a QTextEdit to a field holding RTF bytes: reload reads the field into the document with
 * Rtf::read, and writeToField writes the document back with Rtf::write. Typing enters userChanged,
 * which sets m_modified and, when needed, puts the record into editing. The text reaches the field
 * on focus loss or when the data source runs the committer registered in setDataSource. m_loading
 * tells the editor's own document changes from the user's, and m_written keeps the last bytes
 * written so reloadUnlessOwn can keep the document when the field only echoes them back.
 */
#include "ui/widgets/DbRichEdit.h"

#include "db/Dataset.h"
#include "rtf/Rtf.h"
#include "ui/widgets/DataSource.h"

#include <QFocusEvent>

DbRichEdit::DbRichEdit(QWidget *parent) : QTextEdit(parent)
{
    setAcceptRichText(true);
    connect(document(), &QTextDocument::contentsChanged, this, &DbRichEdit::userChanged);
}

void DbRichEdit::setDataSource(DataSource *source)
{
    if (m_source)
        disconnect(m_source, nullptr, this, nullptr);
    m_source = source;
    if (source) {
        connect(source, &DataSource::datasetChanged, this, &DbRichEdit::reload);
        connect(source, &DataSource::rowsReset, this, &DbRichEdit::reload);
        connect(source, &DataSource::currentChanged, this, &DbRichEdit::reloadUnlessOwn);
        // Leaving editing, after a post or a cancel, may have changed what the field holds.
        connect(source, &DataSource::stateChanged, this, [this] {
            if (!m_source->isEditing())
                reloadUnlessOwn();
        });
        connect(source, &DataSource::fieldChanged, this, [this](Field *f) {
            // An edit not yet written is not overwritten by a change to the field.
            if (f == field() && !m_modified)
                reload();
        });
        // The committer succeeds when there is nothing to write; otherwise the data source's save
        // depends on the write succeeding.
        source->addCommitter(this, [this] { return !m_modified || writeToField(); });
    }
    reload();
}

void DbRichEdit::setDataField(const QString &name)
{
    m_fieldName = name;
    reload();
}

Field *DbRichEdit::field() const
{
    return m_source ? m_source->field(m_fieldName) : nullptr;
}

void DbRichEdit::reloadUnlessOwn()
{
    const Field *f = field();
    // Example: after writing bytes B and posting, the field holds B, so the document keeps its
    // cursor and undo history instead of being rebuilt.
    if (m_hasWritten && f && m_source->hasCurrentRow() && f->asBytes() == m_written)
        return;
    reload();
}

void DbRichEdit::reload()
{
    m_hasWritten = false;
    m_loading = true;
    const Field *f = field();
    // What is shown now is where Undo stops: it undoes the user's edits only.
    document()->setUndoRedoEnabled(false);
    document()->clear();
    if (f && m_source->hasCurrentRow() && !f->isNull())
        Rtf::read(f->asBytes(), document());
    document()->setUndoRedoEnabled(true);
    document()->setModified(false);
    m_modified = false;
    m_loading = false;
}

void DbRichEdit::userChanged()
{
    if (m_loading || isReadOnly())
        return;
    Field *f = field();
    if (!f || !m_source->hasCurrentRow())
        return;
    m_modified = true;
    if (!m_source->isEditing()) {
        // Going into editing may reload the document: keep what was typed.
        const QByteArray typed = Rtf::write(*document());
        const int pos = textCursor().position();
        // Keeps the content changes that edit may cause from re-entering this method.
        m_loading = true;
        const bool ok = DataSource::attempt([&] { m_source->edit(); });
        m_loading = false;
        if (!ok) {
            // Refused: the typing is dropped and the field's value is shown again.
            reload();
            return;
        }
        if (Rtf::write(*document()) != typed) {
            m_loading = true;
            Rtf::read(typed, document());
            QTextCursor c = textCursor();
            // characterCount includes the final paragraph separator, so the last valid cursor
            // position is the count minus one.
            c.setPosition(qMin(pos, document()->characterCount() - 1));
            setTextCursor(c);
            m_loading = false;
        }
        // Any reload during edit cleared the flag, but the typed text is still unwritten.
        m_modified = true;
    }
}

bool DbRichEdit::writeToField()
{
    Field *f = field();
    // With no field, or no edit under way, there is nothing to write into; the change is dropped
    // and counted as done.
    if (!f || !m_source->isEditing()) {
        m_modified = false;
        return true;
    }
    const QByteArray rtf = Rtf::write(*document());
    const bool ok = DataSource::attempt([&] { f->setValue(rtf); });
    if (ok) {
        m_modified = false;
        // Remembered so reloadUnlessOwn can tell this write coming back through the field from
        // another change.
        m_written = rtf;
        m_hasWritten = true;
    }
    return ok;
}

void DbRichEdit::focusOutEvent(QFocusEvent *event)
{
    QTextEdit::focusOutEvent(event);
    // Losing focus to another window or to a popup keeps the text pending; any other loss of focus
    // writes it.
    if (m_modified && event->reason() != Qt::ActiveWindowFocusReason && event->reason() != Qt::PopupFocusReason)
        writeToField();
}
