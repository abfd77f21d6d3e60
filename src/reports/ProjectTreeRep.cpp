/*
 * Builds the project structure report from four read-only datasets: one for the project, one for
 * its groups, one for their parts and one for those parts' tasks, all selecting the same six
 * figures. PrepareData opens the project and group queries for one project and sets the title.
 * walk nests parts under groups and tasks under parts, requerying each child from its parent's
 * current row. Cells read the current row of their dataset when printed, and task lines pass a
 * filter that hides completed tasks unless they were asked for.
 */
#include "reports/ProjectTreeRep.h"

#include "db/Dataset.h"
#include "reports/ReportFormat.h"

namespace {

// The six aggregates of a project, group or part over its tasks and their
// entries. `from` is what joins the tasks to the row, `where` its conditions.
QString aggregates(const QString &from, const QString &where)
{
    // The two bodies differ in whether HOURS joins in. `from` ends in ", " so it prefixes TASKS:
    // "PARTS, " gives "from PARTS, TASKS, HOURS" for a group, and an empty `from` leaves TASKS
    // alone for a part.
    const QString tasks = QStringLiteral("   from %1TASKS\n   where %2\n").arg(from, where);
    const QString hours = QStringLiteral("   from %1TASKS, HOURS\n   where HOR_TASKID = TSK_ID \n   and %2\n").arg(from, where);
    // Over no matching rows the min, max and sum subqueries give null and the count gives 0;
    // TasksOpened counts only tasks without a completion date.
    return QStringLiteral("(  select min(TSK_ISSUEDATE) \n") + tasks + QStringLiteral(") as DateIssued,\n")
           + QStringLiteral("(  select min(HOR_DATE) \n") + hours + QStringLiteral(") as DateStarted,\n")
           + QStringLiteral("(  select max(HOR_DATE) \n") + hours + QStringLiteral(") as LastWorked,\n")
           + QStringLiteral("(  select sum(TSK_ESTIMATEHOURS) \n") + tasks + QStringLiteral(") as HoursEstmated,\n")
           + QStringLiteral("(  select sum(HOR_TIME) \n") + hours + QStringLiteral(") as HoursActual,\n")
           + QStringLiteral("(  select count(TSK_ID) \n") + tasks + QStringLiteral("   and TSK_COMPLETEDATE is null\n")
           + QStringLiteral(") as TasksOpened\n");
}

// Left edges of the six figure columns; each cell stops 0.5 short of the next edge, and the last
// one reaches the band's width.
const double kColumns[] = {35.2, 59.8, 85.5, 110.1, 140.2, 164.8};

} // namespace

TrepProjectTree::TrepProjectTree(Connection *connection)
    : dsetProject(std::make_unique<Dataset>(connection, QStringLiteral("dsetProject"))),
      dsetGroups(std::make_unique<Dataset>(connection, QStringLiteral("dsetGroups"))),
      dsetParts(std::make_unique<Dataset>(connection, QStringLiteral("dsetParts"))),
      dsetTasks(std::make_unique<Dataset>(connection, QStringLiteral("dsetTasks")))
{
    dsetProject->setSql(QStringLiteral("select \nPRJ_ID, PRJ_NAME,\n")
                        + aggregates(QStringLiteral("GROUPS, PARTS, "),
                                     QStringLiteral("TSK_PARTID   = PRT_ID \n   and PRT_GROUPID    = GRP_ID\n"
                                                    "   and GRP_PROJECTID  = PRJ_ID"))
                        + QStringLiteral("from PROJECTS\nwhere PRJ_ID = :ProjectID"));
    dsetGroups->setSql(QStringLiteral("select \nGRP_ID, GRP_NAME,\n")
                       + aggregates(QStringLiteral("PARTS, "),
                                    QStringLiteral("TSK_PARTID   = PRT_ID \n   and PRT_GROUPID    = GRP_ID"))
                       + QStringLiteral("from GROUPS\nwhere GRP_PROJECTID = :ProjectID\norder by GRP_ID"));
    dsetParts->setSql(QStringLiteral("select \nPRT_ID, PRT_NAME,\n")
                      + aggregates(QString(), QStringLiteral("TSK_PARTID   = PRT_ID"))
                      + QStringLiteral("from PARTS\nwhere PRT_GROUPID = :GRP_ID\norder by PRT_ID"));
    // Tasks need no aggregate over TASKS: the dates and the estimate are the task's own. The sixth
    // figure is TSK_COMPLETEDATE itself, named TaskOpened, which is null while the task is open.
    dsetTasks->setSql(QStringLiteral("select \nTSK_ID, TSK_DESC,\nTSK_ISSUEDATE as DateIssued,\n"
                                     "(  select min(HOR_DATE) \n   from HOURS\n   where HOR_TASKID = TSK_ID\n) as DateStarted,\n"
                                     "(  select max(HOR_DATE) \n   from HOURS\n   where HOR_TASKID = TSK_ID\n) as LastWorked,\n"
                                     "TSK_ESTIMATEHOURS as HoursEstmated,\n"
                                     "(  select sum(HOR_TIME) \n   from HOURS\n   where HOR_TASKID = TSK_ID\n) as HoursActual,\n"
                                     "TSK_COMPLETEDATE as TaskOpened\n"
                                     "from TASKS\nwhere TSK_PARTID = :PRT_ID\norder by TSK_ID"));
    for (Dataset *d : {dsetProject.get(), dsetGroups.get(), dsetParts.get(), dsetTasks.get()})
        d->setReadOnly(true);
    makePageHeader();
    makeTitleBand(15.9);
    makeBands();
    m_columnHeader = &ColumnHeaderBand1;
}

TrepProjectTree::~TrepProjectTree() = default;

// Opens the project row for its name and the groups for the walk. Returns false when the project
// has no groups; a project that is not found gives a title with an empty name.
bool TrepProjectTree::PrepareData(int projectId, bool includeCompleted)
{
    FIncludeCompleted = includeCompleted;
    dsetProject->close();
    dsetProject->setParameter(QStringLiteral("ProjectID"), projectId);
    dsetProject->open();
    QString title = QStringLiteral("Project \"%1\" structure")
                        .arg(dsetProject->isEmpty() ? QString() : dsetProject->fieldByName(QStringLiteral("PRJ_NAME"))->asString().trimmed());
    if (includeCompleted)
        title += QStringLiteral(" - Including completed tasks");
    setTitle(title);
    dsetGroups->close();
    dsetGroups->setParameter(QStringLiteral("ProjectID"), projectId);
    dsetGroups->open();
    return !dsetGroups->isEmpty();
}

// A task line prints when completed tasks are included or when its completion date is null. Group
// and part hours and estimates still count completed tasks; only task lines are hidden.
bool TrepProjectTree::QRSubDetail3BeforePrint()
{
    return FIncludeCompleted || dsetTasks->fieldByName(QStringLiteral("TaskOpened"))->isNull();
}

// Groups have no link because PrepareData has already opened them for the project, so PrepareData
// must run first. Parts follow the current group's GRP_ID, and tasks the current part's PRT_ID.
void TrepProjectTree::walk(BandLayout &out, const Progress &progress)
{
    DataLevel tasks;
    tasks.data = dsetTasks.get();
    tasks.link = [this] {
        dsetTasks->setParameter(QStringLiteral("PRT_ID"), dsetParts->fieldByName(QStringLiteral("PRT_ID"))->value());
        dsetTasks->openOrRequery();
    };
    tasks.detail = &QRSubDetail3;
    DataLevel parts;
    parts.data = dsetParts.get();
    parts.link = [this] {
        dsetParts->setParameter(QStringLiteral("GRP_ID"), dsetGroups->fieldByName(QStringLiteral("GRP_ID"))->value());
        dsetParts->openOrRequery();
    };
    parts.detail = &QRSubDetail2;
    parts.children.push_back(std::move(tasks));
    DataLevel groups;
    groups.data = dsetGroups.get();
    groups.detail = &QRSubDetail1;
    groups.children.push_back(std::move(parts));
    walkLevel(out, groups, progress);
}

void TrepProjectTree::makeBands()
{
    const QFont bold = ReportFonts::arial(10, true);
    const QFont regular = ReportFonts::arial(10);
    static const char *const kValues[] = {"DateIssued", "DateStarted", "LastWorked", "HoursEstmated", "HoursActual", "TasksOpened"};

    // The six figures of a line, named with the line's prefix.
    const auto values = [&](ReportBand &band, const QString &prefix, Dataset *data, double top, const QFont &font) {
        for (int i = 0; i < 6; ++i) {
            ReportCell c;
            // Cell names join the line's prefix to the figure: "Grp" and "DateIssued" give
            // "GrpDateIssued".
            c.name = prefix + QString::fromLatin1(kValues[i]);
            c.left = kColumns[i];
            c.top = top;
            c.font = font;
            // A long figure gets smaller type rather than running into the next one.
            c.fit = ReportCell::Fit::Shrink;
            // For the first column 59.8 - 35.2 - 0.5 = 24.1; the sixth column has no next edge, so
            // it reaches the band's right edge.
            c.width = (i < 5 ? kColumns[i + 1] : PageSetup().bandWidth()) - kColumns[i] - 0.5;
            const bool task = prefix == QLatin1String("Tsk");
            // On task lines the sixth figure is the task's completion date from TaskOpened, not a
            // count.
            const QString field = task && i == 5 ? QStringLiteral("TaskOpened") : QString::fromLatin1(kValues[i]);
            // The cell keeps the dataset and field, not a value, so each print reads the row that
            // is current at that moment.
            c.text = [data, field, i, task](const PrintContext &) {
                const QVariant v = data->fieldByName(field)->value();
                // Columns 0 to 2 and the task completion date print as short dates, estimated and
                // actual hours in general format, and the open-task count as an integer.
                if (i < 3 || (task && i == 5))
                    return ReportFormat::shortDate(v);
                if (i < 5)
                    return ReportFormat::general(v);
                return ReportFormat::integer(v);
            };
            band.add(c);
        }
    };
    const auto name = [&](ReportBand &band, const QString &cellName, double left, Dataset *data, const char *field) {
        ReportCell c;
        c.name = cellName;
        c.left = left;
        c.font = bold;
        // A long name is cut at the page margin rather than run off the paper.
        c.fit = ReportCell::Fit::Cut;
        // Names sit at the band top and run to its right edge, above the figures placed 4.2 down.
        c.width = PageSetup().bandWidth() - left;
        const QString f = QString::fromLatin1(field);
        c.text = [data, f](const PrintContext &) { return data->fieldByName(f)->asString(); };
        band.add(c);
    };

    // The title band carries the project's own totals in bold, read from dsetProject, which walk
    // leaves out.
    values(TitleBand1, QStringLiteral("Prj"), dsetProject.get(), 10.3, bold);

    ReportBand &h = ColumnHeaderBand1;
    h.name = QStringLiteral("ColumnHeaderBand1");
    h.height = 10.6;
    // The sixth caption spans two lines, 2.1 and 5.8 down, because that column holds a count of
    // open tasks on project, group and part lines and a date on task lines.
    const struct
    {
        const char *name;
        double left, top;
        const char *caption;
    } captions[] = {
        {"laDateIssued", 34.7, 2.1, "Date issued"},   {"laDateStarted", 60.1, 2.1, "Date started"},
        {"laLastWorked", 84.9, 2.1, "Last worked"},   {"laEsimated", 110.1, 2.1, "Hours esimated"},
        {"laActual", 140.0, 2.1, "Hours actual"},     {"laOpened", 165.1, 2.1, "Tasks opened /"},
        {"laApproved", 165.1, 5.8, "Date approved"},
    };
    for (const auto &cap : captions) {
        ReportCell c;
        c.name = QString::fromLatin1(cap.name);
        c.left = cap.left;
        c.top = cap.top;
        c.font = bold;
        const QString text = QString::fromLatin1(cap.caption);
        c.text = [text](const PrintContext &) { return text; };
        h.add(c);
    }

    QRSubDetail1.name = QStringLiteral("QRSubDetail1");
    QRSubDetail1.height = 9.0;
    QRSubDetail1.ruleTop = QRSubDetail1.ruleBottom = true;
    QRSubDetail1.keepWithNext = true;
    // Group, part and task names are indented at 0, 10.1 and 19.8 to show their nesting.
    name(QRSubDetail1, QStringLiteral("GroupName"), 0, dsetGroups.get(), "GRP_NAME");
    values(QRSubDetail1, QStringLiteral("Grp"), dsetGroups.get(), 4.2, regular);

    QRSubDetail2.name = QStringLiteral("QRSubDetail2");
    QRSubDetail2.height = 9.0;
    QRSubDetail2.keepWithNext = true;
    name(QRSubDetail2, QStringLiteral("PartName"), 10.1, dsetParts.get(), "PRT_NAME");
    values(QRSubDetail2, QStringLiteral("Prt"), dsetParts.get(), 4.2, regular);

    QRSubDetail3.name = QStringLiteral("QRSubDetail3");
    QRSubDetail3.height = 9.0;
    // Bound through this, so the filter reads FIncludeCompleted as set by the latest PrepareData.
    QRSubDetail3.beforePrint = [this] { return QRSubDetail3BeforePrint(); };
    name(QRSubDetail3, QStringLiteral("TaskDesc"), 19.8, dsetTasks.get(), "TSK_DESC");
    values(QRSubDetail3, QStringLiteral("Tsk"), dsetTasks.get(), 4.2, regular);
}
