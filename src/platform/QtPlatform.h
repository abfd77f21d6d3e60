#pragma once

#include "platform/FileDialogs.h"
#include "platform/Shell.h"

class QtFileDialogs : public FileDialogs
{
public:
    QString openFileName(QWidget *owner, const QString &caption, const QString &startPath,
                         const QString &filter) override;
    QString saveFileName(QWidget *owner, const QString &caption, const QString &startPath,
                         const QString &filter) override;
};

class QtShell : public Shell
{
public:
    bool openUrl(const QUrl &url) override;
    void openFile(const QUrl &url, std::function<void()> noProgram) override;
};

// Installs the Qt side of every desktop seam (messages, dialogs, shell, help,
// connection editor, keyring) for the life of the program.
void installQtPlatform();
