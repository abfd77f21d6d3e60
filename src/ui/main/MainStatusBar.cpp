#include "ui/main/MainStatusBar.h"

#include <QLabel>

#include <cstdio>

MainStatusBar::MainStatusBar(QWidget *parent) : QStatusBar(parent)
{
    setObjectName(QStringLiteral("statMain"));
    const char *names[] = {"statConnection", "statUser", "statHours", "statTasks"};
    const QString texts[] = {QStringLiteral("Connection:"), QStringLiteral("User:"), QStringLiteral("Total hours today:"),
                             QStringLiteral("Opened tasks:")};
    // The designed widths (193, 150, 150, 50) share the bar out; no panel gets
    // narrower than its text, so a small window or a large font cuts none off.
    const int shares[] = {193, 150, 150, 50};
    for (int i = 0; i < 4; ++i) {
        m_panels[i] = new QLabel(texts[i], this);
        m_panels[i]->setObjectName(QLatin1String(names[i]));
        m_panels[i]->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        m_panels[i]->setContentsMargins(3, 0, 3, 0);
        addPermanentWidget(m_panels[i], shares[i]);
    }
    m_panels[3]->setMinimumWidth(fontMetrics().horizontalAdvance(QStringLiteral("Opened tasks: 9999")) + 8);
    setSizeGripEnabled(true);
}

void MainStatusBar::showFigures(bool on)
{
    m_panels[2]->setVisible(on);
    m_panels[3]->setVisible(on);
}

void MainStatusBar::showDisconnected()
{
    showFigures(true);
    m_panels[0]->setText(QStringLiteral("Connection: %1").arg(QStringLiteral("-disconnected-")));
    m_panels[1]->setText(QStringLiteral("User: %1").arg(QStringLiteral("-disconnected-")));
    m_panels[2]->clear();
    m_panels[3]->clear();
}

void MainStatusBar::showConnected(const QString &connectionName, const QString &userName)
{
    showFigures(true);
    m_panels[0]->setText(QStringLiteral("Connection: %1").arg(connectionName));
    m_panels[0]->setToolTip(QString());
    m_panels[1]->setText(QStringLiteral("User: %1").arg(userName));
}

void MainStatusBar::showLost()
{
    m_panels[0]->setText(QStringLiteral("Connection: lost - use Connect to log in again"));
    m_panels[0]->setToolTip(QStringLiteral("The connection to the database was lost."));
    // The figures cannot be brought up to date until the next login; hidden,
    // they leave the longer text room in the smallest window.
    showFigures(false);
}

void MainStatusBar::showTotals(int openTasks, double hoursToday)
{
    // The C library's rounding, as "%.1f" promises (2.25 shows as 2.2).
    char hours[64];
    std::snprintf(hours, sizeof hours, "Total hours today: %.1f", hoursToday);
    m_panels[2]->setText(QString::fromLatin1(hours));
    m_panels[3]->setText(QStringLiteral("Opened tasks: %1").arg(openTasks));
}
