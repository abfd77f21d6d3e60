#include "data/MainDM.h"
#include "platform/Messages.h"
#include "platform/QtPlatform.h"
#include "settings/RegisterUnt.h"
#include "ui/main/AboutForm.h"
#include "ui/main/MainForm.h"
#include "ui/main/ToolIcons.h"
#include "ui/review/ApprovingForm.h"
#include "ui/review/AssigmentsForm.h"

#include <QApplication>

#include <memory>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Brantle"));
    installQtPlatform();
    // Before anything else writes the settings, which would write such passwords back.
    QStringList notKept;
    MoveStoredPasswords(&notKept);
    for (const QString &text : std::as_const(notKept))
        Messages::instance().warning(AppInfo::title(), text);

    // The About box stands in as the splash while the windows are made.
    auto splash = std::make_unique<TfrmAbout>();
    splash->showAsSplash();

    QApplication::setApplicationName(QStringLiteral("Velmora"));
    QApplication::setWindowIcon(ToolIcons::appIcon());

    // The main window first: it is the application's main window and must not
    // need the data module while it is being made.
    auto frmMain = std::make_unique<TfrmMain>();
    auto dmMain = std::make_unique<TdmMain>();
    frmMain->setDataModule(dmMain.get());
    // Children of the main window, so they stay over it; hidden until asked for.
    auto *frmAssiments = new TfrmAssiments(dmMain.get(), frmMain.get());
    auto *frmApprove = new TfrmApprove(dmMain.get(), frmMain.get());
    frmMain->setReviewWindows(frmAssiments, frmApprove);

    splash.reset();
    frmMain->show();
    const int rc = app.exec();

    frmMain.reset();
    dmMain.reset();
    return rc;
}
