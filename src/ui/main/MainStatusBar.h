#pragma once

#include <QStatusBar>

class QLabel;

// `statMain`: connection, user, hours booked today and open tasks.
class MainStatusBar : public QStatusBar
{
    Q_OBJECT
public:
    explicit MainStatusBar(QWidget *parent);

    void showDisconnected();
    void showConnected(const QString &connectionName, const QString &userName);
    // The connection went away: the Connect command brings it back.
    void showLost();
    void showTotals(int openTasks, double hoursToday);

    QLabel *panel(int index) const { return m_panels[index]; }

private:
    // Total hours today and opened tasks.
    void showFigures(bool on);

    QLabel *m_panels[4];
};
