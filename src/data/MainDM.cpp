#include "data/MainDM.h"

#include "db/DbError.h"
#include "db/EngineFailure.h"
#include "db/Schema.h"
#include "db/Transaction.h"
#include "platform/Messages.h"
#include "settings/RegisterUnt.h"

TdmMain::TdmMain(QObject *parent)
    : QObject(parent),
      Projects(new Dataset(&m_connection, QStringLiteral("Projects"), this)),
      People(new Dataset(&m_connection, QStringLiteral("People"), this)),
      Managers(new Dataset(&m_connection, QStringLiteral("Managers"), this)),
      Types(new Dataset(&m_connection, QStringLiteral("Types"), this)),
      TotalHours(new Dataset(&m_connection, QStringLiteral("TotalHours"), this)),
      OpenedTasksCount(new Dataset(&m_connection, QStringLiteral("OpenedTasksCount"), this)),
      Groups(new Dataset(&m_connection, QStringLiteral("Groups"), this)),
      Parts(new Dataset(&m_connection, QStringLiteral("Parts"), this)),
      Tasks(new Dataset(&m_connection, QStringLiteral("Tasks"), this)),
      TaskAttribs(new Dataset(&m_connection, QStringLiteral("TaskAttribs"), this)),
      Task(new Dataset(&m_connection, QStringLiteral("Task"), this)),
      dsetBoundHours(new Dataset(&m_connection, QStringLiteral("dsetBoundHours"), this)),
      GroupTimesheet(new Dataset(&m_connection, QStringLiteral("GroupTimesheet"), this)),
      PartTimesheet(new Dataset(&m_connection, QStringLiteral("PartTimesheet"), this)),
      TaskTimesheet(new Dataset(&m_connection, QStringLiteral("TaskTimesheet"), this)),
      TaskAttachments(new Dataset(&m_connection, QStringLiteral("TaskAttachments"), this)),
      PartAttachments(new Dataset(&m_connection, QStringLiteral("PartAttachments"), this)),
      GroupAttachments(new Dataset(&m_connection, QStringLiteral("GroupAttachments"), this)),
      Attachment(new Dataset(&m_connection, QStringLiteral("Attachment"), this)),
      m_command(m_connection)
{
    setObjectName(QStringLiteral("dmMain"));
    m_connection.setObjectName(QStringLiteral("Connection"));
    DataModuleCreate();
}

TdmMain::~TdmMain()
{
    m_connection.close();
}

void TdmMain::DataModuleCreate()
{
    m_dateFrom = m_dateTo = QDate::currentDate();
    m_includeCompleted = ReadShowCompleted();
    m_typeFilter.clear();

    // In the order they were made, as groups and parts: PostgreSQL would move a renamed row to the end.
    Projects->setSql(QStringLiteral("select * from PROJECTS order by PRJ_ID"));
    Projects->defineField(QStringLiteral("PRJ_ID"))->readOnly = true;
    Projects->defineField(QStringLiteral("PRJ_NAME"))->displayLabel = QStringLiteral("Name");

    People->setTableName(QStringLiteral("PERSONS"), QStringLiteral("PRN_NAME"));
    People->defineField(QStringLiteral("PRN_ID"))->readOnly = true;
    People->defineField(QStringLiteral("PRN_NAME"))->displayLabel = QStringLiteral("Name");
    People->defineField(QStringLiteral("PRN_MAIL"))->displayLabel = QStringLiteral("e-mail");

    Types->setTableName(QStringLiteral("Types"), QStringLiteral("TYP_NAME"));
    Types->defineField(QStringLiteral("TYP_ID"));
    Types->defineField(QStringLiteral("TYP_NAME"))->displayLabel = QStringLiteral("Name");

    Managers->setTableName(QStringLiteral("Managers"));
    Managers->defineField(QStringLiteral("PM_PROJECTID"))->visible = false;
    Managers->defineField(QStringLiteral("PM_PERSONID"))->visible = false;
    Managers->defineLookupField(QStringLiteral("Member"), QStringLiteral("PM_PERSONID"), People,
                                QStringLiteral("PRN_ID"), QStringLiteral("PRN_NAME"), 30);

    // A day's hours whatever the form the day was written in (see Dialect).
    TotalHours->setSql(QStringLiteral("select sum(HOR_TIME)\nfrom HOURS\nwhere HOR_PERSONID=:PersonID\n"
                                      "and HOR_DATE >= :DayDate and HOR_DATE < :NextDay"));
    TotalHours->setReadOnly(true);
    OpenedTasksCount->setSql(QStringLiteral("select count(*)\nfrom TASKS\nwhere\nTSK_CURASSIGNID = :PersonID\nand\n(\n(TSK_COMPLETE < 100)\nor\n(TSK_COMPLETE is null)\n)"));
    OpenedTasksCount->setReadOnly(true);

    setupStructure();
    setupTaskRecord();
    setupTimesheet();
    setupAttachments();
    setupMembers();
}

void TdmMain::showError(const QString &text) const
{
    Messages::instance().error(AppInfo::title(), text);
}

Dataset *TdmMain::openListing(Dataset *dataset, const QVariantList &parameters)
{
    if (!IsConnected())
        return nullptr;
    guarded([&] {
        dataset->setParameters(parameters);
        dataset->openOrRequery();
        return true;
    }, false);
    return dataset->isOpen() ? dataset : nullptr;
}

void TdmMain::refreshTotals()
{
    if (!m_totals)
        return;
    // The row is saved already; a failed count must not look like a failed save.
    guarded([this] {
        m_totals->ShowTotals(OpenTaskCount(), HoursToday());
        return true;
    }, false);
}

bool TdmMain::IsConnected() const
{
    return m_connection.isOpen();
}

void TdmMain::Disconnect()
{
    m_connection.close();
    m_user.clear();
    m_userId = 0;
    // The next login may be someone else's: no project, and no manager rights
    // remembered from this one.
    m_projectId = 0;
    m_managed = false;
}

QString TdmMain::MemberName(const QString &name)
{
    // Control and format characters at either end are as invisible as blanks.
    const auto invisible = [](QChar c) {
        return c.isSpace() || c.category() == QChar::Other_Control || c.category() == QChar::Other_Format;
    };
    qsizetype from = 0, to = name.size();
    while (from < to && invisible(name.at(from)))
        ++from;
    while (to > from && invisible(name.at(to - 1)))
        --to;
    return name.mid(from, to - from).toUpper();
}

bool TdmMain::Connect(const QString &connectionString, const QString &userName, const QString &password)
{
    Disconnect();
    if (MemberName(userName).isEmpty()) {
        Messages::instance().warning(AppInfo::title(), QStringLiteral("Please enter a user name to log in."));
        return false;
    }
    m_connection.setConnectionString(connectionString);
    try {
        // Credentials go to a server engine only; the embedded file needs none.
        // A member's server login is named as the member is stored, so "anna"
        // logs in as ANNA; a login in other letters (a role made by hand) is
        // tried as given when that is refused.
        const QString login = MemberName(userName);
        try {
            m_connection.open(login, password);
        } catch (const DbError &e) {
            if (login == userName.trimmed() || !EngineFailure::loginRefused(e.text()))
                throw;
            try {
                m_connection.open(userName.trimmed(), password);
            } catch (const DbError &) {
                throw e;
            }
        }
    } catch (const DbError &e) {
        showError(e.text());
        return IsConnected();
    }

    if (!checkVersion())
        return false;

    try {
        m_connection.setReadOnly(!m_connection.probeWritable());
    } catch (const DbError &e) {
        showError(e.text());
        Disconnect();
        return false;
    }
    if (m_connection.isReadOnly())
        Messages::instance().warning(AppInfo::title(), EngineFailure::readOnly());

    try {
        Managers->open();
        People->open();
        Projects->open();
        Types->open();
    } catch (const DbError &e) {
        showError(e.text());
        // Staying connected without knowing who is working would let anyone
        // act as nobody in particular.
        Disconnect();
        return false;
    }

    m_user = userName.trimmed();
    if (!findCurrentUser()) {
        // Logged in as nobody, the program would act for a member who is not there.
        m_connection.close();
        return false;
    }

    if (m_userId == 0 && !People->isEmpty()) {
        Messages::instance().warning(AppInfo::title(), QStringLiteral("Incorrect login name or not a member of the team!"));
        m_connection.close();
    }
    return IsConnected();
}

bool TdmMain::checkVersion()
{
    QVariant marker;
    bool hasRow = false;
    try {
        ResultSet rs = m_command.open(QStringLiteral("select VERSION from VERSION"));
        if (!rs.hasColumn(QStringLiteral("VERSION")))
            throw DbError(QStringLiteral("no VERSION column"));
        hasRow = rs.next();
        if (hasRow)
            marker = rs.value(QStringLiteral("VERSION"));
    } catch (const DbError &e) {
        // Only a database without the table is not ours; a refusal or a lock
        // says so with the engine's own words.
        using EngineFailure::Kind;
        Kind kind = EngineFailure::kindOf(m_connection.engine(), e.nativeCode(), e.text());
        if (kind == Kind::None && e.text().contains(QLatin1String("database is locked"), Qt::CaseInsensitive))
            kind = Kind::Busy;
        switch (kind) {
        case Kind::Permission:
            showError(QStringLiteral("You have no permission to read the tables of this database. "
                                     "Ask its administrator for access.\n\n")
                      + e.text());
            break;
        case Kind::Busy:
        case Kind::Damaged:
            showError(e.text()); // plain words, then the engine's
            break;
        default:
            Messages::instance().warning(AppInfo::mainCaption(), QStringLiteral("Not a Velmora database!"));
            break;
        }
        m_connection.close();
        return false;
    }
    if (!hasRow || marker.isNull() || marker.toString() != QLatin1String(Schema::kVersionMarker)) {
        Messages::instance().warning(AppInfo::mainCaption(), QStringLiteral("A newer version of Velmora database!"));
        m_connection.close();
        return false;
    }
    return true;
}

bool TdmMain::findCurrentUser()
{
    m_userId = 0;
    try {
        if (People->isEmpty()) {
            // The first login to an empty database makes its first member.
            // Stored as the member rules store a name, so it matches at every login.
            // Two first logins at once leave one member: the table is locked
            // and looked at again, so the second finds the first's row.
            Transaction tx(m_connection);
            if (m_connection.engine() == Engine::PostgreSQL)
                m_command.execute(QStringLiteral("lock table PERSONS in share row exclusive mode"));
            if (!m_command.selectValue(QStringLiteral("select count(*) from PERSONS")).toInt())
                m_command.execute(QStringLiteral("insert into PERSONS (PRN_NAME) values (:UserName)"), {MemberName(m_user)});
            tx.commit();
            People->requery();
        }
        const QVariant id = m_command.selectValue(QStringLiteral("select PRN_ID from PERSONS where PRN_NAME=:UserName"), {m_user});
        if (id.isValid()) {
            m_userId = id.toInt();
            return true;
        }
        // Names stored with other capitals or blanks (earlier versions
        // capitalised a to z only) still belong to their member.
        const Field *name = People->fieldByName(QStringLiteral("PRN_NAME"));
        const Field *key = People->fieldByName(QStringLiteral("PRN_ID"));
        for (int row = 0; row < People->recordCount(); ++row)
            if (MemberName(People->valueAt(row, name).toString()) == MemberName(m_user)) {
                m_userId = People->valueAt(row, key).toInt();
                break;
            }
    } catch (const DbError &e) {
        showError(e.text());
        return false;
    }
    return true;
}

bool TdmMain::IsManager()
{
    if (Projects->isEmpty())
        return true; // in a database without projects anyone may create the first
    if (!IsConnected() || m_projectId == 0)
        return false;
    if (m_managed)
        return true;
    try {
        ResultSet rs = m_command.open(QStringLiteral("select PM_PERSONID from MANAGERS where PM_PROJECTID=:ProjectID"), {m_projectId});
        bool any = false;
        while (rs.next()) {
            any = true;
            if (rs.value(0).toInt() == m_userId)
                m_managed = true;
        }
        if (!any)
            m_managed = true; // a project without managers is everybody's
    } catch (const DbError &e) {
        showError(e.text());
    }
    return m_managed;
}

double TdmMain::HoursToday()
{
    TotalHours->setParameter(QStringLiteral("PersonID"), m_userId);
    const QDate today = QDate::currentDate();
    TotalHours->setParameter(QStringLiteral("DayDate"), today);
    TotalHours->setParameter(QStringLiteral("NextDay"), today.addDays(1));
    TotalHours->openOrRequery();
    const std::vector<Field *> &f = TotalHours->fields();
    return f.empty() || TotalHours->isEmpty() ? 0.0 : f.front()->asFloat();
}

int TdmMain::OpenTaskCount()
{
    OpenedTasksCount->setParameter(QStringLiteral("PersonID"), m_userId);
    OpenedTasksCount->openOrRequery();
    const std::vector<Field *> &f = OpenedTasksCount->fields();
    return f.empty() || OpenedTasksCount->isEmpty() ? 0 : f.front()->asInteger();
}
