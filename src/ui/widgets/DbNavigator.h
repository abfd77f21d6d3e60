#pragma once

#include <QFlags>
#include <QWidget>

class DataSource;
class DbGrid;
class QToolButton;

// A row of buttons acting on a data source: move, insert, delete (asking
// first), edit, post, cancel, refresh. Each button is enabled only when its
// action makes sense for the dataset's state. With a grid attached the grid
// carries the actions out, so its open cell editor is handed over first.
class DbNavigator : public QWidget
{
    Q_OBJECT
public:
    enum Button {
        First = 0x1, Prior = 0x2, Next = 0x4, Last = 0x8, Insert = 0x10, Delete = 0x20,
        Edit = 0x40, Post = 0x80, Cancel = 0x100, Refresh = 0x200,
    };
    Q_DECLARE_FLAGS(Buttons, Button)

    explicit DbNavigator(QWidget *parent = nullptr);

    void setDataSource(DataSource *source);
    DataSource *dataSource() const { return m_source; }
    void setGrid(DbGrid *grid) { m_grid = grid; }
    void setVisibleButtons(Buttons buttons);
    void setConfirmDelete(bool on) { m_confirmDelete = on; }
    void setFlat(bool flat);
    // Object names "nbFirst", "nbInsert", "nbPost"...
    QToolButton *button(Button which) const;

    // Runs a button's action as a click does; false when refused or not possible.
    bool run(Button which);

signals:
    void clicked(DbNavigator::Button which);

protected:
    void changeEvent(QEvent *event) override;

private:
    void updateButtons();

    DataSource *m_source = nullptr;
    DbGrid *m_grid = nullptr;
    QList<QPair<Button, QToolButton *>> m_buttons;
    bool m_confirmDelete = true;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(DbNavigator::Buttons)
