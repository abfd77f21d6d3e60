#include "data/MainDM.h"
#include "platform/QtMessages.h"
#include "ui/main/StartWindow.h"

#include <QApplication>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Velmora"));
    QApplication::setOrganizationName(QStringLiteral("Brantle"));
    QtMessages messages;
    Messages::setInstance(&messages);
    TdmMain dm;
    StartWindow window(&dm);
    window.show();
    const int rc = app.exec();
    Messages::setInstance(nullptr);
    return rc;
}
