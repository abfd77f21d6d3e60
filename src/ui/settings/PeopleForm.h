#pragma once

#include "db/Dataset.h"

#include <QDialog>

class ActionList;
class DataSource;
class DbGrid;
class DbNavigator;
class QAction;
class QLabel;
class QPushButton;
class TdmMain;

// `frmPeople`: the member list and the managers of the selected project, on
// the data module's own datasets; every row is saved when it is posted.
class TfrmPeople : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmPeople(TdmMain *dm, QWidget *parent = nullptr);
    ~TfrmPeople() override;

    bool UpdateFormActions(QAction *action);
    void cmdAddManagerExecute();
    void cmdRemoveManagerExecute();
    // Makes the selected member's server login, or sets its password anew.
    void cmdLoginExecute();

    DataSource *dsPeople;
    DataSource *dsManagers;
    DbGrid *grdPeople;
    DbNavigator *Navigator;
    QLabel *laManagers;
    DbGrid *grdManagers;
    ActionList *cmdPeopleList;
    QAction *cmdAddManager;
    QAction *cmdRemoveManager;
    QAction *cmdLogin;
    QPushButton *btnRemoveManager;
    QPushButton *btnAddManager;
    QPushButton *btnLogin;

protected:
    void showEvent(QShowEvent *event) override;
    void done(int result) override;

private:
    void FormShow();
    // Says why the member rules refused a name; they refuse it silently.
    void explainRefusal();
    void dropUntouchedRow(QWidget *from, QWidget *to);

    TdmMain *m_dm;
    bool m_manager = false;
    QString m_whyNoLogins; // why server logins cannot be made here; empty when they can
    Dataset::Handler m_rulesBeforePost;
    QString m_nameLabel, m_mailLabel;
};
