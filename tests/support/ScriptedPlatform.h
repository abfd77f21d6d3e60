#pragma once

#include "platform/ConnectionEditor.h"
#include "platform/Dialogs.h"
#include "platform/FileDialogs.h"
#include "platform/Help.h"
#include "platform/Shell.h"

#include <QDialog>
#include <QList>
#include <QStringList>
#include <QUrl>

#include <functional>

// Scripted stand-ins for the desktop seams. Each installs itself for its
// lifetime, records what the program asked and answers from its script.

// Runs the program's own dialogs without a modal loop: each step gets the
// dialog, fills and clicks its controls as a user would and answers its result.
// With the script used up a dialog is cancelled.
class ScriptedDialogs : public Dialogs
{
public:
    using Step = std::function<int(QDialog &)>;

    ScriptedDialogs() { Dialogs::setInstance(this); }
    ~ScriptedDialogs() override { Dialogs::setInstance(nullptr); }

    int exec(QDialog &dialog) override
    {
        shown << dialog.objectName();
        if (steps.isEmpty())
            return QDialog::Rejected;
        dialog.setResult(QDialog::Rejected);
        return steps.takeFirst()(dialog);
    }

    QList<Step> steps;  // taken front first
    QStringList shown;  // object names of the dialogs run
};

class ScriptedConnectionEditor : public ConnectionEditor
{
public:
    ScriptedConnectionEditor() { ConnectionEditor::setInstance(this); }
    ~ScriptedConnectionEditor() override { ConnectionEditor::setInstance(nullptr); }

    QString edit(QWidget *, const QString &connectionString) override
    {
        given << connectionString;
        // Out of answers: the user cancelled.
        return answers.isEmpty() ? connectionString : answers.takeFirst();
    }

    QStringList answers;
    QStringList given;
};

class ScriptedFileDialogs : public FileDialogs
{
public:
    ScriptedFileDialogs() { FileDialogs::setInstance(this); }
    ~ScriptedFileDialogs() override { FileDialogs::setInstance(nullptr); }

    QString openFileName(QWidget *, const QString &caption, const QString &, const QString &) override
    {
        captions << caption;
        return answers.isEmpty() ? QString() : answers.takeFirst();
    }
    QString saveFileName(QWidget *, const QString &caption, const QString &startPath, const QString &) override
    {
        captions << caption;
        startPaths << startPath;
        return answers.isEmpty() ? QString() : answers.takeFirst();
    }

    QStringList answers;  // file names; "" or running out means cancelled
    QStringList captions;
    QStringList startPaths; // of the save dialogs
};

class ScriptedShell : public Shell
{
public:
    ScriptedShell() { Shell::setInstance(this); }
    ~ScriptedShell() override { Shell::setInstance(nullptr); }

    bool openUrl(const QUrl &url) override
    {
        opened << url;
        return answer;
    }
    void openFile(const QUrl &url, std::function<void()> noProgram) override
    {
        if (!later)
            return Shell::openFile(url, std::move(noProgram));
        opened << url;
        if (!answer)
            pending = std::move(noProgram);
    }

    QList<QUrl> opened;
    bool answer = true;  // false: the desktop has no program for it
    bool later = false;  // openFile says so only when the test calls `pending`
    std::function<void()> pending;
};

class ScriptedHelp : public Help
{
public:
    ScriptedHelp() { Help::setInstance(this); }
    ~ScriptedHelp() override { Help::setInstance(nullptr); }

    void show(int context) override { contexts << context; }

    QList<int> contexts;
};
