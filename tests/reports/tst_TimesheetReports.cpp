/*
 * Checks the two timesheet reports, TrepTsByPeople and TrepTsByDates, over a week of entries on
 * each engine. SetUp adds two members and one project with two tasks under a single part.
 * bookWeek() stores entries out of order by member and day, plus one entry outside the week, so
 * the tests can show sorting and filtering by period. Other tests cover totals, wrapping and
 * cutting of long texts, days stored with a time, locale date formats, laying a report out twice,
 * page headers, and the spreadsheet written from the by-dates report.
 */
#include "ReportFixture.h"

#include "reports/TimesheetRep.h"

namespace {

// A Monday; the week from kMon to kMon + 6 prints as 11/2/26 through 11/8/26.
const QDate kMon(2026, 11, 2);

class TimesheetReportTest : public ReportTest
{
protected:
    void SetUp() override
    {
        ReportTest::SetUp();
        // Stops here if the base fixture skipped or failed, because the helpers below need its
        // database.
        if (IsSkipped() || HasFatalFailure())
            return;
        bob = person("BOB");
        carl = person("CARL");
        const int prj = project("Apollo");
        const int grp = group(prj, "Design");
        const int prt = part(grp, "Screens");
        login = task(prt, {}, "Login screen");
        reports = task(prt, {}, "Reports");
    }
    // Entries out of order of member and day, so the report has to sort them.
    void bookWeek()
    {
        // Bob's two entries share 11/3 and must print in the order they were booked.
        book(login, bob, kMon.addDays(1), 2.0, "bob first");
        book(login, me, kMon.addDays(2), 1.5, "anna later");
        book(reports, me, kMon.addDays(1), 2.2, "anna earlier");
        book(login, bob, kMon.addDays(1), 1.0, "bob second");
        // 11/10 lies outside any period used here, so CARL never appears in a report.
        book(login, carl, kMon.addDays(8), 5.0, "outside the week");
    }

    // Ids of the members and tasks created in SetUp.
    int bob = 0, carl = 0, login = 0, reports = 0;
};

// The ANNA total is 2.2 + 1.5 = 3.7 for the week but only 2.2 for 11/3; BOB has 2 + 1 = 3.0 in
// both.
TEST_P(TimesheetReportTest, ByPeopleListsMembersByNameAndTheirEntriesByDayWithOwnTotals)
{
    bookWeek();
    const struct
    {
        QDate from, to;
        QStringList expected;
    } cases[] = {
        {kMon, kMon.addDays(6),
         {"Timesheet by people from 11/2/26 through 11/8/26", "Timesheet by people from 11/2/26 through 11/8/26", "ANNA",
          "Group Part Task", "Work details", "11/3/26 2.2 Apollo Design Screens Reports", "anna earlier",
          "11/4/26 1.5 Apollo Design Screens Login screen", "anna later", "Total for ANNA is 3.7 hours", "BOB",
          "11/3/26 2 Apollo", "bob first", "11/3/26 1 Apollo", "bob second", "Total for BOB is 3.0 hours"}},
        // A period of one day.
        {kMon.addDays(1), kMon.addDays(1),
         {"Timesheet by people from 11/3/26 through 11/3/26", "ANNA", "anna earlier", "Total for ANNA is 2.2 hours", "BOB",
          "bob first", "bob second", "Total for BOB is 3.0 hours"}},
    };
    for (const auto &c : cases) {
        TrepTsByPeople rep(dm.connection());
        ASSERT_TRUE(rep.PrepareData(c.from, c.to));
        const QStringList text = lines(render(rep));
        EXPECT_TRUE(inOrder(text, c.expected)) << c.from.toString().toStdString();
        EXPECT_NE(find(text, "Date Hours"), -1);
        EXPECT_EQ(find(text, "outside the week"), -1);
        EXPECT_EQ(find(text, "CARL"), -1);
        // Only the one-day period excludes ANNA's entry of 11/4.
        if (c.from == c.to) {
            EXPECT_EQ(find(text, "anna later"), -1);
        }
    }
}

// The 11/3 total is 2.2 + 0.5 + 2 + 1 = 5.7; ANNA's two entries keep their booking order under her
// name.
TEST_P(TimesheetReportTest, ByDatesListsDaysInOrderWithEntriesByMemberThenEntry)
{
    bookWeek();
    // A second ANNA entry on 11/3, so one member has several entries in a single day block.
    book(login, me, kMon.addDays(1), 0.5, "anna again");
    TrepTsByDates rep(dm.connection());
    ASSERT_TRUE(rep.PrepareData(kMon, kMon.addDays(6)));
    const QStringList text = lines(render(rep));
    EXPECT_TRUE(inOrder(text, {"Timesheet by dates from 11/2/26 through 11/8/26", "11/3/26", "Group Part Task",
                               "ANNA 2.2 Apollo Design Screens Reports", "anna earlier", "ANNA 0.5", "anna again",
                               "BOB 2 Apollo", "bob first", "BOB 1 Apollo", "bob second", "Total for 11/3/26 is 5.7 hours",
                               "11/4/26", "ANNA 1.5", "anna later", "Total for 11/4/26 is 1.5 hours"}));
    EXPECT_NE(find(text, "Person Hours"), -1);
    // The whole line is compared, because "11/2/26" also appears inside the title.
    EXPECT_FALSE(text.contains("11/2/26")) << "a day without entries has no block";
    EXPECT_EQ(find(text, "outside the week"), -1);
}

TEST_P(TimesheetReportTest, EmptyPeriodHasNothingToPrint)
{
    bookWeek();
    TrepTsByPeople people(dm.connection());
    // The week before kMon has no entries, so both reports return false.
    EXPECT_FALSE(people.PrepareData(kMon.addDays(-7), kMon.addDays(-1)));
    TrepTsByDates dates(dm.connection());
    EXPECT_FALSE(dates.PrepareData(kMon.addDays(-7), kMon.addDays(-1)));
    // The title is still set for an empty period, from 10/26/26 through 11/1/26.
    EXPECT_EQ(dates.title(), "Timesheet by dates from 10/26/26 through 11/1/26");
}

// Another SQL client may store a day with a time; such an entry still belongs to
// its day in every report and in the spreadsheet, the period's last day included.
TEST_P(TimesheetReportTest, DaysStoredWithATimeBelongToTheirDay)
{
    const QDate last = kMon.addDays(6);
    book(login, me, last, 1.0, "plain day");
    // Stored directly so that HOR_DATE carries a midnight time; HOR_TIME 2 is the hours booked.
    sql().execute("insert into HOURS (HOR_TASKID, HOR_DATE, HOR_TIME, HOR_PERSONID, HOR_NOTE) "
                  "values (:T, :D, 2, :P, 'day with a time')",
                  {login, last.toString(Qt::ISODate) + " 00:00:00", bob});

    TrepTsByDates dates(dm.connection());
    ASSERT_TRUE(dates.PrepareData(kMon, last));
    const QStringList byDates = lines(render(dates));
    // ANNA's 1 hour and BOB's 2 hours fall in the same day block, giving 3.0.
    EXPECT_TRUE(inOrder(byDates, {"11/8/26", "ANNA 1", "plain day", "BOB 2", "day with a time",
                                  "Total for 11/8/26 is 3.0 hours"}))
        << byDates.join('\n').toStdString();
    // The timed entry does not start a second block for the same day.
    EXPECT_EQ(byDates.filter("Total for").size(), 1) << "one day, one group";

    TrepTsByPeople people(dm.connection());
    ASSERT_TRUE(people.PrepareData(last, last));
    // A period of just that last day still picks the timed entry up.
    EXPECT_TRUE(inOrder(lines(render(people, "people.pdf")), {"BOB", "11/8/26 2", "day with a time", "Total for BOB is 2.0 hours"}));

    const QString csv = dir.filePath("days.csv");
    QString error;
    // The spreadsheet rows hold member, ISO date and hours, and the timed entry is written with a
    // plain date.
    ASSERT_TRUE(dates.spreadsheet().write(csv, &error)) << error.toStdString();
    QFile f(csv);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(f.readAll());
    EXPECT_TRUE(text.contains("BOB,2026-11-08,2,")) << text.toStdString();
    EXPECT_TRUE(text.contains("ANNA,2026-11-08,1,")) << text.toStdString();
}

TEST_P(TimesheetReportTest, LongNoteWrapsAndLongTextsAreCutWhileHoursAndTotalsStayWhole)
{
    // 8 repeats of the 28-character phrase, trimmed, plus " ENDOFTASK" come to 233 characters, so
    // left(250) keeps the marker in the stored name and only printing can lose it.
    const QString longTask = QString("Rework the whole login flow ").repeated(8).trimmed() + " ENDOFTASK";
    const int t = task(part(group(project("Long"), "G"), "P"), {}, longTask.left(250));
    // The note's first and last words can only be found on different lines if it wraps.
    const QString note = "alpha " + QString("words to wrap ").repeated(10) + "omega";
    book(t, me, kMon, 12.75, note);
    book(t, me, kMon.addDays(1), 12.75, "short");
    TrepTsByPeople rep(dm.connection());
    ASSERT_TRUE(rep.PrepareData(kMon, kMon.addDays(1)));
    const QStringList text = lines(render(rep));

    const int first = find(text, "alpha words");
    const int last = find(text, "omega");
    ASSERT_GE(first, 0);
    EXPECT_GT(last, first) << "the note goes on below its first line";
    const int entry = find(text, "Rework the whole");
    ASSERT_GE(entry, 0);
    EXPECT_LT(entry, first);
    EXPECT_EQ(find(text, "ENDOFTASK"), -1) << "the task is cut at its cell's edge";
    EXPECT_NE(find(text, "12.75 Long G P Rework the whole"), -1) << "hours are never cut";
    // 12.75 + 12.75 = 25.5.
    EXPECT_NE(find(text, "Total for ANNA is 25.5 hours"), -1) << text.join('\n').toStdString();
}

// Hours wider than their cell at 10 pt, and totals with more than one decimal,
// print whole in both twins: a shortened number reads as other hours.
TEST_P(TimesheetReportTest, HoursAndTotalsPrintWhole)
{
    const struct
    {
        double hours;
        const char *printed;
    } entries[] = {{12.75, "12.75"}, {1.125, "1.125"}, {0.25, "0.25"}, {8, "8"},
                   // More than a day holds: written by another program, still shown as stored.
                   {12345.75, "12345.75"}};
    // Entry i is booked on kMon + i, so every amount gets a day and a day total of its own.
    for (int i = 0; i < int(std::size(entries)); ++i)
        book(login, me, kMon.addDays(i), entries[i].hours, QString("entry %1").arg(i));
    const QDate last = kMon.addDays(int(std::size(entries)) - 1);

    TrepTsByPeople people(dm.connection());
    ASSERT_TRUE(people.PrepareData(kMon, last));
    QStringList text = lines(render(people, "people.pdf"));
    for (int i = 0; i < int(std::size(entries)); ++i)
        EXPECT_NE(find(text, us(kMon.addDays(i)) + " " + entries[i].printed + " Apollo"), -1)
            << entries[i].printed << "\n" << text.join('\n').toStdString();
    // 12.75 + 1.125 + 0.25 + 8 + 12345.75 = 12367.875, with no rounding.
    EXPECT_NE(find(text, "Total for ANNA is 12367.875 hours"), -1) << text.join('\n').toStdString();

    TrepTsByDates dates(dm.connection());
    ASSERT_TRUE(dates.PrepareData(kMon, last));
    text = lines(render(dates, "dates.pdf"));
    for (int i = 0; i < int(std::size(entries)); ++i) {
        EXPECT_NE(find(text, QString("ANNA ") + entries[i].printed + " Apollo"), -1) << entries[i].printed;
        const QString total = QString::fromLatin1(entries[i].printed);
        // Day totals carry at least one decimal, so 8 prints as 8.0.
        EXPECT_NE(find(text, "Total for " + us(kMon.addDays(i)) + " is " + (total.contains('.') ? total : total + ".0") + " hours"),
                  -1)
            << entries[i].printed << "\n" << text.join('\n').toStdString();
    }
}

TEST_P(TimesheetReportTest, DatesFitTheirColumnInEveryLocale)
{
    const QDate day(2026, 12, 10);
    book(login, me, day, 2.0, "late in the year");
    const struct
    {
        QLocale locale;
        const char *printed;
    } cases[] = {
        {QLocale(QLocale::English, QLocale::UnitedStates), "12/10/26"},
        {QLocale(QLocale::German, QLocale::Germany), "10.12.26"},
        // Wider than the column at 10 pt: smaller, never cut.
        {QLocale(QLocale::Hungarian, QLocale::Hungary), "2026. 12. 10."},
        // Its short form spells the month, which the column cannot hold.
        {QLocale::c(), "2026-12-10"},
    };
    for (const auto &c : cases) {
        // The report formats dates with the default locale, so each case sets it before building
        // the report.
        QLocale::setDefault(c.locale);
        TrepTsByPeople rep(dm.connection());
        ASSERT_TRUE(rep.PrepareData(day, day));
        const QStringList text = lines(render(rep));
        EXPECT_NE(find(text, QString::fromLatin1(c.printed) + " 2 Apollo"), -1)
            << c.locale.name().toStdString() << "\n" << text.join('\n').toStdString();
    }
}

// Rendering the same prepared report twice must not add the totals up again.
TEST_P(TimesheetReportTest, TotalsDoNotGrowWhenTheReportIsLaidOutAgain)
{
    bookWeek();
    TrepTsByPeople rep(dm.connection());
    ASSERT_TRUE(rep.PrepareData(kMon, kMon.addDays(6)));
    const QStringList once = lines(render(rep, "once.pdf"));
    // Both totals must still read 3.7 and 3.0 after the second layout.
    const QStringList twice = lines(render(rep, "twice.pdf"));
    EXPECT_NE(find(twice, "Total for ANNA is 3.7 hours"), -1);
    EXPECT_NE(find(twice, "Total for BOB is 3.0 hours"), -1);
    // The same pages, but for the time of printing in the header.
    EXPECT_EQ(once.mid(2), twice.mid(2));
}

TEST_P(TimesheetReportTest, LongReportRepeatsThePageHeaderOnEveryPage)
{
    // Member me takes every i not divisible by 3 (100 entries, 25.0 hours) and BOB the other 50
    // (12.5 hours), spread over the seven days.
    for (int i = 0; i < 150; ++i)
        book(i % 2 ? login : reports, i % 3 ? me : bob, kMon.addDays(i % 7), 0.25, QString("entry-%1-").arg(i));
    TrepTsByPeople rep(dm.connection());
    ASSERT_TRUE(rep.PrepareData(kMon, kMon.addDays(6)));
    const QStringList pages = render(rep);
    ASSERT_GE(pages.size(), 5);
    for (int p = 0; p < pages.size(); ++p) {
        const QStringList page = lines({pages[p]});
        ASSERT_FALSE(page.isEmpty());
        EXPECT_TRUE(page[0].startsWith("Timesheet by people from 11/2/26 through 11/8/26")) << p;
        // Each page's first line carries the title and ends with its own page number.
        EXPECT_TRUE(page[0].endsWith(QString("Page %1").arg(p + 1))) << page[0].toStdString();
    }
    const QStringList all = lines(pages);
    for (int i = 0; i < 150; ++i)
        EXPECT_NE(find(all, QString("entry-%1-").arg(i)), -1) << i;
    EXPECT_NE(find(all, "Total for ANNA is 25.0 hours"), -1);
    EXPECT_NE(find(all, "Total for BOB is 12.5 hours"), -1);
}

// Runs every test above once per database engine.
VELMORA_INSTANTIATE_ENGINES(TimesheetReportTest);

} // namespace
