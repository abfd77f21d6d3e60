/*
 * Wraps Qt's static file dialogs and desktop services for the file-dialog and shell seams, and
 * installs one function-local static implementation per seam. Those statics outlive every caller,
 * which setInstance needs because it does not own what it stores.
 */
#include "platform/QtPlatform.h"

#include "platform/QtConnectionEditor.h"
#include "platform/QtFileIcons.h"
#include "platform/QtFontDialog.h"
#include "platform/QtHelp.h"
#include "platform/QtKeyring.h"
#include "platform/QtMessages.h"
#include "platform/XdgOpen.h"

#include <QDesktopServices>
#include <QFile>
#include <QFileDialog>

QString QtFileDialogs::openFileName(QWidget *owner, const QString &caption, const QString &startPath,
                                    const QString &filter)
{
    return QFileDialog::getOpenFileName(owner, caption, startPath, filter);
}

QString QtFileDialogs::saveFileName(QWidget *owner, const QString &caption, const QString &startPath,
                                    const QString &filter)
{
    return QFileDialog::getSaveFileName(owner, caption, startPath, filter);
}

bool QtShell::openUrl(const QUrl &url)
{
    return QDesktopServices::openUrl(url);
}

void QtShell::openFile(const QUrl &url, std::function<void()> noProgram)
{
    // A sandbox opens through its portal, which Qt asks itself.
    const bool sandboxed = QFile::exists(QStringLiteral("/.flatpak-info")) || qEnvironmentVariableIsSet("SNAP");
    // XdgOpen gets a copy of noProgram, so it is still whole for the fallback. The fallback runs
    // inside a Flatpak or Snap sandbox, or when no xdg-open is found, and calls noProgram at once
    // if openUrl fails.
    if (sandboxed || !XdgOpen().open(url, noProgram))
        Shell::openFile(url, std::move(noProgram));
}

// A second call installs the same objects again.
void installQtPlatform()
{
    static QtMessages messages;
    static QtFileDialogs fileDialogs;
    static QtShell shell;
    static QtHelp help;
    static QtConnectionEditor connectionEditor;
    static QtKeyring keyring;
    Messages::setInstance(&messages);
    FileDialogs::setInstance(&fileDialogs);
    Shell::setInstance(&shell);
    Help::setInstance(&help);
    ConnectionEditor::setInstance(&connectionEditor);
    Keyring::setInstance(&keyring);
    static QtFileIcons fileIcons;
    static QtFontDialog fontDialog;
    FileIcons::setInstance(&fileIcons);
    FontDialog::setInstance(&fontDialog);
}
