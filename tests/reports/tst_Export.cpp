#include "ReportFixture.h"

#include "reports/TimesheetRep.h"

#include <QRegularExpression>

namespace {

const QDate kDay(2026, 11, 3);

class ExportTest : public ReportTest
{
protected:
    void SetUp() override
    {
        ReportTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        const int bob = person("BOB");
        const int t = task(part(group(project("Apollo"), "Design"), "Screens"), {}, "Login, \"new\" screen");
        book(t, bob, kDay, 1.5, "=1+1 looks like a formula");
        book(t, me, kDay.addDays(1), 2.25, "line one\nline two");
        book(t, me, kDay, 0.5, "plain");
        book(t, me, kDay.addDays(30), 8, "outside");
    }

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
    EXPECT_FALSE(QFile::exists(path + ".part"));
    const QString xml = unzip(path, "xl/worksheets/sheet1.xml");
    ASSERT_FALSE(xml.isEmpty());

    // Hours (column C) and days (column B) are numeric cells: no type attribute.
    QStringList hours;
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
        QLocale::setDefault(c.locale);
        const QString path = dir.filePath(c.locale.name() + ".csv");
        QString error;
        ASSERT_TRUE(rep.spreadsheet().write(path, &error)) << error.toStdString();
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(f.readAll().mid(3));
        const QChar sep = c.locale.decimalPoint() == "," ? ';' : ',';
        EXPECT_TRUE(text.startsWith(QStringList({"Member", "Day", "Hours", "Project", "Group", "Part", "Task", "Note"}).join(sep)
                                    + "\r\n" + c.rows))
            << c.locale.name().toStdString() << "\n" << text.toStdString();
        EXPECT_TRUE(text.contains(QString("2026-11-04") + sep + "2" + (sep == ';' ? "," : ".") + "25" + sep));
    }
}

// A spreadsheet runs these as formulas; a plain negative number stays a number.
TEST_P(ExportTest, CsvKeepsWhatReadsAsAFormulaAsText)
{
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
    for (const QString &line : QString::fromUtf8(f.readAll().mid(3)).split("\r\n", Qt::SkipEmptyParts).mid(1))
        notes << line.section(',', 7);
    QStringList expected;
    for (const auto &c : cases)
        expected << QString::fromUtf8(c.written);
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
        const bool written = sheet.write(path, &error, [](double) { return false; });
        if (!written) {
            EXPECT_FALSE(QFile::exists(path)) << name;
            EXPECT_FALSE(error.isEmpty());
        }
    }
    QString error;
    EXPECT_FALSE(rep.spreadsheet().write(dir.filePath("no/such/folder/x.xlsx"), &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(rep.spreadsheet().write(dir.filePath("no/such/folder/x.csv"), &error));
}

VELMORA_INSTANTIATE_ENGINES(ExportTest);

} // namespace
