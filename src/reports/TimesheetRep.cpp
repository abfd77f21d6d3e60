/*
 * Builds the two timesheet reports from one base: a read-only master query (members or days) and a
 * read-only entries query keyed on the current master row. PrepareData binds the period and opens
 * the master; linkDetail rebinds and requeries the entries for the master row at hand. walk hands
 * both queries to the band engine as a header, detail lines and a footer per master row.
 * FTotalHours is shared by the bands: the header's afterPrint zeroes it, each printed hours cell
 * adds the stored hours, and the footer's text reports it and zeroes it.
 */
#include "reports/TimesheetRep.h"

#include "db/Connection.h"
#include "db/Dataset.h"
#include "reports/ReportFormat.h"

namespace {

// The join chain from an entry to its project. Each line starts with "and", so the chain can
// follow any where clause.
const char *const kEntryJoins = "and HOR_TASKID     = TSK_ID\n"
                                "and TSK_PARTID     = PRT_ID\n"
                                "and PRT_GROUPID    = GRP_ID\n"
                                "and GRP_PROJECTID  = PRJ_ID\n";

} // namespace

// m_shape is declared before the datasets, so it is already set when m_master takes its name from
// it.
TrepTimesheet::TrepTimesheet(Connection *connection, Shape shape)
    : m_shape(std::move(shape)), m_connection(connection),
      m_master(std::make_unique<Dataset>(connection, m_shape.masterName)),
      m_detail(std::make_unique<Dataset>(connection, QStringLiteral("dsetTimesheet")))
{
    m_master->setSql(m_shape.masterSql);
    m_master->setReadOnly(true);
    m_detail->setSql(m_shape.detailSql);
    m_detail->setReadOnly(true);
    makePageHeader();
    makeTitleBand(10.6);
    makeBands();
}

TrepTimesheet::~TrepTimesheet() = default;

bool TrepTimesheet::PrepareData(const QDate &from, const QDate &to)
{
    // The title shows the period in the user's short date form, or in ISO form when that short
    // form would spell out the month.
    setTitle(m_shape.titleFormat.arg(ReportFormat::shortDate(from), ReportFormat::shortDate(to)));
    m_from = from;
    m_to = to;
    m_master->close();
    m_detail->close();
    // Days are matched as ranges: another program may have stored a day with a time.
    m_master->setParameter(QStringLiteral("DateFrom"), from);
    // The upper bound is the day after the last day, used with <. For a period ending on the 31st,
    // an entry stored at 17:30 on the 31st is still inside.
    m_master->setParameter(QStringLiteral("DayAfter"), to.addDays(1));
    // Only the by-people entries query is bounded by the period; the by-dates one is bounded by
    // its master day in linkDetail.
    if (m_shape.detailTakesPeriod) {
        m_detail->setParameter(QStringLiteral("DateFrom"), from);
        m_detail->setParameter(QStringLiteral("DayAfter"), to.addDays(1));
    }
    m_master->open();
    linkDetail();
    return !m_master->isEmpty();
}

void TrepTimesheet::linkDetail()
{
    // An empty master leaves the key null, and the entries query is still opened with that null
    // parameter.
    const QVariant key = m_master->isEmpty() ? QVariant() : m_master->fieldByName(m_shape.linkParameter)->value();
    m_detail->setParameter(m_shape.linkParameter, key);
    // For the by-dates report the key is a day, and the entries run from that day up to the next:
    // key D binds NextDay to D+1, so entries stored with a time on D still match.
    if (!m_shape.detailTakesPeriod)
        m_detail->setParameter(QStringLiteral("NextDay"), ReportFormat::dayOf(key).addDays(1));
    m_detail->openOrRequery();
}

TimesheetExport TrepTimesheet::spreadsheet() const
{
    // The columns are in the order TimesheetExport reads them, and the bounds match PrepareData's.
    // The period is the one PrepareData last received, so PrepareData must run first.
    const QString sql = QStringLiteral("select\nPRN_NAME, HOR_DATE, HOR_TIME, PRJ_NAME, GRP_NAME, PRT_NAME, TSK_DESC, HOR_NOTE\n"
                                       "from\nHOURS, TASKS, PARTS, GROUPS, PROJECTS, PERSONS\n"
                                       "where HOR_PERSONID = PRN_ID\n")
                        + QLatin1String(kEntryJoins)
                        + QStringLiteral("and HOR_DATE >= :DateFrom and HOR_DATE < :DayAfter\norder by ") + m_shape.exportOrder;
    return TimesheetExport(m_connection, sql, m_from, m_to, title());
}

void TrepTimesheet::HoursPrint(const QString &)
{
    // Called through the hours cell's onPrint, once for each entry line that is printed.
    FTotalHours += m_detail->fieldByName(QStringLiteral("HOR_TIME"))->asFloat();
}

QString TrepTimesheet::laTotalHoursPrint()
{
    // With entries of 8, 1.5 and 0.25 this reads "Total for <label> is 9.75 hours", and
    // ReportFormat::total writes 3 as 3.0. Zeroing here as well as after the header keeps one
    // master row's hours out of the next.
    const QString text = QStringLiteral("Total for %1 is %2 hours").arg(masterLabel().trimmed(), ReportFormat::total(FTotalHours));
    FTotalHours = 0;
    return text;
}

void TrepTimesheet::walk(BandLayout &out, const Progress &progress)
{
    DataLevel entries;
    entries.data = m_detail.get();
    // The entries level calls linkDetail to follow the master row, while the group header and
    // footer frame each master row's entries.
    entries.link = [this] { linkDetail(); };
    entries.detail = &QRSubDetail1;
    DataLevel top;
    top.data = m_master.get();
    top.header = &GroupHeaderBand1;
    top.footer = &GroupFooterBand1;
    top.children.push_back(std::move(entries));
    walkLevel(out, top, progress);
}

void TrepTimesheet::makeBands()
{
    const QFont bold = ReportFonts::arial(10, true);
    const QFont regular = ReportFonts::arial(10);

    ReportBand &h = GroupHeaderBand1;
    h.name = QStringLiteral("GroupHeaderBand1");
    h.height = 17.2;
    h.ruleTop = true;
    // keepWithNext stops the header from ending a page without its first entry line.
    h.keepWithNext = true;
    h.afterPrint = [this] { GroupHeaderBand1AfterPrint(); };
    const auto caption = [&](const QString &name, double left, double top, const QString &text, const QFont &font) {
        ReportCell c;
        c.name = name;
        c.left = left;
        c.top = top;
        c.font = font;
        c.text = [text](const PrintContext &) { return text; };
        h.add(c);
    };
    ReportCell person;
    person.name = QStringLiteral("PersonName");
    person.font = bold;
    person.text = [this](const PrintContext &) { return masterLabel(); };
    h.add(person);
    caption(m_shape.firstCaptionName, 0, 6.6, m_shape.firstCaption, bold);
    caption(QStringLiteral("laHours"), 17.7, 6.6, QStringLiteral("Hours"), bold);
    caption(QStringLiteral("laProject"), 29.6, 6.6, QStringLiteral("Project"), bold);
    caption(QStringLiteral("laGroup"), 60.1, 6.6, QStringLiteral("Group"), bold);
    caption(QStringLiteral("laPart"), 90.2, 6.6, QStringLiteral("Part"), bold);
    caption(QStringLiteral("laTask"), 120.1, 6.6, QStringLiteral("Task"), bold);
    caption(QStringLiteral("laDetails"), 29.9, 11.9, QStringLiteral("Work details"), ReportFonts::arial(10, true, true));

    ReportBand &d = QRSubDetail1;
    d.name = QStringLiteral("QRSubDetail1");
    d.height = 8.7;
    // Each entry cell is cut at its width unless changed below. Its text is read at print time,
    // from whichever entries row is current then.
    const auto cell = [&](const QString &name, double left, double width, std::function<QString()> text) -> ReportCell & {
        ReportCell c;
        c.name = name;
        c.left = left;
        c.width = width;
        c.font = regular;
        c.fit = ReportCell::Fit::Cut;
        c.text = [text](const PrintContext &) { return text(); };
        return d.add(c);
    };
    // Only the field name is captured; the value is looked up in the entries dataset each time the
    // cell prints.
    const auto column = [this](const char *name) {
        const QString field = QString::fromLatin1(name);
        return [this, field] { return m_detail->fieldByName(field)->asString(); };
    };
    // The first cell shows either a day, which Shrink never cuts, or a member's name, which Cut
    // may shorten, as the Shape says.
    cell(QStringLiteral("RecordDate"), 0, 18.5, [this] { return firstCell(); }).fit = m_shape.firstCellFit;
    ReportCell &hours = cell(QStringLiteral("Hours"), 20.1, 7.9, [this] {
        return ReportFormat::general(m_detail->fieldByName(QStringLiteral("HOR_TIME"))->value());
    });
    // 12.75 is wider than the cell at 10 pt; cut, it would read as other hours.
    hours.fit = ReportCell::Fit::Shrink;
    hours.onPrint = [this](const QString &printed) { HoursPrint(printed); };
    cell(QStringLiteral("Project"), 29.6, 25.1, column("PRJ_NAME"));
    cell(QStringLiteral("Group"), 60.1, 24.9, column("GRP_NAME"));
    cell(QStringLiteral("Part"), 90.0, 25.4, column("PRT_NAME"));
    cell(QStringLiteral("TaskDesc"), 119.9, 75.1, column("TSK_DESC"));
    // With Wrap, width 0 runs the note to the band's right edge, on a second line under the
    // project column; a long note makes the entry line taller.
    ReportCell &note = cell(QStringLiteral("Description"), 29.6, 0, column("HOR_NOTE"));
    note.top = 4.2;
    note.fit = ReportCell::Fit::Wrap;
    note.font = ReportFonts::arial(10, false, true);

    ReportBand &f = GroupFooterBand1;
    f.name = QStringLiteral("GroupFooterBand1");
    f.height = 7.1;
    ReportCell total;
    total.name = QStringLiteral("laTotalHours");
    total.top = 1.1;
    total.font = bold;
    total.text = [this](const PrintContext &) { return laTotalHoursPrint(); };
    f.add(total);
}

// --- The twins -------------------------------------------------------------------

TrepTsByPeople::TrepTsByPeople(Connection *connection)
    : TrepTimesheet(connection,
                    {QStringLiteral("Timesheet by people from %1 through %2"), QStringLiteral("dsetPeopleWorked"),
                     QStringLiteral("select distinct\nPRN_ID, PRN_NAME\nfrom\nHOURS, PERSONS\n"
                                    "where HOR_PERSONID = PRN_ID\nand HOR_DATE >= :DateFrom and HOR_DATE < :DayAfter\n"
                                    "order by PRN_NAME"),
                     QStringLiteral("select\nHOR_DATE,\nHOR_TIME,\nPRJ_NAME,\nGRP_NAME,\nPRT_NAME,\nTSK_DESC,\nHOR_NOTE\n"
                                    "from\nHOURS, TASKS, PARTS, GROUPS, PROJECTS\nwhere HOR_PERSONID = :PRN_ID\n")
                         + QLatin1String(kEntryJoins)
                         + QStringLiteral("and HOR_DATE >= :DateFrom and HOR_DATE < :DayAfter\norder by HOR_DATE, HOR_ID"),
                     QStringLiteral("PRN_ID"), true, QStringLiteral("laDate"), QStringLiteral("Date"),
                     QStringLiteral("PRN_NAME, PRN_ID, HOR_DATE, HOR_ID"), ReportCell::Fit::Shrink})
{
}

QString TrepTsByPeople::masterLabel() const
{
    return master()->fieldByName(QStringLiteral("PRN_NAME"))->asString();
}

QString TrepTsByPeople::firstCell() const
{
    return ReportFormat::shortDate(dsetTimesheet()->fieldByName(QStringLiteral("HOR_DATE"))->value());
}

// The master's HOR_DATE is the dialect's day of the stored value, so entries at different times on
// one day make a single master row. The entries query then takes that day as a range, and
// detailTakesPeriod is false because the day alone bounds it.
TrepTsByDates::TrepTsByDates(Connection *connection)
    : TrepTimesheet(connection,
                    {QStringLiteral("Timesheet by dates from %1 through %2"), QStringLiteral("dsetDatesWorked"),
                     QStringLiteral("select distinct\n%1 as HOR_DATE\nfrom\nHOURS\nwhere HOR_DATE >= :DateFrom and HOR_DATE < :DayAfter\n"
                                    "order by 1")
                         .arg(connection->dialect().dayOf(QStringLiteral("HOR_DATE"))),
                     QStringLiteral("select\nPRN_NAME,\nHOR_TIME,\nPRJ_NAME,\nGRP_NAME,\nPRT_NAME,\nTSK_DESC,\nHOR_NOTE\n"
                                    "from\nHOURS, TASKS, PARTS, GROUPS, PROJECTS, PERSONS\nwhere HOR_PERSONID = PRN_ID\n")
                         + QLatin1String(kEntryJoins)
                         + QStringLiteral("and HOR_DATE >= :HOR_DATE and HOR_DATE < :NextDay\norder by PRN_NAME, HOR_ID"),
                     QStringLiteral("HOR_DATE"), false, QStringLiteral("laPerson"), QStringLiteral("Person"),
                     QStringLiteral("HOR_DATE, PRN_NAME, HOR_ID"), ReportCell::Fit::Cut})
{
}

QString TrepTsByDates::masterLabel() const
{
    return ReportFormat::shortDate(master()->fieldByName(QStringLiteral("HOR_DATE"))->value());
}

QString TrepTsByDates::firstCell() const
{
    return dsetTimesheet()->fieldByName(QStringLiteral("PRN_NAME"))->asString();
}
