/*
 * Forwards a dataset's notifications to the controls bound to it and runs a save in a fixed order:
 * each control hands over its pending value through its committer, then updateData fires, then the
 * dataset posts. Any step may throw Abort or DbError. attempt turns those into a true or false
 * answer and shows a DbError's text while the wait cursor is still up.
 */
#include "ui/widgets/DataSource.h"

#include "platform/WaitCursor.h"

#include "db/Dataset.h"
#include "db/DbError.h"
#include "platform/Messages.h"

DataSource::DataSource(QObject *parent) : QObject(parent) {}

void DataSource::setDataset(Dataset *dataset)
{
    if (m_dataset == dataset)
        return;
    // Only the four connections made below are cut, so other connections to the old dataset
    // survive; with a null dataset the links stay cut and the source answers closed and not
    // editing.
    for (auto &c : m_links)
        disconnect(c);
    m_dataset = dataset;
    if (dataset) {
        m_links[0] = connect(dataset, &Dataset::rowsReset, this, &DataSource::rowsReset);
        m_links[1] = connect(dataset, &Dataset::currentChanged, this, &DataSource::currentChanged);
        m_links[2] = connect(dataset, &Dataset::stateChanged, this, &DataSource::stateChanged);
        m_links[3] = connect(dataset, &Dataset::fieldChanged, this, &DataSource::fieldChanged);
    }
    emit datasetChanged();
}

Field *DataSource::field(const QString &name) const
{
    return m_dataset ? m_dataset->findField(name) : nullptr;
}

bool DataSource::isOpen() const { return m_dataset && m_dataset->isOpen(); }

bool DataSource::isEditing() const { return m_dataset && m_dataset->isEditing(); }

// A recNo below zero means there is no current row, for example in an open but empty dataset.
bool DataSource::hasCurrentRow() const { return isOpen() && m_dataset->recNo() >= 0; }

bool DataSource::canModify() const { return isOpen() && !m_dataset->isReadOnly(); }

void DataSource::edit()
{
    if (m_dataset && !m_dataset->isEditing())
        m_dataset->edit();
}

void DataSource::updateRecord()
{
    if (!isEditing())
        return;
    // Committers whose control was destroyed are removed in place, and i-- makes the loop look at
    // the entry that slid into index i. A committer that answers false, or whose refusal cancelled
    // the edit, stops the save with Abort before updateData runs.
    for (int i = 0; i < m_committers.size(); ++i) {
        if (!m_committers[i].control) {
            m_committers.removeAt(i--);
            continue;
        }
        if (!m_committers[i].commit())
            throw Abort();
        if (!isEditing()) // the refused value put the record back
            throw Abort();
    }
    emit updateData();
}

void DataSource::post()
{
    if (!isEditing())
        return;
    // updateRecord may throw, so a refused value never reaches the dataset's post.
    updateRecord();
    if (m_dataset)
        m_dataset->post();
}

void DataSource::cancel()
{
    if (m_dataset)
        m_dataset->cancel();
}

void DataSource::addCommitter(QObject *control, std::function<bool()> commit)
{
    m_committers.append({control, std::move(commit)});
}

bool DataSource::attempt(const std::function<void()> &action)
{
    // A save may wait seconds for another console's write. Its failure is
    // shown while the cursor still says so, as the data module's are.
    const WaitCursor wait;
    try {
        action();
        return true;
    } catch (const Abort &) {
        return false;
    } catch (const DbError &e) {
        Messages::instance().error(AppInfo::title(), e.text());
        return false;
    }
}
