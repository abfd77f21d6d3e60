/*
 * Fills a database with sample content in two ways. fill writes a fixed team, two projects with
 * groups, parts and tasks, two attachments and two weeks of timesheet bookings, all dated relative
 * to the current day. generate builds a database of any requested size from name lists and a
 * seeded Sequence, so the same Size leads to the same sequence of choices on every run; it writes
 * through prepared and batched inserts, then reads its tasks back before booking hours. Each runs
 * inside one Transaction committed at the end, so a thrown error never reaches the commit. Both
 * turn each assigned task into a Bookable window of days and spread each member's working days
 * over the tasks whose window covers the day, with splitDay dividing the hours.
 */
#include "DemoData.h"

#include "db/Command.h"
#include "db/Connection.h"
#include "db/DbError.h"
#include "db/Transaction.h"

#include <QByteArray>
#include <QDate>
#include <QHash>
#include <QSet>
#include <QSqlQuery>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

namespace DemoData {

namespace {

// ---------------------------------------------------------------------------
// Shared by both generators
// ---------------------------------------------------------------------------

QList<QDate> workingDays(const QDate &first, const QDate &last)
{
    // Both ends are included and only Monday to Friday is kept (dayOfWeek 1 to 5); the list is
    // empty when first is after last.
    QList<QDate> days;
    for (QDate d = first; d <= last; d = d.addDays(1))
        if (d.dayOfWeek() <= 5)
            days << d;
    return days;
}

// Rounds to the nearest half hour, halves away from zero: 3.3 gives 3.5, 3.25 gives 3.5.
double roundToHalf(double hours) { return std::round(hours * 2.0) / 2.0; }

// A working day of 6 to 8 hours split over `entries` tasks, in half hours.
QList<double> splitDay(int dayIndex, int memberIndex, int entries)
{
    // (dayIndex * 3 + memberIndex * 2) % 5 lies in 0 to 4, so the total is 6.0 to 8.0 in half
    // hours; for day 2, member 0 it is 6 % 5 = 1, giving 6.5.
    const double total = 6.0 + 0.5 * ((dayIndex * 3 + memberIndex * 2) % 5);
    switch (entries) {
    case 1:
        // The last entry is always the remainder, so the parts add up to the total exactly.
        return {total};
    case 2: {
        // Total 6.5: 60% is 3.9, rounded to 4.0, leaving 2.5.
        const double a = roundToHalf(total * 0.6);
        return {a, total - a};
    }
    default: {
        // Total 7.0: a = 3.5, b = half of 3.5 rounded to 2.0, the rest 1.5. Any count other than 1
        // or 2 takes this branch and returns three values, so callers pass 1 to 3.
        const double a = roundToHalf(total * 0.5);
        const double b = roundToHalf((total - a) * 0.5);
        return {a, b, total - a - b};
    }
    }
}

// Cycles 1, 2, 3 as day and member advance, so neighbouring days and members book different
// numbers of entries.
int entriesForDay(int dayIndex, int memberIndex) { return 1 + (dayIndex + memberIndex) % 3; }

// A task as far as booking hours on it is concerned.
struct Bookable
{
    // The TSK_ID the bookings refer to.
    qint64 taskId = 0;
    QDate first; // issued
    QDate last;  // approved, reported done, or today
    // Booking notes, picked in rotation; the callers in fill only make a Bookable with at least
    // one note.
    QStringList notes;

    // Both ends count, so a task issued and approved on the same day still takes bookings that
    // day.
    bool covers(const QDate &day) const { return first <= day && day <= last; }
};

// The last day anyone works on a task: the approval day; for a task reported
// done but not yet approved its due day, at the latest yesterday.
QDate lastWorkDay(const QDate &today, const QDate &issued, const QDate &due, int complete, const QDate &approved)
{
    // An approved task was worked on until its approval day.
    if (approved.isValid())
        return approved;
    // Done but not approved: the due day, but no later than yesterday and never before the issue
    // day. Issued 10 days ago and due 3 days ago gives 3 days ago; due in 5 days gives yesterday;
    // issued today gives today.
    if (complete >= 100) {
        QDate last = due.isValid() ? std::min(due, today.addDays(-1)) : today.addDays(-1);
        return std::max(last, issued);
    }
    // Any task still open can be booked up to today.
    return today;
}

// ---------------------------------------------------------------------------
// The demo team
// ---------------------------------------------------------------------------

struct Member
{
    const char *name;
    const char *mail;
};

// The position in this array is the member index used by splitDay, entriesForDay and the
// per-member lists in fill.
const Member kMembers[] = {
    {"ANNA", "anna.novak@example.com"},    {"MARTIN", "martin.keller@example.com"},
    {"PETRA", "petra.svoboda@example.com"}, {"JONAS", "jonas.berg@example.com"},
    {"LUCIA", "lucia.ferrari@example.com"}, {"TOMAS", "tomas.horak@example.com"},
    {"EVA", "eva.lindqvist@example.com"},
};

// One Types row is written per name; TaskSpec and Verb refer to them by name.
const char *const kTypes[] = {"Bug", "Feature", "Documentation", "Support", "Test"};

// Marks a task as not approved; any other approved value is a day offset from today.
constexpr int kNotApproved = 9999;

struct TaskSpec
{
    const char *desc;
    const char *type;     // nullptr: no type
    const char *issuer;
    const char *assignee; // nullptr: unassigned
    // A negative offset lies in the past: -30 is thirty days before the run.
    int issued;           // days relative to today
    int due;
    double estimateHours; // 0: no estimate
    // Percent done; 100 with no approval makes lastWorkDay end bookings by the due day or
    // yesterday.
    int complete;
    int approved;         // kNotApproved: open
    // A task gets bookings only when it has an assignee, some progress and at least one note here.
    std::vector<const char *> work; // timesheet notes
    const char *notes = nullptr;    // RTF
};

struct PartSpec
{
    const char *name;
    std::vector<TaskSpec> tasks;
};

struct GroupSpec
{
    const char *name;
    std::vector<PartSpec> parts;
};

struct ProjectSpec
{
    const char *name;
    std::vector<const char *> managers;
    std::vector<GroupSpec> groups;
};

// Stored as bytes in TSK_NOTES of the task that names it.
const char kRoundingNotes[] =
    "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fswiss Arial;}}\\f0\\fs20 "
    "Customers see a cart total one cent higher than the sum of its lines.\\par\n"
    "\\b Cause:\\b0  VAT was rounded on every line instead of once per order.\\par\n"
    "Check with the three-item cart from the ticket before closing.\\par\n}";

const char kLargePaymentNotes[] =
    "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fswiss Arial;}}\\f0\\fs20 "
    "The provider answers \\i amount_invalid\\i0  for every amount above 1000.\\par\n"
    "\\b Do not\\b0  switch the live shop to the new API before the fix is tested.\\par\n}";

const char kMailImportNotes[] =
    "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fswiss Arial;}}\\f0\\fs20 "
    "\\b Mailbox:\\b0  helpdesk@example.com, folder Inbox/Replies.\\par\n"
    "Replies are matched to tickets by the number in the subject line.\\par\n}";

const char kStockNotes[] =
    "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fswiss Arial;}}\\f0\\fs20 "
    "Show \\b In stock\\b0 , \\b Few left\\b0  (under 5) or \\b Sold out\\b0 .\\par\n}";

// Built once on first call; a function-local static is initialised once even when several threads
// call at the same time.
const std::vector<ProjectSpec> &projects()
{
    // desc, type, issuer, assignee, issued, due, estimate h, %, approved, work notes[, RTF notes]
    static const std::vector<ProjectSpec> all = {
        {"Web shop",
         {"ANNA", "MARTIN"},
         {
             {"Storefront",
              {
                  {"Product pages",
                   {
                       {"Show stock level on product page", "Feature", "MARTIN", "JONAS", -30, 5, 16, 60, kNotApproved,
                        {"Stock badge markup", "Stock level from warehouse API", "Stock badge colours after review"},
                        kStockNotes},
                       {"Product images load slowly on mobile", "Bug", "ANNA", "LUCIA", -25, -3, 8, 40, kNotApproved,
                        {"Measured image sizes on 3G", "Resized thumbnails", "Lazy loading below the fold"}},
                       {"Write alt texts for product photos", "Documentation", "MARTIN", nullptr, -4, 10, 0, 0,
                        kNotApproved, {}},
                   }},
                  {"Search",
                   {
                       {"Search ignores accented letters", "Bug", "LUCIA", "JONAS", -28, -12, 6, 100, -9,
                        {"Reproduced with \"cafe\" and \"caf\xc3\xa9\"", "Accent folding in the search index"}},
                       {"Suggest products while typing", "Feature", "MARTIN", "JONAS", -20, 14, 24, 20, kNotApproved,
                        {"Suggestion endpoint", "Debounced input field"}},
                       {"Search results paging", nullptr, "ANNA", nullptr, -2, 20, 0, 0, kNotApproved, {}},
                   }},
              }},
             {"Checkout",
              {
                  {"Cart",
                   {
                       {"Cart total off by one cent", "Bug", "ANNA", "TOMAS", -26, -16, 0, 100, -11,
                        {"Reproduced rounding with three items", "Fixed checkout rounding", "Unit tests for VAT totals"},
                        kRoundingNotes},
                       {"Keep cart after login", "Feature", "MARTIN", "TOMAS", -18, -2, 12, 100, kNotApproved,
                        {"Merge guest cart into the account cart", "Tested login from the cart page"}},
                       {"Coupon codes", "Feature", "MARTIN", "LUCIA", -15, 12, 20, 30, kNotApproved,
                        {"Coupon table and admin form", "Coupon validation rules"}},
                   }},
                  {"Payment",
                   {
                       {"Card payment fails for amounts over 1000", "Bug", "ANNA", "TOMAS", -12, -5, 0, 70,
                        kNotApproved, {"Traced provider error amount_invalid", "Amount sent in cents now"},
                        kLargePaymentNotes},
                       {"Add invoice payment option", "Feature", "MARTIN", "EVA", -22, 8, 32, 50, kNotApproved,
                        {"Invoice payment form", "Credit check call", "Invoice PDF layout"}},
                       {"Test payment provider sandbox", "Test", "ANNA", "EVA", -14, -6, 4, 100, -4,
                        {"Sandbox test cards", "Refund test cases"}},
                   }},
                  {"Shipping",
                   {
                       {"Shipping cost table for EU countries", "Feature", "MARTIN", nullptr, -6, 15, 0, 0,
                        kNotApproved, {}},
                       {"Parcel tracking link in order e-mail", "Feature", "MARTIN", "LUCIA", -10, -1, 3, 100,
                        kNotApproved, {"Tracking link in the mail template", "Checked links of three carriers"}},
                   }},
              }},
             {"Back office",
              {
                  {"Orders",
                   {
                       {"Export orders to CSV", "Feature", "ANNA", "EVA", -35, -20, 10, 100, -12,
                        {"CSV export with semicolons for Excel"}},
                       {"Order status history", nullptr, "ANNA", "JONAS", -9, 6, 0, 10, kNotApproved,
                        {"Status history table", "History list in the order view"}},
                   }},
                  {"Reports",
                   {
                       {"Monthly sales report", "Feature", "MARTIN", nullptr, -1, 30, 40, 0, kNotApproved, {}},
                       {"Document report filters", "Documentation", "MARTIN", "EVA", -16, -4, 6, 90, kNotApproved,
                        {"Filter screenshots", "Wrote the date filter section"}},
                   }},
              }},
         }},
        {"Helpdesk tool",
         {"PETRA", "ANNA"},
         {
             {"Tickets",
              {
                  {"Ticket form",
                   {
                       {"Attach screenshots to tickets", "Feature", "PETRA", "PETRA", -16, 4, 12, 40, kNotApproved,
                        {"Paste screenshots from the clipboard", "Upload size limit"}},
                       {"Priority field is not saved", "Bug", "LUCIA", "PETRA", -11, -7, 0, 100, -6,
                        {"Fixed priority mapping on save"}},
                       {"Ticket form help text", "Documentation", "PETRA", nullptr, -3, 7, 0, 0, kNotApproved, {}},
                   }},
                  {"Mail import",
                   {
                       {"Import replies from shared mailbox", "Feature", "PETRA", "MARTIN", -24, 3, 30, 75,
                        kNotApproved, {"IMAP login with the service account", "Match replies by ticket number",
                                       "Skip auto-replies"},
                        kMailImportNotes},
                       {"Mail import stops on large attachments", "Bug", "TOMAS", "MARTIN", -8, -2, 0, 30,
                        kNotApproved, {"Reproduced with a 30 MB attachment", "Streamed attachment download"}},
                       {"Set up mailbox for testing", "Support", "PETRA", "ANNA", -13, -10, 2, 100, -9,
                        {"Created test mailbox and forwarding rule"}},
                   }},
              }},
             {"Knowledge base",
              {
                  {"Articles",
                   {
                       {"Article editor with headings", "Feature", "PETRA", "ANNA", -19, 9, 16, 55, kNotApproved,
                        {"Heading buttons in the editor", "Table of contents from headings"}},
                       {"Migrate old FAQ pages", "Support", "PETRA", "LUCIA", -17, -1, 10, 100, kNotApproved,
                        {"Copied FAQ pages 1-40", "Copied FAQ pages 41-85", "Fixed broken links"}},
                       {"Review article templates", nullptr, "ANNA", nullptr, 0, 14, 0, 0, kNotApproved, {}},
                   }},
                  {"Full-text search",
                   {
                       {"Full-text search over articles", "Feature", "PETRA", "PETRA", -21, 2, 20, 80, kNotApproved,
                        {"Search index for article bodies", "Ranking by title matches"}},
                       {"Test search with 10,000 articles", "Test", "PETRA", "TOMAS", -7, 5, 6, 15, kNotApproved,
                        {"Generated 10,000 test articles", "Timed searches on the test server"}},
                   }},
              }},
         }},
    };
    return all;
}

// The task is found by its exact description among the tasks fill inserted; a description that
// matches none gives QHash's default key 0.
struct AttachmentSpec
{
    const char *task;
    const char *file;
    const char *content;
};

const AttachmentSpec kAttachments[] = {
    {"Add invoice payment option", "requirements.txt",
     "Invoice payment - requirements\n"
     "==============================\n"
     "1. Offered only to customers with at least two paid orders.\n"
     "2. Credit check through the provider before the order is accepted.\n"
     "3. Invoice PDF attached to the order confirmation e-mail.\n"
     "4. Payment due in 14 days; reminder after 21 days.\n"
     "5. Order limit 2000 EUR; larger orders need card payment.\n"
     "Open question: do we show the invoice option on mobile?\n"},
    {"Card payment fails for amounts over 1000", "provider-error.log",
     "2024-05-14 10:02:11 POST /v2/payments amount=1250.00 currency=EUR\n"
     "2024-05-14 10:02:12 HTTP 422 {\"error\":\"amount_invalid\",\"detail\":\"amount must be an integer\"}\n"
     "2024-05-14 10:05:40 POST /v2/payments amount=999.90 currency=EUR\n"
     "2024-05-14 10:05:41 HTTP 201 {\"status\":\"authorized\"}\n"},
};

} // namespace

void fill(Connection &connection)
{
    // Read once, so every offset in the run is taken from the same day even if the run crosses
    // midnight.
    const QDate today = QDate::currentDate();
    Transaction tx(connection);
    Command cmd(connection);

    // personId resolves names to keys for foreign keys; memberIndex gives the position in kMembers
    // used to pick the member's booking list.
    QHash<QString, qint64> personId;
    QHash<QString, int> memberIndex;
    int index = 0;
    for (const Member &m : kMembers) {
        const QString name = QString::fromLatin1(m.name);
        personId.insert(name, cmd.executeInsert(QStringLiteral("insert into PERSONS (PRN_NAME, PRN_MAIL) values (:Name, :Mail)"),
                                                {name, QString::fromLatin1(m.mail)}, QStringLiteral("PRN_ID")));
        memberIndex.insert(name, index++);
    }
    QHash<QString, qint64> typeId;
    for (const char *t : kTypes)
        typeId.insert(QString::fromLatin1(t), cmd.executeInsert(QStringLiteral("insert into Types (TYP_NAME) values (:Name)"),
                                                               {QString::fromLatin1(t)}, QStringLiteral("TYP_ID")));

    // A null name becomes a null value, so an unassigned task stores NULL as its assignee.
    auto person = [&](const char *name) { return name ? QVariant(personId.value(QString::fromLatin1(name))) : QVariant(); };
    auto day = [&](int offset) { return today.addDays(offset); };

    QHash<QString, qint64> taskId;
    // One list of bookable tasks per member, indexed like kMembers.
    std::vector<std::vector<Bookable>> workOf(std::size(kMembers));
    for (const ProjectSpec &project : projects()) {
        const qint64 prj = cmd.executeInsert(QStringLiteral("insert into PROJECTS (PRJ_NAME) values (:Name)"),
                                             {QString::fromUtf8(project.name)}, QStringLiteral("PRJ_ID"));
        // Each listed manager name must be in kMembers, or person() returns key 0.
        for (const char *manager : project.managers)
            cmd.execute(QStringLiteral("insert into MANAGERS (PM_PROJECTID, PM_PERSONID) values (:Project, :Person)"),
                        {prj, person(manager)});
        for (const GroupSpec &group : project.groups) {
            const qint64 grp = cmd.executeInsert(QStringLiteral("insert into GROUPS (GRP_PROJECTID, GRP_NAME) values (:Project, :Name)"),
                                                 {prj, QString::fromUtf8(group.name)}, QStringLiteral("GRP_ID"));
            for (const PartSpec &part : group.parts) {
                const qint64 prt = cmd.executeInsert(QStringLiteral("insert into PARTS (PRT_GROUPID, PRT_NAME) values (:Group, :Name)"),
                                                     {grp, QString::fromUtf8(part.name)}, QStringLiteral("PRT_ID"));
                for (const TaskSpec &t : part.tasks) {
                    const QDate issued = day(t.issued);
                    // The sentinel becomes an invalid date, stored below as NULL.
                    const QDate approved = t.approved == kNotApproved ? QDate() : day(t.approved);
                    const qint64 tsk = cmd.executeInsert(
                        QStringLiteral("insert into TASKS (TSK_PARTID, TSK_TYPEID, TSK_ISSUEDPERSONID, TSK_CURASSIGNID, "
                                       "TSK_DESC, TSK_ISSUEDATE, TSK_ESTIMATEDATE, TSK_ESTIMATEHOURS, TSK_COMPLETE, "
                                       "TSK_COMPLETEDATE, TSK_NOTES) values (:Part, :Type, :Issuer, :Assignee, :Desc, "
                                       ":Issued, :Due, :Hours, :Complete, :Approved, :Notes)"),
                        {prt, t.type ? QVariant(typeId.value(QString::fromLatin1(t.type))) : QVariant(), person(t.issuer),
                         person(t.assignee), QString::fromUtf8(t.desc), issued, day(t.due),
                         t.estimateHours > 0 ? QVariant(t.estimateHours) : QVariant(), t.complete,
                         approved.isValid() ? QVariant(approved) : QVariant(),
                         t.notes ? QVariant(QByteArray(t.notes)) : QVariant()},
                        QStringLiteral("TSK_ID"));
                    // Keyed by description so the attachments below can find their task.
                    taskId.insert(QString::fromUtf8(t.desc), tsk);
                    if (t.assignee && t.complete > 0 && !t.work.empty()) {
                        Bookable b;
                        b.taskId = tsk;
                        b.first = issued;
                        // The booking window runs from the issue day to the day lastWorkDay
                        // derives from approval, completion and due day.
                        b.last = lastWorkDay(today, issued, day(t.due), t.complete, approved);
                        for (const char *w : t.work)
                            b.notes << QString::fromUtf8(w);
                        workOf[memberIndex.value(QString::fromLatin1(t.assignee))].push_back(b);
                    }
                }
            }
        }
    }

    for (const AttachmentSpec &a : kAttachments)
        cmd.execute(QStringLiteral("insert into ATTACHMENTS (ATM_TASKID, ATM_ORGFILE, ATM_BLOB) values (:Task, :File, :Blob)"),
                    {taskId.value(QString::fromUtf8(a.task)), QString::fromUtf8(a.file), QByteArray(a.content)});

    // The last 14 calendar days including today; any 14 consecutive days hold exactly 10 weekdays.
    const QList<QDate> days = workingDays(today.addDays(-13), today);
    const QString insertHours = QStringLiteral(
        "insert into HOURS (HOR_TASKID, HOR_DATE, HOR_TIME, HOR_PERSONID, HOR_NOTE) values (:Task, :Day, :Hours, :Person, :Note)");
    for (int m = 0; m < int(workOf.size()); ++m) {
        const qint64 prn = personId.value(QString::fromLatin1(kMembers[m].name));
        for (int d = 0; d < days.size(); ++d) {
            // The member's tasks whose window covers this day, in the order they were defined.
            std::vector<const Bookable *> open;
            for (const Bookable &b : workOf[m])
                if (b.covers(days[d]))
                    open.push_back(&b);
            if (open.empty())
                continue;
            // Never more entries than open tasks: with 2 open tasks and entriesForDay giving 3,
            // two entries are booked.
            const int entries = std::min<int>(int(open.size()), entriesForDay(d, m));
            const QList<double> hours = splitDay(d, m, entries);
            // The starting task rotates with day and member; with 3 open tasks on day 4 for member
            // 1 it is (4 + 1) % 3 = 2.
            const int start = (d + m) % int(open.size());
            for (int e = 0; e < entries; ++e) {
                const Bookable &b = *open[(start + e) % open.size()];
                // The note rotates with day and entry, so the same task shows different notes on
                // different days.
                cmd.execute(insertHours, {b.taskId, days[d], hours[e], prn, b.notes[(d + e) % b.notes.size()]});
            }
        }
    }
    // Nothing is written for good until here; an exception anywhere above never reaches this
    // commit.
    tx.commit();
}

// ---------------------------------------------------------------------------
// The benchmark generator
// ---------------------------------------------------------------------------

namespace {

// SplitMix64: the same sequence on every platform and compiler, unlike the
// distributions of <random>.
class Sequence
{
public:
    explicit Sequence(quint64 seed) : m_state(seed) {}
    // Each call adds a fixed increment to the state and mixes the result, so the seed alone fixes
    // the whole sequence.
    quint64 next()
    {
        quint64 z = (m_state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // In [low, high], both included.
    int between(int low, int high) { return high <= low ? low : low + int(next() % quint64(high - low + 1)); }

private:
    quint64 m_state;
};

// One prepared statement reused for every row: Command would prepare each time.
class PreparedInsert
{
public:
    // Builds "insert into T (a, b) values (?, ?)" with one placeholder per column, in column
    // order.
    PreparedInsert(Connection &connection, const QString &table, const QStringList &columns, const QString &idColumn)
        : m_connection(connection), m_query(connection.database())
    {
        QString sql = QStringLiteral("insert into %1 (%2) values (%3)")
                          .arg(table, columns.join(QStringLiteral(", ")),
                               QStringList(columns.size(), QStringLiteral("?")).join(QStringLiteral(", ")));
        // On PostgreSQL the new id comes back as a result row; on other engines it is read from
        // lastInsertId.
        m_returning = connection.engine() == Engine::PostgreSQL;
        if (m_returning)
            sql += QStringLiteral(" returning ") + idColumn;
        // A failed prepare is handed to the connection's raise.
        if (!m_query.prepare(sql))
            m_connection.raise(m_query);
    }

    qint64 insert(const QVariantList &values)
    {
        // Values are bound by position after the dialect's toDb conversion, so their order must
        // match the columns given to the constructor.
        for (int i = 0; i < values.size(); ++i)
            m_query.bindValue(i, m_connection.dialect().toDb(values[i]));
        if (!m_query.exec())
            m_connection.raise(m_query);
        if (m_returning) {
            // A RETURNING insert that yields no row is an error.
            if (!m_query.next())
                throw DbError(QStringLiteral("The database did not return the new identity."));
            const qint64 id = m_query.value(0).toLongLong();
            // Releases the result so the same prepared query can run again for the next row.
            m_query.finish();
            return id;
        }
        return m_query.lastInsertId().toLongLong();
    }

private:
    Connection &m_connection;
    QSqlQuery m_query;
    // Set once in the constructor from the engine.
    bool m_returning = false;
};

// Many rows per statement; the statement for a full batch is prepared once.
class BatchInsert
{
public:
    // Rows per statement times columns stays at or under 900 parameters: 2 columns give 450 rows,
    // 11 columns give 81 rows (891 parameters); at least one row even past 900 columns.
    BatchInsert(Connection &connection, const QString &table, const QStringList &columns)
        : m_connection(connection), m_table(table), m_columns(columns),
          // Under SQLite's oldest limit of 999 parameters per statement.
          m_rowsPerStatement(std::max(1, 900 / int(columns.size())))
    {
    }

    // Values are converted and appended flat, so each row must hold exactly one value per column;
    // the batch is written as soon as it is full.
    void add(const QVariantList &row)
    {
        for (const QVariant &v : row)
            m_pending << m_connection.dialect().toDb(v);
        if (++m_rows == m_rowsPerStatement)
            flush();
    }

    // Writes the rows still pending; without this call the last partial batch is never written.
    void finish() { flush(); }
    // Counts rows written by flushes only, not the ones still pending.
    qint64 count() const { return m_count; }

private:
    QString statement(int rows) const
    {
        // One group such as "(?, ?)" per row, repeated rows times and joined by commas.
        const QString row = QLatin1Char('(') + QStringList(m_columns.size(), QStringLiteral("?")).join(QStringLiteral(", "))
            + QLatin1Char(')');
        return QStringLiteral("insert into %1 (%2) values %3")
            .arg(m_table, m_columns.join(QStringLiteral(", ")), QStringList(rows, row).join(QStringLiteral(", ")));
    }

    void flush()
    {
        // Nothing pending: finish after a full batch, or on an empty insert, runs no statement.
        if (m_rows == 0)
            return;
        std::optional<QSqlQuery> partial;
        QSqlQuery *q = nullptr;
        // Full batches share m_full, prepared on first use; a shorter final batch gets its own
        // statement, prepared and discarded each time.
        if (m_rows == m_rowsPerStatement) {
            if (!m_full) {
                m_full.emplace(m_connection.database());
                if (!m_full->prepare(statement(m_rows)))
                    m_connection.raise(*m_full);
            }
            q = &*m_full;
        } else {
            partial.emplace(m_connection.database());
            if (!partial->prepare(statement(m_rows)))
                m_connection.raise(*partial);
            q = &*partial;
        }
        // Pending values are bound in the order added, row after row, matching the placeholders.
        for (int i = 0; i < m_pending.size(); ++i)
            q->bindValue(i, m_pending[i]);
        if (!q->exec())
            m_connection.raise(*q);
        // The batch is counted and cleared only after it executed.
        m_count += m_rows;
        m_pending.clear();
        m_rows = 0;
    }

    Connection &m_connection;
    QString m_table;
    QStringList m_columns;
    int m_rowsPerStatement;
    // Prepared for exactly m_rowsPerStatement rows and reused for every full batch.
    std::optional<QSqlQuery> m_full;
    QVariantList m_pending;
    int m_rows = 0;
    qint64 m_count = 0;
};

// Names repeat once the list runs out, with a number added by the member loop in generate.
const char *const kFirstNames[] = {
    "ANNA",  "MARTIN", "PETRA", "JONAS",  "LUCIA", "TOMAS", "EVA",    "DAVID", "KLARA",   "PAVEL",
    "SOFIA", "LUKAS",  "NINA",  "FILIP",  "MARIE", "ADAM",  "ELENA",  "OSKAR", "IRENA",   "VIKTOR",
    "HANA",  "MILAN",  "ZUZANA", "ROBERT", "JANA", "KAREL", "LENKA",  "OTTO",  "VERA",    "IVAN",
    "ALENA", "JAKUB",  "TEREZA", "ERIK",  "MONIKA", "STEFAN", "BARBORA", "HUGO", "DANA",  "RADEK",
};
const char *const kProjectNames[] = {"Web shop", "Helpdesk tool", "Mobile app", "Data warehouse",
                                     "Intranet", "Billing",       "Partner portal", "Inventory"};
const char *const kGroupNames[] = {"Frontend", "Backend", "Database", "Reporting", "Integration",
                                   "Security", "Operations", "Documentation", "Testing", "Design"};
const char *const kPartNames[] = {"Login",     "Search",   "Import",   "Export",       "Settings",  "Notifications",
                                  "Dashboard", "Audit log", "Printing", "Payments", "User profile", "Help pages"};

struct Verb
{
    const char *text;
    const char *type; // nullptr: no type
};
// Each verb decides the task's type; a null type leaves the task without one.
const Verb kVerbs[] = {{"Fix", "Bug"},           {"Add", "Feature"},    {"Improve", "Feature"},
                       {"Document", "Documentation"}, {"Test", "Test"}, {"Review", nullptr},
                       {"Speed up", "Feature"},  {"Clean up", "Support"}};
const char *const kObjects[] = {"paging in the list", "validation of dates", "error messages",
                                "keyboard shortcuts", "export to CSV",       "sorting by name",
                                "time zone handling", "the empty state",     "access rights",
                                "undo of the last change"};
const char *const kWork[] = {"Analysis", "Implementation", "Code review fixes", "Unit tests", "Talked to the customer",
                             "Fixed review remarks", "Manual testing", "Wrote notes for the release"};

// The i-th name, with " 2", " 3" and so on added after each pass through the list: with 8 project
// names, index 8 gives the first name plus " 2" and index 9 the second name plus " 2".
template <typename T, std::size_t N>
QString numbered(const T (&names)[N], int i)
{
    const QString base = QString::fromLatin1(names[i % int(N)]);
    return i < int(N) ? base : base + QLatin1Char(' ') + QString::number(i / int(N) + 1);
}

// Stored on every 25th generated task.
const char kGeneratedNotes[] =
    "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fswiss Arial;}}\\f0\\fs20 "
    "\\b Acceptance:\\b0  the change is shown to the customer before approval.\\par\n}";

} // namespace

void generate(Connection &connection, const Size &size, const Progress &progress)
{
    // Zero counts are allowed and simply produce no rows of that kind; negative ones are refused.
    if (size.projects < 0 || size.groupsPerProject < 0 || size.partsPerGroup < 0 || size.tasksPerPart < 0
        || size.daysOfBookings < 0)
        throw DbError(QStringLiteral("The counts of a generated database cannot be negative."));
    // Issuers, assignees and managers are drawn from the members, so at least one is needed.
    if (size.members < 1)
        throw DbError(QStringLiteral("A generated database needs at least one member."));
    // Progress is optional; with no callback nothing is reported.
    auto say = [&](const QString &text) {
        if (progress)
            progress(text);
    };

    const QDate today = QDate::currentDate();
    // A fixed seed makes the choices repeat for the same Size, though dates still count from the
    // day of the run.
    Sequence rnd(20240514);
    Transaction tx(connection);
    Command cmd(connection);

    say(QStringLiteral("Members and task types"));
    std::vector<qint64> members;
    {
        // Each PreparedInsert lives in its own block, so its query is released before the next
        // step.
        PreparedInsert insert(connection, QStringLiteral("PERSONS"), {QStringLiteral("PRN_NAME"), QStringLiteral("PRN_MAIL")},
                              QStringLiteral("PRN_ID"));
        const int n = int(std::size(kFirstNames));
        for (int i = 0; i < size.members; ++i) {
            // Past the end of the list a number is appended without a space: with 40 names, index
            // 45 gives the sixth name with "2". The mail is derived from the lower-cased name.
            const QString name = QString::fromLatin1(kFirstNames[i % n]) + (i < n ? QString() : QString::number(i / n + 1));
            members.push_back(insert.insert({name, name.toLower() + QStringLiteral("@example.com")}));
        }
    }
    QHash<QString, qint64> typeId;
    for (const char *t : kTypes)
        typeId.insert(QString::fromLatin1(t), cmd.executeInsert(QStringLiteral("insert into Types (TYP_NAME) values (:Name)"),
                                                               {QString::fromLatin1(t)}, QStringLiteral("TYP_ID")));

    say(QStringLiteral("Projects, groups and parts"));
    std::vector<qint64> parts;
    // The part ids made by this run; the read-back below ignores tasks of any other part.
    QSet<qint64> ourParts;
    {
        PreparedInsert project(connection, QStringLiteral("PROJECTS"), {QStringLiteral("PRJ_NAME")}, QStringLiteral("PRJ_ID"));
        PreparedInsert group(connection, QStringLiteral("GROUPS"), {QStringLiteral("GRP_PROJECTID"), QStringLiteral("GRP_NAME")},
                             QStringLiteral("GRP_ID"));
        PreparedInsert part(connection, QStringLiteral("PARTS"), {QStringLiteral("PRT_GROUPID"), QStringLiteral("PRT_NAME")},
                            QStringLiteral("PRT_ID"));
        BatchInsert managers(connection, QStringLiteral("MANAGERS"), {QStringLiteral("PM_PROJECTID"), QStringLiteral("PM_PERSONID")});
        // The last member manages nothing, unless there is no one else.
        const int candidates = std::max(1, size.members - 1);
        for (int p = 0; p < size.projects; ++p) {
            const qint64 prj = project.insert({numbered(kProjectNames, p)});
            // Every project gets one manager; even-numbered projects get a second when there is
            // more than one candidate. With 3 candidates project 2 gets members 2 and 0.
            managers.add({prj, members[p % candidates]});
            if (p % 2 == 0 && candidates > 1)
                managers.add({prj, members[(p + 1) % candidates]});
            for (int g = 0; g < size.groupsPerProject; ++g) {
                const qint64 grp = group.insert({prj, numbered(kGroupNames, g)});
                for (int t = 0; t < size.partsPerGroup; ++t) {
                    const qint64 prt = part.insert({grp, numbered(kPartNames, t)});
                    parts.push_back(prt);
                    ourParts.insert(prt);
                }
            }
        }
        // Writes the managers still pending in the batch.
        managers.finish();
    }

    say(QStringLiteral("Tasks"));
    // A null max on an empty table reads as 0; only tasks with a higher id are read back below.
    const qint64 lastTaskBefore = cmd.selectValue(QStringLiteral("select max(TSK_ID) from TASKS")).toLongLong();
    {
        BatchInsert tasks(connection, QStringLiteral("TASKS"),
                          {QStringLiteral("TSK_PARTID"), QStringLiteral("TSK_TYPEID"), QStringLiteral("TSK_ISSUEDPERSONID"),
                           QStringLiteral("TSK_CURASSIGNID"), QStringLiteral("TSK_DESC"), QStringLiteral("TSK_ISSUEDATE"),
                           QStringLiteral("TSK_ESTIMATEDATE"), QStringLiteral("TSK_ESTIMATEHOURS"),
                           QStringLiteral("TSK_COMPLETE"), QStringLiteral("TSK_COMPLETEDATE"), QStringLiteral("TSK_NOTES")});
        // Issue days reach 30 days further back than the bookings, so bookings can start on tasks
        // issued earlier.
        const int history = size.daysOfBookings + 30;
        int number = 0;
        for (std::size_t pi = 0; pi < parts.size(); ++pi) {
            // Parts were created group by group, so the position modulo partsPerGroup gives the
            // same name numbered gave that part; the max guards the modulo against zero.
            const QString partName = numbered(kPartNames, int(pi % std::size_t(std::max(1, size.partsPerGroup))));
            for (int t = 0; t < size.tasksPerPart; ++t) {
                // Counts tasks across all parts from 1; it appears in the description and decides
                // which tasks lose their type or get notes.
                ++number;
                // Every call to rnd consumes the sequence, so reordering, adding or removing a
                // draw changes every task after it.
                const Verb &verb = kVerbs[rnd.between(0, int(std::size(kVerbs)) - 1)];
                const QString desc = QStringLiteral("%1 %2 in %3 #%4")
                                         .arg(QString::fromLatin1(verb.text), QString::fromLatin1(kObjects[rnd.between(0, int(std::size(kObjects)) - 1)]),
                                              partName)
                                         .arg(number);
                // Every 7th task has no type, whatever its verb.
                QVariant type = verb.type && number % 7 != 0 ? QVariant(typeId.value(QString::fromLatin1(verb.type))) : QVariant();
                const QVariant issuer = members[std::size_t(rnd.between(0, size.members - 1))];
                QVariant assignee = members[std::size_t(rnd.between(0, size.members - 1))];
                QDate issued = today.addDays(-rnd.between(0, history));
                QDate due;
                QDate approved;
                int complete = 0;
                // Out of 100: 0 to 14 approved, 15 to 24 reported done, 25 to 34 unassigned, 35 to
                // 44 overdue, the rest in progress.
                const int state = rnd.between(0, 99);
                if (state < 15) { // approved
                    complete = 100;
                    // Approved on a day between the issue day and today.
                    approved = issued.addDays(rnd.between(0, int(issued.daysTo(today))));
                    // Due 1 to 20 days after issue, which may lie after approval or still ahead.
                    due = issued.addDays(rnd.between(1, 20));
                } else if (state < 25) { // reported done
                    complete = 100;
                    due = issued.addDays(rnd.between(1, 20));
                } else if (state < 35) { // open, nobody on it yet
                    // Unassigned tasks stay at 0% and get no bookings.
                    assignee = QVariant();
                    due = today.addDays(rnd.between(1, 30));
                } else if (state < 45) { // overdue
                    // Issued at least two days ago, so the due day between the issue day and
                    // yesterday always has at least two choices: issued 5 days ago gives a due day
                    // 0 to 4 days after issue.
                    issued = today.addDays(-rnd.between(2, history + 2));
                    due = issued.addDays(rnd.between(0, int(issued.daysTo(today)) - 1));
                    // Any of 0, 10, …, 90 percent.
                    complete = 10 * rnd.between(0, 9);
                } else { // in progress
                    complete = 10 * rnd.between(1, 9);
                    due = today.addDays(rnd.between(1, 40));
                }
                // About half the tasks get an estimate of 2 to 40 hours; the others store NULL.
                const QVariant hours = rnd.between(0, 1) ? QVariant(double(rnd.between(2, 40))) : QVariant();
                const QVariant notes = number % 25 == 0 ? QVariant(QByteArray(kGeneratedNotes)) : QVariant();
                tasks.add({parts[pi], type, issuer, assignee, desc, issued, due, hours, complete,
                           approved.isValid() ? QVariant(approved) : QVariant(), notes});
            }
            // Reports after every 200 parts.
            if ((pi + 1) % 200 == 0)
                say(QStringLiteral("Tasks: %1").arg(number));
        }
        tasks.finish();
        say(QStringLiteral("Tasks: %1").arg(tasks.count()));
    }

    // Read back what the engine stored, so the bookings follow the real ids
    // and days whatever else lives in the database.
    QHash<qint64, int> memberIndex;
    // Maps each member's person key back to its position in members.
    for (int i = 0; i < int(members.size()); ++i)
        memberIndex.insert(members[std::size_t(i)], i);
    std::vector<std::vector<Bookable>> workOf(members.size());
    std::vector<qint64> taskIds;
    {
        // Read back with the engine's own ids and stored dates; the date columns go through
        // toDateTime so a timestamp value yields its day.
        ResultSet rs = cmd.open(QStringLiteral("select TSK_ID, TSK_PARTID, TSK_CURASSIGNID, TSK_ISSUEDATE, TSK_ESTIMATEDATE, "
                                               "TSK_COMPLETE, TSK_COMPLETEDATE from TASKS where TSK_ID > :Last order by TSK_ID"),
                                {lastTaskBefore});
        while (rs.next()) {
            if (!ourParts.contains(rs.value(1).toLongLong()))
                continue;
            const qint64 id = rs.value(0).toLongLong();
            // Every task of this run is listed for attachments, assigned or not.
            taskIds.push_back(id);
            const QVariant assignee = rs.value(2);
            // Only rows whose assignee value is valid become bookable.
            if (!assignee.isValid())
                continue;
            const QDate issued = rs.value(3).toDateTime().date();
            Bookable b;
            b.taskId = id;
            b.first = issued;
            // An unset completion date reads as an invalid date, so lastWorkDay treats the task as
            // not approved.
            b.last = lastWorkDay(today, issued, rs.value(4).toDateTime().date(), rs.value(5).toInt(),
                                 rs.value(6).toDateTime().date());
            workOf[std::size_t(memberIndex.value(assignee.toLongLong()))].push_back(b);
        }
    }

    // One attachment on every 200th task, starting with the first; the file name carries the task
    // id.
    if (!taskIds.empty()) {
        say(QStringLiteral("Attachments"));
        const QByteArray text = QByteArrayLiteral(
            "Meeting notes\n=============\nAgreed scope, open questions and the next steps for this task.\n"
            "1. Confirm the expected behaviour with the customer.\n2. Estimate again after the analysis.\n"
            "3. Keep the old behaviour behind a setting until the release.\n");
        for (std::size_t i = 0; i < taskIds.size(); i += 200)
            cmd.execute(QStringLiteral("insert into ATTACHMENTS (ATM_TASKID, ATM_ORGFILE, ATM_BLOB) values (:Task, :File, :Blob)"),
                        {taskIds[i], QStringLiteral("notes-%1.txt").arg(taskIds[i]), text});
    }

    say(QStringLiteral("Bookings"));
    BatchInsert hours(connection, QStringLiteral("HOURS"),
                      {QStringLiteral("HOR_TASKID"), QStringLiteral("HOR_DATE"), QStringLiteral("HOR_TIME"),
                       QStringLiteral("HOR_PERSONID"), QStringLiteral("HOR_NOTE")});
    // The last daysOfBookings calendar days ending today, weekdays only: 14 gives the days from 13
    // ago to today; 0 gives none.
    const QList<QDate> days = size.daysOfBookings > 0 ? workingDays(today.addDays(1 - size.daysOfBookings), today) : QList<QDate>();
    const int workCount = int(std::size(kWork));
    for (int m = 0; m < int(members.size()); ++m) {
        const std::vector<Bookable> &work = workOf[std::size_t(m)];
        if (work.empty())
            continue;
        const int n = int(work.size());
        for (int d = 0; d < days.size(); ++d) {
            const int wanted = entriesForDay(d, m);
            // A bounded look keeps members with thousands of tasks fast.
            std::vector<const Bookable *> chosen;
            // The starting task shifts by 7 per day and by 1 per member, so consecutive days book
            // different tasks.
            const int start = (d * 7 + m) % n;
            // At most 64 tasks are examined, wrapping around the list, and the search stops once
            // enough are found; it may find fewer or none.
            for (int k = 0; k < std::min(n, 64) && int(chosen.size()) < wanted; ++k) {
                const Bookable &b = work[std::size_t((start + k) % n)];
                if (b.covers(days[d]))
                    chosen.push_back(&b);
            }
            if (chosen.empty())
                continue;
            // The day's hours are split over the tasks actually found, 1 to 3 of them.
            const QList<double> split = splitDay(d, m, int(chosen.size()));
            for (int e = 0; e < int(chosen.size()); ++e)
                hours.add({chosen[std::size_t(e)]->taskId, days[d], split[e], members[std::size_t(m)],
                           QString::fromLatin1(kWork[(d + e + m) % workCount])});
        }
        // Reports after every 10 members.
        if ((m + 1) % 10 == 0)
            say(QStringLiteral("Bookings: %1 members, %2 entries").arg(m + 1).arg(hours.count()));
    }
    // The last partial batch must be written before the commit.
    hours.finish();
    say(QStringLiteral("Bookings: %1").arg(hours.count()));

    say(QStringLiteral("Committing"));
    // All rows of the run become permanent together here.
    tx.commit();
}

} // namespace DemoData
