#include "data/MainDM.h"

#include "platform/Messages.h"

void TdmMain::setupMembers()
{
    for (Dataset *ds : {People, Types, Managers}) {
        ds->afterInsert = [this](Dataset &d) { TablesAfterInsert(d); };
        ds->afterPost = [this](Dataset &d) { TablesAfterPost(d); };
        ds->afterCancel = [this](Dataset &d) { TablesAfterCancel(d); };
    }
    People->beforePost = [this](Dataset &) { PeopleBeforePost(); };
    People->beforeDelete = [this](Dataset &) { PeopleBeforeDelete(); };
    Managers->beforePost = [this](Dataset &) { ManagersBeforePost(); };
}

void TdmMain::PeopleBeforePost()
{
    Field *nameField = People->fieldByName(QStringLiteral("PRN_NAME"));
    // The login matches names the same way, so every member can log in.
    const QString name = MemberName(nameField->asString());
    nameField->setValue(name);
    if (name.isEmpty())
        throw Abort();
    // The assignments window uses these two as entries of its person list.
    if (name == QLatin1String("-UNASSIGNED-") || name == QLatin1String("-ALL-"))
        throw Abort();
    checkNameIsFree(nameField);
}

void TdmMain::checkNameIsFree(Field *nameField)
{
    // A login matches a name in any case, so two such names would be one
    // login. Asked of the table inside the save, so a member another console
    // added since the list was read counts too; PostgreSQL's lock keeps two
    // consoles from adding the same name at once.
    const QString name = nameField->asString();
    const bool isNew = People->state() == Dataset::State::Insert;
    const QString stored = nameField->oldValue().toString();
    if (!isNew && name == stored)
        return; // the name stays as it is
    const QVariant self = People->fieldByName(QStringLiteral("PRN_ID"))->value();
    if (m_connection.engine() == Engine::PostgreSQL)
        m_command.execute(QStringLiteral("lock table PERSONS in share row exclusive mode"));
    ResultSet rs = m_command.open(QStringLiteral("select PRN_ID, PRN_NAME from PERSONS"));
    QString taken;
    while (rs.next() && taken.isNull())
        if ((isNew || rs.value(0).toInt() != self.toInt()) && MemberName(rs.value(1).toString()) == name)
            taken = rs.value(1).toString();
    if (taken.isNull())
        return;
    if (!isNew && MemberName(stored) == name) {
        // Not renamed: a database may hold names that differ in case only,
        // each its own login; it keeps its name as stored.
        nameField->setValue(stored);
        return;
    }
    throw Abort([taken] {
        Messages::instance().warning(AppInfo::title(),
                                     QStringLiteral("\"%1\" is already a member. Please choose another name.").arg(taken));
    });
}

void TdmMain::ManagersBeforePost()
{
    if (Managers->state() != Dataset::State::Insert)
        return;
    const QVariant project = Managers->fieldByName(QStringLiteral("PM_PROJECTID"))->value();
    const QVariant person = Managers->fieldByName(QStringLiteral("PM_PERSONID"))->value();
    // Asked of the table inside the save: a row another console added since
    // the list was read counts too, and two adding at once add one.
    if (m_connection.engine() == Engine::PostgreSQL)
        m_command.execute(QStringLiteral("lock table MANAGERS in share row exclusive mode"));
    if (m_command.selectValue(QStringLiteral("select count(*) from MANAGERS where PM_PROJECTID=:ProjectID and PM_PERSONID=:PersonID"),
                              {project, person})
            .toInt()
        == 0)
        return;
    const QString name = People->lookup(QStringLiteral("PRN_ID"), person, QStringLiteral("PRN_NAME")).toString();
    throw Abort([name] {
        Messages::instance().warning(AppInfo::title(), QStringLiteral("\"%1\" already manages this project.").arg(name));
    });
}

void TdmMain::PeopleBeforeDelete()
{
    const int id = People->fieldByName(QStringLiteral("PRN_ID"))->asInteger();
    const std::optional<int> bookings = bookingsOfPerson(id);
    if (!bookings)
        throw Abort(); // the failure was shown
    if (*bookings > 0) {
        Messages::instance().warning(AppInfo::title(), QStringLiteral("User \"%1\" has timesheet information and cannot be deleted!")
                                                           .arg(People->fieldByName(QStringLiteral("PRN_NAME"))->asString()));
        throw Abort();
    }
    // The member goes here too, in the same transaction as what refers to them,
    // so a failure leaves everything as it was; the dataset's own delete then
    // finds no row left.
    Transaction tx(m_connection);
    m_command.execute(QStringLiteral("delete from MANAGERS where PM_PERSONID=:PersonID"), {id});
    m_command.execute(QStringLiteral("update TASKS set TSK_CURASSIGNID=NULL where TSK_CURASSIGNID=:PersonID"), {id});
    m_command.execute(QStringLiteral("update TASKS set TSK_ISSUEDPERSONID=NULL where TSK_ISSUEDPERSONID=:PersonID"), {id});
    m_command.execute(QStringLiteral("delete from PERSONS where PRN_ID=:PersonID"), {id});
    tx.commit();
}

void TdmMain::TablesAfterInsert(Dataset &dataset)
{
    dataset.tag = 1;
}

void TdmMain::TablesAfterCancel(Dataset &dataset)
{
    dataset.tag = 0;
}

void TdmMain::TablesAfterPost(Dataset &dataset)
{
    if (dataset.tag != 1)
        return;
    // Reopened so the new row shows its identity and stands in the row order.
    dataset.disableControls();
    try {
        dataset.close();
        dataset.tag = 0;
        dataset.open();
    } catch (...) {
        dataset.enableControls();
        throw;
    }
    dataset.enableControls();
}

QString TdmMain::GetPersonMail(int personId)
{
    // Read without moving, so the member being shown or edited stays current.
    return guarded([&] { return People->lookup(QStringLiteral("PRN_ID"), personId, QStringLiteral("PRN_MAIL")).toString(); },
                   QString());
}
