#pragma once

#include <QObject>
#include <QList>
#include <QPointer>

#include <functional>

class Dataset;
class Field;

// The link between one dataset and the controls bound to it. Controls follow
// the dataset through it (rows, current row, state, a changed field), and ask
// for edits and saves through it, so a saved row always carries what the
// controls still hold. Suspended datasets stay quiet; controls catch up when
// they resume.
class DataSource : public QObject
{
    Q_OBJECT
public:
    explicit DataSource(QObject *parent = nullptr);

    Dataset *dataset() const { return m_dataset; }
    void setDataset(Dataset *dataset);

    // The field of the bound dataset, or nullptr (no dataset, no such field).
    Field *field(const QString &name) const;
    bool isOpen() const;
    bool isEditing() const;
    bool hasCurrentRow() const;
    bool canModify() const; // open and not read-only

    // These throw what the dataset and its rules throw (Abort, DbError).
    void edit();
    // The controls write what they hold, then updateData runs: the last
    // chance to complete the row before it is written.
    void updateRecord();
    void post();
    void cancel();

    // A bound control's way to hand over what it still holds before a save;
    // it answers false when its value was refused. Dropped with the control.
    void addCommitter(QObject *control, std::function<bool()> commit);

    // Runs an action of the user's; answers false when it was refused. A rule's
    // silent refusal stays silent; a database failure is shown under the
    // application's title.
    static bool attempt(const std::function<void()> &action);

signals:
    void datasetChanged();
    void rowsReset();
    void currentChanged();
    void stateChanged();
    void fieldChanged(Field *field);
    // After the controls handed over their values, before the save.
    void updateData();

private:
    struct Committer
    {
        QPointer<QObject> control;
        std::function<bool()> commit;
    };
    QPointer<Dataset> m_dataset;
    QList<Committer> m_committers;
    QMetaObject::Connection m_links[4];
};
