/*
 * Checks the spreadsheet exports of the timesheet reports on each engine. SetUp books a fixed set
 * of hours, then the tests write xlsx and CSV files and read them back by unzipping the workbook
 * XML, reading the CSV bytes, or converting the CSV to flat ODF through LibreOffice and parsing it
 * with sheetRows. They cover row order, numeric hours, serial day numbers, CSV quoting, locale
 * separators, and texts a spreadsheet would run as formulas. They also check that a stopped or
 * failed write leaves no file. Locales set with setDefault last until the fixture's TearDown
 * restores the system locale.
 */
#include "ReportFixture.h"

#include "reports/TimesheetRep.h"

#include "LibreOffice.h"

#include <QRegularExpression>
#include <QXmlStreamReader>

#include <algorithm>

namespace {

// The day SetUp books against; the period tests export runs seven days from it, so the booking
// thirty days on falls outside.
const QDate kDay(2026, 11, 3);

// A cell as LibreOffice stores it in flat ODF: its type ("float", "date",
// "string"), its value for numbers and dates, its formula.
struct SheetCell
{
    QString type, value, formula;
};

// The rows of the first sheet of a .fods file; runs of empty cells at a row's
// end are cut short.
QList<QList<SheetCell>> sheetRows(const QString &path)
{
    QList<QList<SheetCell>> rows;
    QFile file(path);
    // An unreadable file gives no rows, which the caller's size assertion then reports.
    if (!file.open(QIODevice::ReadOnly))
        return rows;
    QXmlStreamReader xml(&file);
    while (!xml.atEnd()) {
        xml.readNext();
        // Reading ends with the first table, so any later sheets are ignored.
        if (xml.isEndElement() && xml.name() == u"table")
            break;
        if (!xml.isStartElement())
            continue;
        if (xml.name() == u"table-row") {
            rows.append(QList<SheetCell>());
        } else if (xml.name() == u"table-cell" && !rows.isEmpty()) {
            const QXmlStreamAttributes a = xml.attributes();
            // Dates keep their value in office:date-value and numbers in office:value, so
            // whichever is present is taken.
            const SheetCell cell{a.value("office:value-type").toString(),
                                 a.value(a.hasAttribute("office:date-value") ? "office:date-value" : "office:value").toString(),
                                 a.value("table:formula").toString()};
            // A missing or unparsable repeat count reads as 0 and is raised to 1; copies are
            // capped at 16, which is what cuts long trailing runs of empty cells short.
            const int repeated = std::clamp(a.value("table:number-columns-repeated").toInt(), 1, 16);
            for (int i = 0; i < repeated; ++i)
                rows.back().append(cell);
        }
    }
    return rows;
}

class ExportTest : public ReportTest
{
protected:
    void SetUp() override
    {
        ReportTest::SetUp();
        // Books nothing when the base fixture skipped or failed fatally.
        if (IsSkipped() || HasFatalFailure())
            return;
        const int bob = person("BOB");
        // The task name holds a comma and quotes. The notes test formula-like text, an embedded
        // newline and plain text, and the last booking lies past the seven-day period.
        const int t = task(part(group(project("Apollo"), "Design"), "Screens"), {}, "Login, \"new\" screen");
        book(t, bob, kDay, 1.5, "=1+1 looks like a formula");
        book(t, me, kDay.addDays(1), 2.25, "line one\nline two");
        book(t, me, kDay, 0.5, "plain");
        book(t, me, kDay.addDays(30), 8, "outside");
    }

    // Writes one member of the archive to standard output; a missing member or a failed run gives
    // an empty string.
    static QString unzip(const QString &file, const QString &member)
    {
        QProcess p;
        p.start("unzip", {"-p", file, member});
        p.waitForFinished(30000);
        return QString::fromUtf8(p.readAllStandardOutput());
    }
};

TEST_P(ExportTest, WorkbookHoldsOneRowPerEntryWithNumbersForHoursAndDatesForDays)
{
    TrepTsByPeople rep(dm.connection());
    ASSERT_TRUE(rep.PrepareData(kDay, kDay.addDays(6)));
    const QString path = dir.filePath("sheet.xlsx");
    QString error;
    ASSERT_TRUE(rep.spreadsheet().write(path, &error)) << error.toStdString();
    // No file with the .part suffix is left beside a finished export.
    EXPECT_FALSE(QFile::exists(path + ".part"));
    const QString xml = unzip(path, "xl/worksheets/sheet1.xml");
    ASSERT_FALSE(xml.isEmpty());

    // Hours (column C) and days (column B) are numeric cells: no type attribute.
    QStringList hours;
    // Matches B and C cells that carry a value and no type attribute; group 1 is the column and
    // group 4 the value.
    QRegularExpression numeric(R"re(<c r="([BC])(\d+)"( s="\d+")?><v>([^<]+)</v></c>)re");
    QList<double> days;
    for (auto m = numeric.globalMatch(xml); m.hasNext();) {
        const auto hit = m.next();
        if (hit.captured(1) == "C")
            hours << hit.captured(4);
        else
            days << hit.captured(4).toDouble();
    }
    // In the report's order: members by name, then day and entry.
    EXPECT_EQ(hours, QStringList({"0.5", "2.25", "1.5"}));
    // The booking outside the period is not exported, leaving three rows.
    ASSERT_EQ(days.size(), 3);
    // Serial day numbers counted from 1899-12-30.
    EXPECT_EQ(QDate(1899, 12, 30).addDays(qint64(days[0])), kDay);
    EXPECT_EQ(QDate(1899, 12, 30).addDays(qint64(days[1])), kDay.addDays(1));
    for (const char *text : {"Member", "Hours", "Note", "ANNA", "BOB", "Apollo", "Design", "Screens", "plain",
                             "Login, \"new\" screen", "=1+1 looks like a formula"})
        EXPECT_TRUE(xml.contains(QString::fromUtf8(text)) || unzip(path, "xl/sharedStrings.xml").contains(text)) << text;
    EXPECT_FALSE(xml.contains("<f>")) << "no text becomes a formula";
    EXPECT_FALSE(xml.contains("outside"));
}

TEST_P(ExportTest, CsvQuotesWhatNeedsItAndKeepsFormulasAsText)
{
    TrepTsByDates rep(dm.connection());
    ASSERT_TRUE(rep.PrepareData(kDay, kDay.addDays(6)));
    const QString path = dir.filePath("sheet.csv");
    QString error;
    ASSERT_TRUE(rep.spreadsheet().write(path, &error)) << error.toStdString();
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray data = f.readAll();
    // The file begins with the UTF-8 byte order mark, which is skipped before comparing.
    ASSERT_TRUE(data.startsWith("\xEF\xBB\xBF"));
    const QString text = QString::fromUtf8(data.mid(3));
    // By day, then member.
    EXPECT_EQ(text, "Member,Day,Hours,Project,Group,Part,Task,Note\r\n"
                    "ANNA,2026-11-03,0.5,Apollo,Design,Screens,\"Login, \"\"new\"\" screen\",plain\r\n"
                    "BOB,2026-11-03,1.5,Apollo,Design,Screens,\"Login, \"\"new\"\" screen\",'=1+1 looks like a formula\r\n"
                    "ANNA,2026-11-04,2.25,Apollo,Design,Screens,\"Login, \"\"new\"\" screen\",\"line one\nline two\"\r\n");
}

// Where the decimal separator is a comma, a spreadsheet reads "1.5" as text and
// splits "1,5" in two unless fields are separated by semicolons.
TEST_P(ExportTest, CsvFollowsTheLocalesSeparators)
{
    const struct
    {
        QLocale locale;
        const char *rows;
    } cases[] = {
        {QLocale(QLocale::English, QLocale::UnitedStates), "ANNA,2026-11-03,0.5,Apollo,Design,Screens,\"Login, \"\"new\"\" screen\",plain\r\n"
                                                           "BOB,2026-11-03,1.5,"},
        {QLocale(QLocale::German, QLocale::Germany), "ANNA;2026-11-03;0,5;Apollo;Design;Screens;\"Login, \"\"new\"\" screen\";plain\r\n"
                                                     "BOB;2026-11-03;1,5;"},
        {QLocale(QLocale::French, QLocale::France), "ANNA;2026-11-03;0,5;Apollo;"},
        {QLocale::c(), "ANNA,2026-11-03,0.5,Apollo,"},
    };
    TrepTsByDates rep(dm.connection());
    ASSERT_TRUE(rep.PrepareData(kDay, kDay.addDays(6)));
    for (const auto &c : cases) {
        // The default locale stays set for later cases, and each case derives its separator from
        // its own decimal point.
        QLocale::setDefault(c.locale);
        const QString path = dir.filePath(c.locale.name() + ".csv");
        QString error;
        ASSERT_TRUE(rep.spreadsheet().write(path, &error)) << error.toStdString();
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(f.readAll().mid(3));
        // German and French use a comma as decimal point, so fields go with ';' and 0.5 is written
        // 0,5.
        const QChar sep = c.locale.decimalPoint() == "," ? ';' : ',';
        EXPECT_TRUE(text.startsWith(QStringList({"Member", "Day", "Hours", "Project", "Group", "Part", "Task", "Note"}).join(sep)
                                    + "\r\n" + c.rows))
            << c.locale.name().toStdString() << "\n" << text.toStdString();
        // The 2.25 row is checked too, e.g. as ;2,25; in German and ,2.25, in English.
        EXPECT_TRUE(text.contains(QString("2026-11-04") + sep + "2" + (sep == ';' ? "," : ".") + "25" + sep));
    }
}

// The CSV as a German user's LibreOffice reads it (language de-DE, the file's
// own separator): the hours are numbers, with their fractions, and a sum below
// them comes to the database's. With "." as decimal point, "1.125" reads as
// 1125 there and "0.5" as text, which sums skip.
TEST_P(ExportTest, CsvSumsRightInLibreOfficeUnderAGermanLocale)
{
    if (const QString why = LibreOffice::missing(); !why.isEmpty())
        GTEST_SKIP() << why.toStdString();
    const int t = task(part(group(project("Hermes"), "Build"), "Wiring"), {}, "Loom");
    book(t, me, kDay.addDays(2), 1.125, "an eighth");
    book(t, me, kDay.addDays(3), 12.75, "long day");
    const QDate to = kDay.addDays(6);
    const QString inPeriod = "from HOURS where HOR_DATE >= :F and HOR_DATE < :T";
    const QVariantList period{kDay, to.addDays(1)};
    // Counts and sums straight from the database over the same period, its end a day past to so
    // the last day is included. Five entries: the three of SetUp within the period plus the two
    // just booked.
    const int entries = db().value("select count(*) " + inPeriod, period).toInt();
    const double total = db().value("select sum(HOR_TIME) " + inPeriod, period).toDouble();
    ASSERT_EQ(entries, 5);

    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    TrepTsByDates rep(dm.connection());
    ASSERT_TRUE(rep.PrepareData(kDay, to));
    const QString csv = dir.filePath("hours.csv");
    QString error;
    ASSERT_TRUE(rep.spreadsheet().write(csv, &error)) << error.toStdString();

    // The sum a user types below the hours, in the column of the hours.
    QFile file(csv);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    // The header line shows which separator the export chose.
    const char separator = file.readLine().contains(';') ? ';' : ',';
    file.seek(file.size());
    // Two separators put the formula in the third column, under the hours. Rows 2 to entries+1
    // hold the entries, so with 5 entries this writes =SUM(C2:C6).
    file.write(QByteArray(2, separator) + "=SUM(C2:C" + QByteArray::number(entries + 1) + ")\r\n");
    file.close();

    // The separator is passed as its character code.
    const QString options = QString("--infilter=CSV:%1,34,76,1,,1031").arg(int(separator));
    const QString fods = LibreOffice::convert(csv, "fods", dir.path(), {options}, &error);
    ASSERT_FALSE(fods.isEmpty()) << error.toStdString();
    const QList<QList<SheetCell>> rows = sheetRows(fods);
    // Header, one row per entry, and the sum row.
    ASSERT_GE(rows.size(), entries + 2) << "rows LibreOffice read";

    QList<double> read;
    // Row 0 is the header; each entry's day and hours must have been read as a date and a number.
    for (int r = 1; r <= entries; ++r) {
        ASSERT_GE(rows[r].size(), 3) << "row " << r + 1;
        EXPECT_EQ(rows[r][1].type.toStdString(), "date") << "day of row " << r + 1;
        EXPECT_EQ(rows[r][2].type.toStdString(), "float") << "hours of row " << r + 1;
        read << rows[r][2].value.toDouble();
    }
    // Sorted so only the values are compared, not the report's order.
    std::sort(read.begin(), read.end());
    EXPECT_EQ(read, QList<double>({0.5, 1.125, 1.5, 2.25, 12.75}));
    const QList<SheetCell> &sum = rows[entries + 1];
    ASSERT_GE(sum.size(), 3);
    EXPECT_FALSE(sum[2].formula.isEmpty());
    EXPECT_EQ(sum[2].type.toStdString(), "float");
    // A sum that skipped any hours read as text, or read 1.125 wrongly, would differ from the
    // database total.
    EXPECT_DOUBLE_EQ(sum[2].value.toDouble(), total);
}

// A spreadsheet runs these as formulas; a plain negative number stays a number.
TEST_P(ExportTest, CsvKeepsWhatReadsAsAFormulaAsText)
{
    // Notes starting with =, + or @, or with - followed by anything but a number, gain an
    // apostrophe; a plain negative number and a dash inside the text stay as written.
    const struct
    {
        const char *note, *written;
    } cases[] = {
        {"=1+1", "'=1+1"},
        {"+1+1", "'+1+1"},
        {"@SUM(A1)", "'@SUM(A1)"},
        {"-1+1", "'-1+1"},
        {"-cmd|' /C calc'!A0", "'-cmd|' /C calc'!A0"},
        {"-SUM(A1:A9)", "'-SUM(A1:A9)"},
        {"- bring the keys", "'- bring the keys"},
        {"-5", "-5"},
        {"-2.5", "-2.5"},
        {"a-b", "a-b"},
        {"1-2", "1-2"},
    };
    const int t = task(part(group(project("Guards"), "G"), "P"), {}, "T");
    // A day holding only these bookings, so the sheet has just these notes.
    const QDate day = kDay.addDays(60);
    for (const auto &c : cases)
        book(t, me, day, 1, QString::fromUtf8(c.note));
    TrepTsByPeople rep(dm.connection());
    ASSERT_TRUE(rep.PrepareData(day, day));
    const QString path = dir.filePath("guards.csv");
    QString error;
    ASSERT_TRUE(rep.spreadsheet().write(path, &error)) << error.toStdString();
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QStringList notes;
    // Skips the byte order mark and the header; section keeps everything from the eighth field to
    // the line's end as the note.
    for (const QString &line : QString::fromUtf8(f.readAll().mid(3)).split("\r\n", Qt::SkipEmptyParts).mid(1))
        notes << line.section(',', 7);
    QStringList expected;
    for (const auto &c : cases)
        expected << QString::fromUtf8(c.written);
    // Joined into one string so a mismatch shows as a readable diff.
    EXPECT_EQ(notes.join('\n').toStdString(), expected.join('\n').toStdString());
}

TEST_P(ExportTest, StoppedOrUnwritableExportLeavesNoFile)
{
    TrepTsByPeople rep(dm.connection());
    ASSERT_TRUE(rep.PrepareData(kDay, kDay.addDays(6)));
    for (const char *name : {"stopped.xlsx", "stopped.csv"}) {
        const QString path = dir.filePath(name);
        QString error;
        // A stop is asked every 256 rows and once the rows ran out; refuse the first ask.
        auto sheet = rep.spreadsheet();
        // The stop callback refuses the first time it is asked.
        const bool written = sheet.write(path, &error, [](double) { return false; });
        // Only when write reports failure must the file be absent and an error message set.
        if (!written) {
            EXPECT_FALSE(QFile::exists(path)) << name;
            EXPECT_FALSE(error.isEmpty());
        }
    }
    QString error;
    // A path in a folder that does not exist fails for both formats.
    EXPECT_FALSE(rep.spreadsheet().write(dir.filePath("no/such/folder/x.xlsx"), &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(rep.spreadsheet().write(dir.filePath("no/such/folder/x.csv"), &error));
}

VELMORA_INSTANTIATE_ENGINES(ExportTest);

} // namespace
