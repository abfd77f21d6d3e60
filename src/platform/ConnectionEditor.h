#pragma once

#include "platform/Seam.h"

#include <QString>

class QWidget;

// Edits a connection string in a dialog of its own. Answers the edited string
// (password included), or the given one unchanged when the user cancels.
class ConnectionEditor
{
public:
    virtual ~ConnectionEditor() = default;
    virtual QString edit(QWidget *owner, const QString &connectionString) = 0;

    static ConnectionEditor &instance();
    static void setInstance(ConnectionEditor *editor); // not owned; nullptr restores the fallback
};

namespace detail {
class UnchangedConnectionEditor : public ConnectionEditor
{
public:
    QString edit(QWidget *, const QString &connectionString) override { return connectionString; }
};
using ConnectionEditorSeam = Seam<ConnectionEditor, UnchangedConnectionEditor>;
} // namespace detail

inline ConnectionEditor &ConnectionEditor::instance() { return detail::ConnectionEditorSeam::get(); }
inline void ConnectionEditor::setInstance(ConnectionEditor *editor) { detail::ConnectionEditorSeam::set(editor); }
