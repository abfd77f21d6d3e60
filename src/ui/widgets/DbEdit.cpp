/*
 * Keeps a line edit in step with one field. reload copies the field's display text into the box
 * with m_loading set, so the program's own text changes never count as typing. The first keystroke
 * puts the record into editing, and writeToField parses and writes the text when the box is left
 * or when the data source's committer runs before a save. A refused value cancels the record's
 * edit, shows the stored value again, then shows the message and emits refused.
 */
#include "ui/widgets/DbEdit.h"

#include "db/Dataset.h"
#include "db/DbError.h"
#include "platform/Messages.h"
#include "ui/widgets/DataSource.h"
#include "ui/widgets/FieldText.h"

#include <QKeyEvent>

DbEdit::DbEdit(QWidget *parent) : QLineEdit(parent)
{
    connect(this, &QLineEdit::textEdited, this, &DbEdit::userEdited);
}

void DbEdit::setDataSource(DataSource *source)
{
    if (m_source)
        disconnect(m_source, nullptr, this, nullptr);
    m_source = source;
    if (source) {
        connect(source, &DataSource::datasetChanged, this, &DbEdit::reload);
        connect(source, &DataSource::rowsReset, this, &DbEdit::reload);
        connect(source, &DataSource::currentChanged, this, &DbEdit::reload);
        // While the record is in editing the box keeps its typed text; it shows the stored value
        // again only once editing ends by a post or a cancel.
        connect(source, &DataSource::stateChanged, this, [this] {
            if (!m_source->isEditing())
                reload();
        });
        connect(source, &DataSource::fieldChanged, this, [this](Field *f) {
            if (f == field())
                reload();
        });
        // The committer lets a save go on when nothing was typed; otherwise it answers
        // writeToField's result, so a refused value aborts the save.
        source->addCommitter(this, [this] { return !m_modified || writeToField(); });
    }
    reload();
}

void DbEdit::setDataField(const QString &name)
{
    m_fieldName = name;
    reload();
}

Field *DbEdit::field() const
{
    return m_source ? m_source->field(m_fieldName) : nullptr;
}

void DbEdit::reload()
{
    const Field *f = field();
    m_loading = true;
    const QString text = f && m_source->hasCurrentRow() ? FieldText::display(f, f->value()) : QString();
    if (text != this->text())
        setText(text);
    // Sized Text and FixedText fields limit the typing, so a field of size 40 stops input at 40
    // characters.
    if (f && f->size() > 0 && (f->kind() == FieldKind::Text || f->kind() == FieldKind::FixedText))
        setMaxLength(f->size());
    m_modified = false;
    m_loading = false;
}

void DbEdit::userEdited()
{
    if (m_loading)
        return;
    Field *f = field();
    if (!f || !m_source->hasCurrentRow() || isReadOnly())
        return;
    m_modified = true;
    if (!m_source->isEditing()) {
        const QString typed = text();
        const int pos = cursorPosition();
        // When the record cannot go into editing, the keystroke is thrown away and the stored text
        // comes back.
        if (!DataSource::attempt([&] { m_source->edit(); })) {
            reload();
            return;
        }
        // Going into editing reloads the box from the record: keep the keystrokes.
        if (text() != typed) {
            m_loading = true;
            setText(typed);
            setCursorPosition(pos);
            m_loading = false;
        }
        // Set again because a reload triggered by going into editing clears the flag.
        m_modified = true;
    }
}

bool DbEdit::writeToField()
{
    Field *f = field();
    // Without a field or an edit in progress there is nothing to write, so the box counts as
    // accepted.
    if (!f || !m_source->isEditing()) {
        m_modified = false;
        return true;
    }
    QString message;
    QVariant value;
    try {
        // A parse failure throws DbError, whose text becomes the refusal message just as a check's
        // answer does.
        value = FieldText::parse(f, text());
        if (check)
            message = check(value);
    } catch (const DbError &e) {
        message = e.text();
    }
    if (message.isEmpty()) {
        const bool ok = DataSource::attempt([&] {
            // Comparing display texts means retyping the text already shown writes nothing; a
            // change between null and not null still writes, with an invalid parsed value counting
            // as null.
            if (FieldText::display(f, f->value()) != FieldText::display(f, value) || f->isNull() != (!value.isValid()))
                f->setValue(value);
        });
        if (ok) {
            m_modified = false;
            return true;
        }
    }
    // What is stored comes back before the message, so nothing is pending while it shows.
    m_modified = false;
    // The cancel drops the whole record's pending edit, not only this field's.
    DataSource::attempt([&] { m_source->cancel(); });
    reload();
    if (!message.isEmpty())
        Messages::instance().warning(AppInfo::title(), message);
    emit refused();
    return false;
}

void DbEdit::focusOutEvent(QFocusEvent *event)
{
    QLineEdit::focusOutEvent(event);
    // A message box or a menu taking the focus for a moment is not leaving the box.
    if (m_modified && event->reason() != Qt::ActiveWindowFocusReason && event->reason() != Qt::PopupFocusReason)
        writeToField();
}

void DbEdit::keyPressEvent(QKeyEvent *event)
{
    // Escape with nothing typed goes on to QLineEdit unchanged.
    if (event->key() == Qt::Key_Escape && m_modified) {
        // Escape gives the typed text up again.
        DataSource::attempt([&] { m_source->cancel(); });
        reload();
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}
