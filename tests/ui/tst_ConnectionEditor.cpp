#include "UiFixture.h"

#include "db/ConnectionString.h"
#include "platform/QtConnectionEditor.h"
#include "platform/QtHelp.h"

#include <QFile>
#include <QLabel>
#include <QApplication>
#include <QSpinBox>
#include <QTextBrowser>

namespace {

class ConnectionEditorTest : public UiTest
{
protected:
    static QString sqlite(const QString &path) { return "Provider=SQLite;Data Source=" + path; }
};

TEST_F(ConnectionEditorTest, CancelAnswersTheGivenStringAndOkTheEditedOne)
{
    QtConnectionEditor qtEditor;
    const QString given = sqlite("/data/team.db");
    dialogs.steps << [](QDialog &d) {
        d.findChild<QLineEdit *>("edFile")->setText("/data/other.db");
        d.findChild<QPushButton *>("btnCancel")->click();
        return d.result();
    };
    EXPECT_EQ(qtEditor.edit(nullptr, given), given);
    dialogs.steps << [](QDialog &d) {
        d.findChild<QLineEdit *>("edFile")->setText("/data/other.db");
        d.findChild<QPushButton *>("btnOk")->click();
        return d.result();
    };
    EXPECT_EQ(qtEditor.edit(nullptr, given), sqlite("/data/other.db"));
    EXPECT_EQ(dialogs.shown, QStringList({"dlgConnectionEditor", "dlgConnectionEditor"}));
}

TEST_F(ConnectionEditorTest, AServerStringKeepsItsFieldsAndKeysTheEditorDoesNotShow)
{
    ConnectionEditorDialog d("Provider=PostgreSQL;Host=db.team;Port=5433;Database=velmora;User ID=team;Password=\"a;b\";Connect Timeout=5");
    EXPECT_EQ(d.findChild<QLineEdit *>("edHost")->text(), "db.team");
    EXPECT_EQ(d.findChild<QSpinBox *>("edPort")->value(), 5433);
    EXPECT_EQ(d.findChild<QLineEdit *>("edPassword")->text(), "a;b");
    d.findChild<QLineEdit *>("edDatabase")->setText("velmora2");
    ConnectionString out;
    ASSERT_TRUE(ConnectionString::parse(d.connectionString(), &out, nullptr));
    EXPECT_EQ(out.engine(), Engine::PostgreSQL);
    EXPECT_EQ(out.value("Database"), "velmora2");
    EXPECT_EQ(out.value("User ID"), "team");
    EXPECT_EQ(out.value("Password"), "a;b");
    EXPECT_EQ(out.value("Connect Timeout"), "5");

    // Switching to a file starts a fresh string.
    d.findChild<QComboBox *>("cmbProvider")->setCurrentIndex(0);
    d.findChild<QLineEdit *>("edFile")->setText("/x.db");
    EXPECT_EQ(d.connectionString(), sqlite("/x.db"));
}

TEST_F(ConnectionEditorTest, CreatesAnEmptyVelmoraDatabaseAndTestsWhatItOpens)
{
    const QString path = db.folder() + "/new team.db";
    ConnectionEditorDialog d(QString(), nullptr);
    d.findChild<QLineEdit *>("edFile")->setText(path);
    EXPECT_EQ(d.testConnection().left(26), "The database does not open") << "no file yet";
    EXPECT_EQ(d.createDatabase(), "A new, empty Velmora database was created.");
    EXPECT_TRUE(QFile::exists(path));
    EXPECT_EQ(d.testConnection(), "The database opens and is a Velmora database.");
    EXPECT_EQ(d.findChild<QLabel *>("laTestResult")->text(), "The database opens and is a Velmora database.");
    EXPECT_EQ(d.createDatabase(), "A file of that name exists already; choose another name for a new database.");
}

TEST_F(ConnectionEditorTest, SaysPlainlyWhenADatabaseIsNotAVelmoraOne)
{
    db.exec("drop table VERSION");
    ConnectionEditorDialog d(db.connectionString());
    EXPECT_EQ(d.testConnection(), "The database opens, but it is not a Velmora database.");
}

TEST_F(ConnectionEditorTest, CreateWithoutAFileNameAsksForOne)
{
    ConnectionEditorDialog d{QString()};
    files.answers << "";
    EXPECT_EQ(d.createDatabase(), "");
    EXPECT_EQ(files.captions.size(), 1);
    files.answers << db.folder() + "/asked.db";
    EXPECT_EQ(d.createDatabase(), "A new, empty Velmora database was created.");
    EXPECT_EQ(d.findChild<QLineEdit *>("edFile")->text(), db.folder() + "/asked.db");

    files.answers << "/chosen/by/browse.db";
    d.findChild<QPushButton *>("btnBrowse")->click();
    EXPECT_EQ(d.connectionString(), sqlite("/chosen/by/browse.db"));
}

TEST(HelpPages, EveryContextOfTheseWindowsHasItsPage)
{
    const struct
    {
        int context;
        const char *page;
    } cases[] = {{10, "main.html"}, {50, "settings.html"}, {60, "login.html"}, {70, "tree.html"}, {85, "filter.html"},
                 {130, "main.html#timesheet"}, {999, "index.html"}};
    for (const auto &c : cases) {
        const QUrl url = QtHelp::pageFor(c.context);
        EXPECT_EQ(url.toString(), QString("qrc:/help/") + c.page) << c.context;
        QFile page(":" + url.path());
        EXPECT_TRUE(page.exists()) << c.page;
        if (url.hasFragment()) {
            ASSERT_TRUE(page.open(QIODevice::ReadOnly));
            EXPECT_TRUE(page.readAll().contains(QString("name=\"%1\"").arg(url.fragment()).toUtf8())) << c.page;
        }
    }
}

TEST(HelpWindow, OpensOnceAndTurnsToThePageOfEachContext)
{
    QtHelp qtHelp;
    qtHelp.show(70);
    QWidget *window = nullptr;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->objectName() == "frmHelp" && w->isVisible())
            window = w;
    ASSERT_NE(window, nullptr);
    auto *browser = window->findChild<QTextBrowser *>("txtHelp");
    EXPECT_EQ(browser->source(), QUrl("qrc:/help/tree.html"));
    EXPECT_TRUE(browser->toPlainText().contains("The project tree"));
    qtHelp.show(60);
    EXPECT_EQ(browser->source(), QUrl("qrc:/help/login.html"));
    int windows = 0;
    for (QWidget *w : QApplication::topLevelWidgets())
        windows += w->objectName() == "frmHelp" && w->isVisible();
    EXPECT_EQ(windows, 1);
    window->close();
}

} // namespace
