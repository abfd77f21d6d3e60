/*
 * Tests the settings store's free functions against a real per-user QSettings store: the window
 * layout, the connection list, the latest connection and two on/off options. Each test starts from
 * an empty store with no file on disk. A second QSettings handle under the "1.0/" group plants,
 * removes or inspects raw values behind the store's back. FreshStart points Qt at a temporary
 * folder, either to replay the file text as the next program start would read it or to make
 * scratch values without touching the store under test. Parameterised suites cover each layout
 * value, both options, awkward connection names and the rules for saving the connection list.
 */
#include "settings/RegisterUnt.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>

#include <climits>
#include <optional>
#include <ostream>

// Defined at global scope so googletest finds it by argument-dependent lookup for QString, which
// lives in the global namespace. Failure messages then show the text in quotes.
void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

// Prints a list as {"a", "b"}, reusing the QString printer for each item; an empty list prints {}.
void PrintTo(const QStringList &list, std::ostream *os)
{
    *os << '{';
    for (qsizetype i = 0; i < list.size(); ++i) {
        *os << (i ? ", " : "");
        PrintTo(list[i], os);
    }
    *os << '}';
}

namespace {

// The layout is refused whole: none of the five values is handed out.
void expectNoLayout()
{
    // Every output starts at -7, so any value the read hands out, even a valid 0, shows up as a
    // change.
    int left = -7, top = -7, width = -7, height = -7, treeWidth = -7;
    EXPECT_FALSE(ReadWindowLayout(left, top, width, height, treeWidth));
    EXPECT_EQ(QList<int>({left, top, width, height, treeWidth}), QList<int>({-7, -7, -7, -7, -7}));
}

const QString MainLeft = QStringLiteral("Main left");
const QString MainTop = QStringLiteral("Main top");
const QString MainWidth = QStringLiteral("Main width");
const QString MainHeight = QStringLiteral("Main height");
const QString TreeWidth = QStringLiteral("Tree width");
const QString LatestConnection = QStringLiteral("Latest connection");
const QString ColorTasks = QStringLiteral("Color tasks");
const QString ShowCompleted = QStringLiteral("Show completed");

// Opens the same organisation and application names in native user scope, so the tests reach the
// values the store functions write, as every raw read and plant below relies on.
QSettings rawStore()
{
    return QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Brantle"),
                     QStringLiteral("Velmora"));
}

QVariant rawValue(const QString &name)
{
    // Every value sits under the "1.0" group; for example, "Main left" is read as "1.0/Main left".
    return rawStore().value(QStringLiteral("1.0/") + name);
}

void setRawValue(const QString &name, const QVariant &value)
{
    QSettings store = rawStore();
    store.setValue(QStringLiteral("1.0/") + name, value);
    // sync() flushes the change to the file now rather than when the handle is destroyed.
    store.sync();
}

void removeRawValue(const QString &name)
{
    QSettings store = rawStore();
    store.remove(QStringLiteral("1.0/") + name);
    store.sync();
}

// Raw bytes of the settings file as written so far, or empty when it cannot be opened. It is fed
// to FreshStart to replay the file as a new start would see it.
QByteArray currentFileText()
{
    QFile file(SettingsFilePath());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Moves the per-user settings to a folder of their own while it lives, seeded with the
// given file text or left empty. Qt then parses the file from disk on the next open, as
// the next program start would, instead of answering from what it keeps in memory.
class FreshStart
{
public:
    // The base is derived from the current file path: the file's folder, then one level up. Both
    // formats are then pointed at the temporary folder. With file text, the same relative folder
    // is made there and the text written verbatim; if the open fails, the store is simply empty.
    explicit FreshStart(const std::optional<QByteArray> &fileText = std::nullopt)
    {
        QDir base = QFileInfo(SettingsFilePath()).absoluteDir();
        base.cdUp();
        previousBase_ = base.absolutePath();
        setBase(dir_.path());
        if (fileText) {
            QDir().mkpath(QFileInfo(SettingsFilePath()).absolutePath());
            QFile file(SettingsFilePath());
            if (file.open(QIODevice::WriteOnly))
                file.write(*fileText);
        }
    }
    // Restores the remembered base; the temporary folder and what was written in it go when dir_
    // is destroyed after this body.
    ~FreshStart() { setBase(previousBase_); }
    FreshStart(const FreshStart &) = delete;
    FreshStart &operator=(const FreshStart &) = delete;

private:
    static void setBase(const QString &path)
    {
        // Both formats are redirected so the store lands in the temporary folder whichever format
        // it opens with.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, path);
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, path);
    }

    QTemporaryDir dir_;
    QString previousBase_;
};

// Values of each kind exactly as the store itself writes them, made in a store of
// their own so nothing in the store under test is disturbed.
QVariant integerAsStored(int n)
{
    // All five layout values get n; only Main left is read back, as the sample of how an integer
    // is stored.
    FreshStart scratch;
    WriteWindowLayout(n, n, n, n, n);
    return rawValue(MainLeft);
}

QVariant stringAsStored(const QString &s)
{
    FreshStart scratch;
    // The written text is the sample of how the store tags a string.
    WriteLatestConnection(s);
    return rawValue(LatestConnection);
}

// Sorted because the tests compare against sorted lists and do not rely on the read order.
QStringList storedConnections()
{
    QStringList list;
    ReadConnections(&list);
    list.sort();
    return list;
}

QStringList sorted(QStringList list)
{
    list.sort();
    return list;
}

class RegisterUntTest : public ::testing::Test
{
protected:
    // Empties the real store and deletes its file, so every test starts as a first run.
    void SetUp() override
    {
        QSettings store = rawStore();
        store.clear();
        store.sync();
        QFile::remove(SettingsFilePath());
    }
};

TEST_F(RegisterUntTest, FirstStartGivesDefaultsAndReadsCreateNothing)
{
    expectNoLayout();

    // With nothing stored, the caller's list is left as it was, and a null list pointer is
    // accepted.
    QStringList list{QStringLiteral("keep=me")};
    ReadConnections(&list);
    EXPECT_EQ(list, QStringList{QStringLiteral("keep=me")});
    ReadConnections(nullptr);
    EXPECT_EQ(CountConnections(), 0);

    EXPECT_EQ(ReadLatestConnection(), QString());
    EXPECT_FALSE(ReadColorTasks());
    EXPECT_FALSE(ReadShowCompleted());

    // Reads alone must not create the file.
    EXPECT_FALSE(QFileInfo::exists(SettingsFilePath()));
}

TEST_F(RegisterUntTest, WindowLayoutReadsBackAsStoredWithoutRangeCheck)
{
    // Zeros, negative off-screen positions and the int extremes all round-trip: the store applies
    // no bounds.
    const int layouts[][5] = {
        {0, 0, 0, 0, 0},
        {-1920, -40, 1024, 768, 250},
        {INT_MIN, INT_MAX, -1, 1, INT_MIN},
    };
    for (const auto &l : layouts) {
        ASSERT_TRUE(WriteWindowLayout(l[0], l[1], l[2], l[3], l[4]));
        int left = 0, top = 0, width = 0, height = 0, treeWidth = 0;
        // The streamed left value tells which row failed.
        ASSERT_TRUE(ReadWindowLayout(left, top, width, height, treeWidth)) << l[0];
        EXPECT_EQ(left, l[0]);
        EXPECT_EQ(top, l[1]);
        EXPECT_EQ(width, l[2]);
        EXPECT_EQ(height, l[3]);
        EXPECT_EQ(treeWidth, l[4]);
    }
}

// The two ways a single layout value can be unusable: absent, or present as a string.
enum class Flaw { Missing, StoredAsString };

class LayoutFlawTest : public RegisterUntTest,
                       public ::testing::WithParamInterface<std::tuple<QString, Flaw>>
{};

TEST_P(LayoutFlawTest, OneUnusableValueMeansNoLayoutAtAll)
{
    const auto [name, flaw] = GetParam();
    ASSERT_TRUE(WriteWindowLayout(10, 20, 800, 600, 200));
    // Even the digits "12" count as unusable when stored as a string: numeric-looking text is not
    // taken as an integer.
    if (flaw == Flaw::Missing)
        removeRawValue(name);
    else
        setRawValue(name, stringAsStored(QStringLiteral("12")));

    expectNoLayout();
}

// Five names times two flaws gives ten cases. The names drop spaces, since googletest names allow
// only letters, digits and underscores; "Main left" with Missing becomes "MainleftMissing".
INSTANTIATE_TEST_SUITE_P(EachValue, LayoutFlawTest,
                         ::testing::Combine(::testing::Values(MainLeft, MainTop, MainWidth,
                                                              MainHeight, TreeWidth),
                                            ::testing::Values(Flaw::Missing, Flaw::StoredAsString)),
                         [](const auto &p) {
                             QString name = std::get<0>(p.param);
                             name.remove(u' ');
                             return (name + (std::get<1>(p.param) == Flaw::Missing
                                                 ? QStringLiteral("Missing")
                                                 : QStringLiteral("StoredAsString")))
                                 .toStdString();
                         });

// One on/off option: label names the test case, name is its raw key, read and write are its store
// functions, and readOther reads the other option to show the two keys are independent.
struct Option
{
    const char *label;
    QString name;
    bool (*read)();
    bool (*write)(bool);
    bool (*readOther)();
};

void PrintTo(const Option &o, std::ostream *os)
{
    *os << o.label;
}

class OptionTest : public RegisterUntTest, public ::testing::WithParamInterface<Option>
{};

TEST_P(OptionTest, WrittenValueIsReadBackAndLeavesTheOtherOptionAlone)
{
    const Option &o = GetParam();
    // False on a fresh store, true after writing true, false again after writing false.
    EXPECT_FALSE(o.read());
    ASSERT_TRUE(o.write(true));
    EXPECT_TRUE(o.read());
    // Switching this option on must leave the other one off.
    EXPECT_FALSE(o.readOther());
    ASSERT_TRUE(o.write(false));
    EXPECT_FALSE(o.read());
}

TEST_P(OptionTest, TrueForAnyNonZeroIntegerOnly)
{
    const Option &o = GetParam();
    // The integer samples come from the store itself, so the read's rule is checked, not a guess
    // at the stored form. Every non-zero integer, even a negative one, is true; zero and any
    // string, even "1" or "true", are false.
    const struct
    {
        QVariant stored;
        bool expected;
    } cases[] = {
        {integerAsStored(2), true},
        {integerAsStored(-1), true},
        {integerAsStored(INT_MAX), true},
        {integerAsStored(0), false},
        {stringAsStored(QStringLiteral("1")), false},
        {stringAsStored(QStringLiteral("true")), false},
    };
    for (const auto &c : cases) {
        // Each case overwrites the same key; the stored value labels a failure.
        setRawValue(o.name, c.stored);
        EXPECT_EQ(o.read(), c.expected) << c.stored.toString().toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(
    BothOptions, OptionTest,
    ::testing::Values(Option{"ColorTasks", ColorTasks, ReadColorTasks, WriteColorTasks, ReadShowCompleted},
                      Option{"ShowCompleted", ShowCompleted, ReadShowCompleted, WriteShowCompleted,
                             ReadColorTasks}),
    [](const auto &p) { return std::string(p.param.label); });

// Texts resembling the file's own markup: empty, numeric, non-ASCII, separators, quotes, padding,
// Qt's @ markers and the "str:" tag. Each must come back unchanged.
const QString NastyTexts[] = {
    QStringLiteral("Local"),
    QString(),
    QStringLiteral("12"),
    QStringLiteral("-5"),
    QStringLiteral("Tëam Ω 東京"),
    QStringLiteral("a=b;c"),
    QStringLiteral("\"quoted\""),
    QStringLiteral(" spaced "),
    QStringLiteral("a,b"),
    QStringLiteral("back\\slash/and/slash"),
    QStringLiteral("@Variant(x)"),
    QStringLiteral("@Invalid()"),
    QStringLiteral("str:x"),
    QStringLiteral("tab\there"),
};

TEST_F(RegisterUntTest, LatestConnectionReadsBackAnyText)
{
    for (const QString &text : NastyTexts) {
        ASSERT_TRUE(WriteLatestConnection(text));
        EXPECT_EQ(ReadLatestConnection(), text);
    }
}

TEST_F(RegisterUntTest, LatestConnectionStoredAsIntegerReadsEmpty)
{
    // An integer where text is expected reads as empty, not as "12".
    setRawValue(LatestConnection, integerAsStored(12));
    EXPECT_EQ(ReadLatestConnection(), QString());
}

// The latest connection is not checked against the connection list.
TEST_F(RegisterUntTest, LatestConnectionNotAmongConnectionsIsReturnedUnchanged)
{
    const QStringList list{QStringLiteral("Local=Provider=SQLite;Data Source=/tmp/a.db")};
    ASSERT_TRUE(WriteConnections(&list));
    ASSERT_TRUE(WriteLatestConnection(QStringLiteral("Gone")));
    EXPECT_EQ(ReadLatestConnection(), QStringLiteral("Gone"));
}

// One connection name and string for the round-trip suite; label becomes the test case name.
struct ConnectionCase
{
    const char *label;
    QString name;
    QString connectionString;
};

void PrintTo(const ConnectionCase &c, std::ostream *os)
{
    PrintTo(c.name + u'=' + c.connectionString, os);
}

class ConnectionRoundTripTest : public RegisterUntTest,
                                public ::testing::WithParamInterface<ConnectionCase>
{};

TEST_P(ConnectionRoundTripTest, NameAndStringComeBackExactly)
{
    const ConnectionCase &c = GetParam();
    const QStringList list{c.name + u'=' + c.connectionString};
    ASSERT_TRUE(WriteConnections(&list));
    EXPECT_EQ(storedConnections(), list);
    EXPECT_EQ(CountConnections(), 1);
    {
        // Reads back after a parse from disk, inside a block so the real store is restored before
        // the next write.
        FreshStart next(currentFileText());
        EXPECT_EQ(storedConnections(), list);
    }

    // The same name in other letter case is the same connection.
    const QStringList upper{c.name.toUpper() + QStringLiteral("=other")};
    // The upper-case name replaces the entry: the count stays 1, and the stored name takes the new
    // case, so "Local" becomes "LOCAL=other".
    ASSERT_TRUE(WriteConnections(&upper));
    EXPECT_EQ(storedConnections(), upper);
    EXPECT_EQ(CountConnections(), 1);
}

// Names and strings built from characters the INI file gives meaning to: slashes, backslashes,
// percent escapes, comment characters, brackets, @ markers, commas, quotes and leading or trailing
// spaces.
INSTANTIATE_TEST_SUITE_P(
    Names, ConnectionRoundTripTest,
    ::testing::Values(
        ConnectionCase{"Plain", "Local", "Provider=SQLite;Data Source=/home/u/team.db"},
        ConnectionCase{"Spaces", "Team server", "Provider=PostgreSQL;Host=db;Port=5432;Database=team"},
        ConnectionCase{"Slash", "team/main", "Provider=SQLite;Data Source=/a=b.db"},
        ConnectionCase{"LeadingSlash", "/root", "x=1"},
        ConnectionCase{"TrailingSlash", "root/", "x=1"},
        ConnectionCase{"DoubleSlash", "a//b", "x=1"},
        ConnectionCase{"Backslash", "SERVER\\SQL", "Data Source=C:\\data\\team.db"},
        ConnectionCase{"Percent", "100%", "x=1"},
        ConnectionCase{"EscapeLookalike", "a%2Fb%25", "x=1"},
        ConnectionCase{"NonAscii", QStringLiteral("Müller Ω 東京"),
                       QStringLiteral("Provider=SQLite;Data Source=/home/jörg/täm.db")},
        ConnectionCase{"PaddedWithSpaces", " pad ", " x=1 "},
        ConnectionCase{"CommentChars", "#hash;semi", "x=1;#y"},
        ConnectionCase{"Brackets", "[1.0]", "x=[1]"},
        ConnectionCase{"QtMarker", "@ByteArray(x)", "@Variant(x)=y"},
        ConnectionCase{"Comma", "a,b", "Provider=PostgreSQL;Options=a,b"},
        ConnectionCase{"Quotes", "\"q\"", "Provider=PostgreSQL;Options=\"p;w=d\";User ID='x'"},
        ConnectionCase{"Dot", ".", "x=1"},
        ConnectionCase{"NumericNameAndString", "12", "34"}),
    [](const auto &p) { return std::string(p.param.label); });

// One save scenario: stored is written first, list is saved over it, and expected is what the
// store must hold afterwards, in any order.
struct WriteCase
{
    const char *label;
    QStringList stored;
    QStringList list;
    QStringList expected;
};

void PrintTo(const WriteCase &c, std::ostream *os)
{
    *os << c.label << ": ";
    PrintTo(c.list, os);
    *os << " over ";
    PrintTo(c.stored, os);
}

class WriteConnectionsTest : public RegisterUntTest, public ::testing::WithParamInterface<WriteCase>
{};

TEST_P(WriteConnectionsTest, StoreHoldsExactlyTheListsConnections)
{
    const WriteCase &c = GetParam();
    // Seeds the store, plus a latest connection and a layout, which the save must leave intact.
    ASSERT_TRUE(WriteConnections(&c.stored));
    ASSERT_TRUE(WriteLatestConnection(QStringLiteral("A")));
    ASSERT_TRUE(WriteWindowLayout(1, 2, 3, 4, 5));

    ASSERT_TRUE(WriteConnections(&c.list));
    EXPECT_EQ(storedConnections(), sorted(c.expected));
    // Comparing the count also catches duplicates collapsing: FirstEntryOfANameWins writes three
    // entries and must count 1.
    EXPECT_EQ(CountConnections(), c.expected.size());

    // Values beside the connection list are not touched.
    EXPECT_EQ(ReadLatestConnection(), QStringLiteral("A"));
    int left, top, width, height, treeWidth;
    EXPECT_TRUE(ReadWindowLayout(left, top, width, height, treeWidth));
}

// The save rules these cases trace. A name absent from the list is deleted (FewerOverMore drops
// C), and so is one given an empty string or no '='. Names match regardless of case, and the new
// case is kept. Only the first entry of a name counts, so "A=" then "a=2" deletes A. An entry with
// an empty name is skipped, and the split is at the first '='.
INSTANTIATE_TEST_SUITE_P(
    Cases, WriteConnectionsTest,
    ::testing::Values(
        WriteCase{"FewerOverMore", {"A=1", "B=2", "C=3"}, {"A=10", "B=20"}, {"A=10", "B=20"}},
        WriteCase{"Added", {"A=1"}, {"A=1", "B=2"}, {"A=1", "B=2"}},
        WriteCase{"EmptyStringDeletes", {"A=1", "B=2"}, {"A=", "B=2"}, {"B=2"}},
        WriteCase{"EmptyStringForNewName", {}, {"A="}, {}},
        WriteCase{"EntryWithoutEqualsDeletes", {"A=1", "B=2"}, {"A", "B=2"}, {"B=2"}},
        WriteCase{"LowerOverOtherCase", {"Local=old"}, {"local=new"}, {"local=new"}},
        WriteCase{"NonAsciiCase", {QStringLiteral("MÜLLER=old")}, {QStringLiteral("müller=new")},
                  {QStringLiteral("müller=new")}},
        WriteCase{"FirstEntryOfANameWins", {}, {"A=one", "a=two", "A=three"}, {"A=one"}},
        WriteCase{"FirstEntryEmptyDeletes", {"A=1"}, {"A=", "a=2"}, {}},
        WriteCase{"EmptyListClears", {"A=1", "B=2"}, {}, {}},
        WriteCase{"NamelessEntryIgnored", {"A=1"}, {"=x", "A=1"}, {"A=1"}},
        WriteCase{"SplitsAtFirstEquals", {}, {"Main=Provider=SQLite;Data Source=/a=b.db"},
                  {"Main=Provider=SQLite;Data Source=/a=b.db"}}),
    [](const auto &p) { return std::string(p.param.label); });

TEST_F(RegisterUntTest, ReadConnectionsReplacesTheListsContents)
{
    // B=x=y checks that an '=' inside the connection string survives the read.
    const QStringList stored{QStringLiteral("A=1"), QStringLiteral("B=x=y")};
    ASSERT_TRUE(WriteConnections(&stored));
    // Entries already in the list, even unparseable ones, are dropped, not merged.
    QStringList list{QStringLiteral("junk"), QStringLiteral("X=y")};
    ReadConnections(&list);
    EXPECT_EQ(sorted(list), stored);
}

TEST_F(RegisterUntTest, NullListsAreIgnored)
{
    const QStringList stored{QStringLiteral("A=1")};
    ASSERT_TRUE(WriteConnections(&stored));
    // A null list makes the write fail and leaves the stored list as it was.
    EXPECT_FALSE(WriteConnections(nullptr));
    ReadConnections(nullptr);
    EXPECT_EQ(storedConnections(), stored);
}

TEST_F(RegisterUntTest, NextStartReadsWhatThisRunWrote)
{
    const QStringList connections{QStringLiteral("Local=Provider=SQLite;Data Source=/tmp/x.db"),
                                  QStringLiteral("a/b\\c%d=12"), QStringLiteral("Ünï cödé=\"q\",r")};
    ASSERT_TRUE(WriteWindowLayout(INT_MIN, -1, 0, 1, INT_MAX));
    ASSERT_TRUE(WriteConnections(&connections));
    ASSERT_TRUE(WriteLatestConnection(QStringLiteral("12")));
    ASSERT_TRUE(WriteColorTasks(true));
    ASSERT_TRUE(WriteShowCompleted(true));

    // Simulated next start: every value must come back from the file text alone.
    FreshStart next(currentFileText());
    int left = 0, top = 0, width = 0, height = 0, treeWidth = 0;
    ASSERT_TRUE(ReadWindowLayout(left, top, width, height, treeWidth));
    EXPECT_EQ(left, INT_MIN);
    EXPECT_EQ(top, -1);
    EXPECT_EQ(width, 0);
    EXPECT_EQ(height, 1);
    EXPECT_EQ(treeWidth, INT_MAX);
    EXPECT_EQ(storedConnections(), sorted(connections));
    EXPECT_EQ(CountConnections(), 3);
    EXPECT_EQ(ReadLatestConnection(), QStringLiteral("12"));
    EXPECT_TRUE(ReadColorTasks());
    EXPECT_TRUE(ReadShowCompleted());
}

// The file is plain INI that a person can read and edit: integers are bare decimal
// numbers, strings carry the "str:" tag.
TEST_F(RegisterUntTest, HandWrittenMainLeftIsUsedOnlyWhenA32BitInteger)
{
    // Only text that parses as a 32-bit int counts. 2147483648 is one past INT_MAX; a comma makes
    // the INI reader see a list; the "str:" tag marks text; an empty value is no number. Each
    // rejection refuses the whole layout.
    const struct
    {
        const char *mainLeft;
        bool expected;
    } cases[] = {
        {"10", true},        {"-10", true},        {"2147483647", true}, {"2147483648", false},
        {"abc", false},      {"1,2", false},       {"str:10", false},    {"", false},
    };
    for (const auto &c : cases) {
        // Spaces in keys appear as %20, as in Qt's INI files. Color tasks=1 reads true in every
        // row, so a bad layout value spoils no other option.
        FreshStart handWritten(QByteArray("[1.0]\nMain%20left=") + c.mainLeft +
                               "\nMain%20top=20\nMain%20width=800\nMain%20height=600\n"
                               "Tree%20width=200\nColor%20tasks=1\n");
        int left = 0, top = 0, width = 0, height = 0, treeWidth = 0;
        EXPECT_EQ(ReadWindowLayout(left, top, width, height, treeWidth), c.expected) << c.mainLeft;
        EXPECT_TRUE(ReadColorTasks());
    }
}

TEST_F(RegisterUntTest, HandWrittenNamesDifferingInCaseAreOneConnection)
{
    // Local and local name one connection, so with Other the count is 2, and only one of the two
    // case variants appears in the list.
    FreshStart handWritten(QByteArray("[1.0]\nConnections\\Local=str:x=1\n"
                                      "Connections\\local=str:x=2\nConnections\\Other=5\n"));
    EXPECT_EQ(CountConnections(), 2);
    QStringList list;
    ReadConnections(&list);
    ASSERT_EQ(list.size(), 2);
    // A bare number is how an integer is stored: no connection string, which saving deletes.
    EXPECT_TRUE(list.contains(QStringLiteral("Other=")));

    const QStringList saved{QStringLiteral("LOCAL=x=3")};
    // Saving LOCAL, without Other, must leave a single key under Connections: both case variants
    // and the unlisted Other are gone.
    ASSERT_TRUE(WriteConnections(&saved));
    EXPECT_EQ(storedConnections(), saved);
    QSettings store = rawStore();
    // Counts raw keys, since the read merges case variants and would hide a leftover.
    store.beginGroup(QStringLiteral("1.0/Connections"));
    EXPECT_EQ(store.childKeys().size(), 1);
}

TEST_F(RegisterUntTest, AHandWrittenConnectionWithoutTheTagIsReadAndKept)
{
    // Hand-written values without the str: tag: one quoted and holding a semicolon, one holding a
    // comma, which the INI reader splits into a list. Both must come back as their plain text,
    // without the quotes and with the comma kept.
    FreshStart handWritten(QByteArray("[1.0]\nLatest%20connection=Team\n"
                                      "Connections\\Team=\"Provider=SQLite;Data Source=/srv/team.db\"\n"
                                      "Connections\\Server=Provider=PostgreSQL,Host=db\n"));
    QStringList list;
    ReadConnections(&list);
    list.sort();
    EXPECT_EQ(list, QStringList({"Server=Provider=PostgreSQL,Host=db", "Team=Provider=SQLite;Data Source=/srv/team.db"}));
    EXPECT_EQ(ReadLatestConnection(), QStringLiteral("Team"));

    // Saving the list as the settings dialog does keeps both.
    ASSERT_TRUE(WriteConnections(&list));
    QStringList again;
    ReadConnections(&again);
    again.sort();
    EXPECT_EQ(again, list);
}

// SplitConnectionEntry cuts at the first '=', JoinConnectionEntry puts it back, and an entry
// without '=' is all name. ConnectionNameProblem gives a non-empty reason for blank names and for
// names holding '=', while spaces, digits and slashes are accepted.
TEST(ConnectionEntries, SplitAtTheFirstEqualsSignAndNamesAreChecked)
{
    const ConnectionEntry e = SplitConnectionEntry("Prod=Provider=SQLite;Data Source=/a=b.db");
    EXPECT_EQ(e.name, "Prod");
    EXPECT_EQ(e.connectionString, "Provider=SQLite;Data Source=/a=b.db");
    EXPECT_EQ(JoinConnectionEntry(e.name, e.connectionString), "Prod=Provider=SQLite;Data Source=/a=b.db");
    EXPECT_EQ(SplitConnectionEntry("NoValue").name, "NoValue");
    EXPECT_TRUE(SplitConnectionEntry("NoValue").connectionString.isEmpty());
    for (const char *bad : {"", "  ", "Prod=2024", "="})
        EXPECT_FALSE(ConnectionNameProblem(bad).isEmpty()) << bad;
    for (const char *good : {"Prod 2024", "Team/DB", "x"})
        EXPECT_TRUE(ConnectionNameProblem(good).isEmpty()) << good;
}

TEST_F(RegisterUntTest, UnwritableStoreKeepsNothing)
{
    // An empty redirected store; the line below then puts a folder at the file's path.
    FreshStart blocked;
    // A folder where the file should be: it can be neither opened nor created.
    ASSERT_TRUE(QDir().mkpath(SettingsFilePath()));

    const QStringList list{QStringLiteral("A=1")};
    // Every write reports failure, and every read falls back to its default, as on a first start.
    EXPECT_FALSE(WriteWindowLayout(1, 2, 3, 4, 5));
    EXPECT_FALSE(WriteConnections(&list));
    EXPECT_FALSE(WriteLatestConnection(QStringLiteral("A")));
    EXPECT_FALSE(WriteColorTasks(true));
    EXPECT_FALSE(WriteShowCompleted(true));

    int left, top, width, height, treeWidth;
    EXPECT_FALSE(ReadWindowLayout(left, top, width, height, treeWidth));
    EXPECT_EQ(CountConnections(), 0);
    EXPECT_EQ(ReadLatestConnection(), QString());
    EXPECT_FALSE(ReadColorTasks());
    EXPECT_FALSE(ReadShowCompleted());
}

} // namespace
