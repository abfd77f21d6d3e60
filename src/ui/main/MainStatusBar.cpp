#include "ui/main/MainStatusBar.h"

#include <QLabel>

#include <cstdio>

MainStatusBar::MainStatusBar(QWidget *parent) : QStatusBar(parent)
{
    setObjectName(QStringLiteral("statMain"));
    const char *names[] = {"statConnection", "statUser", "statHours", "statTasks"};
    const QString texts[] = {QStringLiteral("Connection:"), QStringLiteral("User:"), QStringLiteral("Total hours today:"),
                             QStringLiteral("Opened tasks:")};
    // Designed at 96 dpi; a larger font widens them alike.
    const double scale = logicalDpiX() / 96.0;
    const int widths[] = {193, 150, 150, 50};
    for (int i = 0; i < 4; ++i) {
        m_panels[i] = new QLabel(texts[i], this);
        m_panels[i]->setObjectName(QLatin1String(names[i]));
        m_panels[i]->setMinimumWidth(qRound(widths[i] * scale));
        m_panels[i]->setContentsMargins(4, 0, 4, 0);
        // The last panel takes what is left, as a status bar's last panel does.
        addPermanentWidget(m_panels[i], i == 3 ? 1 : 0);
    }
    setSizeGripEnabled(true);
}

void MainStatusBar::showDisconnected()
{
    m_panels[0]->setText(QStringLiteral("Connection: %1").arg(QStringLiteral("-disconnected-")));
    m_panels[1]->setText(QStringLiteral("User: %1").arg(QStringLiteral("-disconnected-")));
    m_panels[2]->clear();
    m_panels[3]->clear();
}

void MainStatusBar::showConnected(const QString &connectionName, const QString &userName)
{
    m_panels[0]->setText(QStringLiteral("Connection: %1").arg(connectionName));
    m_panels[1]->setText(QStringLiteral("User: %1").arg(userName));
}

void MainStatusBar::showTotals(int openTasks, double hoursToday)
{
    // The C library's rounding, as "%.1f" promises (2.25 shows as 2.2).
    char hours[64];
    std::snprintf(hours, sizeof hours, "Total hours today: %.1f", hoursToday);
    m_panels[2]->setText(QString::fromLatin1(hours));
    m_panels[3]->setText(QStringLiteral("Opened tasks: %1").arg(openTasks));
}
