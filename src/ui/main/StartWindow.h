#pragma once

#include <QWidget>

class QComboBox;
class QLabel;
class QLineEdit;
class TdmMain;

// A plain window that logs in and says who is connected; stands in until the
// main window is built.
class StartWindow : public QWidget
{
    Q_OBJECT
public:
    explicit StartWindow(TdmMain *dm, QWidget *parent = nullptr);

private:
    void connectToDatabase();

    TdmMain *m_dm;
    QComboBox *m_connections;
    QLineEdit *m_name;
    QLineEdit *m_password;
    QLabel *m_status;
};
