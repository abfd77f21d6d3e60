// velmora-db: prepares team databases outside the console: an empty one, one
// with the demo team, a large generated one for benchmarks; secures a
// PostgreSQL one for members' own logins and makes those logins; registers a
// connection in the user's settings.

#include "DemoData.h"
#include "data/ServerRights.h"
#include "db/Command.h"
#include "db/Connection.h"
#include "db/ConnectionString.h"
#include "db/DbError.h"
#include "db/Schema.h"
#include "platform/QtKeyring.h"
#include "settings/ConnectionSecrets.h"
#include "settings/RegisterUnt.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>

#include <cstdio>
#include <iostream>
#include <map>
#include <string>

#include <termios.h>
#include <unistd.h>

namespace {

// The text printed for --help or -h; main looks for those before parsing, so help is printed even
// when the rest of the command line is invalid.
const char kUsage[] =
    "Usage:\n"
    "  velmora-db create <connection string> [--user NAME --password PW]\n"
    "      Prepares an empty database: the tables and the version row.\n"
    "      SQLite: creates the file, which must not exist yet or hold no tables.\n"
    "      PostgreSQL: the database must exist (createdb) and hold no tables.\n"
    "  velmora-db demo <connection string> [--logins] [--user NAME --password PW]\n"
    "      Fills a small demo team into a database without projects, creating\n"
    "      the tables (and the SQLite file) first when they are missing.\n"
    "      PostgreSQL with --logins: secures the database as 'secure' does and\n"
    "      gives each demo member a server login whose password is the name in\n"
    "      lower case (ANNA logs in with anna); needs the right to create roles.\n"
    "  velmora-db generate <connection string> [--projects N] [--groups N] [--parts N]\n"
    "                      [--tasks N] [--members N] [--days N] [--user NAME --password PW]\n"
    "      Creates an empty database as 'create' does and fills it with a large\n"
    "      generated team for benchmarks: N projects, N groups per project, N parts\n"
    "      per group, N tasks per part, N members, bookings over the last N days.\n"
    "      Defaults: 5 projects, 10 groups, 10 parts, 20 tasks, 40 members, 90 days.\n"
    "  velmora-db secure <administrator's connection string> [--user NAME --password PW]\n"
    "      PostgreSQL: prepares a team database for members' own logins: a group\n"
    "      role for its members, the grants, and the rules the server then\n"
    "      enforces for them (what a member may change, the 24-hour limit and the\n"
    "      booking dates). Changes no data; run it again after an update.\n"
    "      Run it as the owner of the tables or a superuser who may create roles.\n"
    "  velmora-db add-login <member> <administrator's connection string> --password-stdin\n"
    "                       [--user NAME --password PW]\n"
    "      PostgreSQL: makes the server login of a member of a secured database,\n"
    "      named as the member (in capitals); the member logs in to Velmora with\n"
    "      that name and password. The password is read from standard input (asked\n"
    "      for twice on a terminal). A login that exists gets the new password.\n"
    "  velmora-db register <name> <connection string>\n"
    "      Adds the connection to your Velmora settings, replacing one of the same\n"
    "      name (names compare without regard to case). The first connection\n"
    "      registered is the one the login dialog offers first. A password goes\n"
    "      to your desktop's keyring, never to the settings file; where no keyring\n"
    "      answers it is not stored, and the login asks for it.\n"
    "  velmora-db --help\n"
    "\n"
    "Connection strings:\n"
    "  \"Provider=SQLite;Data Source=/path/team.db\"\n"
    "  \"Provider=PostgreSQL;Host=localhost;Port=5432;Database=team[;User ID=u;Password=p]\"\n"
    "  --user and --password give the PostgreSQL login instead of User ID and Password.\n"
    "  A team's connection string names no User ID: each member logs in as themselves.\n";

// Bad usage: reported with a pointer to --help.
struct UsageError
{
    // Printed after the prefix "velmora-db: " and followed by a line that points to --help.
    QString text;
};

// A refusal or failure of the tool itself, reported as it is.
struct ToolError
{
    // Printed to standard error exactly as it stands, with no prefix and no hint about --help.
    QString text;
};

// Writes the text in the local 8-bit encoding, adds a newline and flushes at once, so progress
// lines appear as they happen and stay in order with lines written to the other stream.
void printLine(FILE *stream, const QString &text)
{
    std::fputs(text.toLocal8Bit().constData(), stream);
    std::fputc('\n', stream);
    std::fflush(stream);
}

// Results and progress go to standard output; errors go to standard error through printLine.
void out(const QString &text) { printLine(stdout, text); }

// The parsed command line: the first argument as the command, every argument not starting with
// "--" in the order given, and each option's value; a flag is stored with an empty value, so only
// its presence counts.
struct Options
{
    QString command;
    QStringList positional;
    std::map<QString, QString> values; // option name without dashes -> value
};

// Taken by every command except register, which accepts no options at all.
const QStringList kLoginOptions = {QStringLiteral("user"), QStringLiteral("password")};
// Options that take no value.
const QStringList kFlags = {QStringLiteral("logins"), QStringLiteral("password-stdin")};
// Taken only by generate, which reads them with sizeOption.
const QStringList kSizeOptions = {QStringLiteral("projects"), QStringLiteral("groups"), QStringLiteral("parts"),
                                  QStringLiteral("tasks"),    QStringLiteral("members"), QStringLiteral("days")};

Options parseArguments(const QStringList &args)
{
    Options o;
    if (args.isEmpty())
        throw UsageError{QStringLiteral("no command given")};
    o.command = args.first();
    // Stays empty for register, so any option given to register is refused.
    QStringList allowed;
    int positionals = 0;
    if (o.command == QLatin1String("create") || o.command == QLatin1String("secure")) {
        allowed = kLoginOptions;
        positionals = 1;
    } else if (o.command == QLatin1String("demo")) {
        allowed = kLoginOptions + QStringList{QStringLiteral("logins")};
        positionals = 1;
    } else if (o.command == QLatin1String("add-login")) {
        allowed = kLoginOptions + QStringList{QStringLiteral("password-stdin")};
        positionals = 2;
    } else if (o.command == QLatin1String("generate")) {
        allowed = kLoginOptions + kSizeOptions;
        positionals = 1;
    } else if (o.command == QLatin1String("register")) {
        positionals = 2;
    } else {
        throw UsageError{QStringLiteral("unknown command '%1'").arg(o.command)};
    }

    // Options may come before, between or after the positionals.
    for (int i = 1; i < args.size(); ++i) {
        const QString &a = args[i];
        if (!a.startsWith(QLatin1String("--"))) {
            o.positional << a;
            continue;
        }
        // The name without its two dashes; it may still carry "=value" at this point.
        QString name = a.mid(2);
        QString value;
        const int eq = name.indexOf(QLatin1Char('='));
        // A flag never consumes the next argument, so in "--logins team.db" the path team.db stays
        // a positional.
        if (kFlags.contains(name)) {
            if (!allowed.contains(name))
                throw UsageError{QStringLiteral("'%1' does not take the option %2").arg(o.command, a)};
        } else if (eq >= 0) {
            // The "--name=value" form: the value is split off here and the name is checked after
            // the split, so "--tasks=3" counts as the option tasks.
            value = name.mid(eq + 1);
            name.truncate(eq);
        } else {
            // The "--name value" form: the next argument becomes the value even if it starts with
            // dashes, and the loop skips over it.
            if (!allowed.contains(name))
                throw UsageError{QStringLiteral("'%1' does not take the option %2").arg(o.command, a)};
            if (i + 1 >= args.size())
                throw UsageError{QStringLiteral("the option %1 needs a value").arg(a)};
            value = args[++i];
        }
        // This check covers the "=" form, whose name is checked only here after truncation.
        if (!allowed.contains(name))
            throw UsageError{QStringLiteral("'%1' does not take the option --%2").arg(o.command, name)};
        // A repeated option is refused; a later value never replaces an earlier one.
        if (o.values.count(name))
            throw UsageError{QStringLiteral("the option --%1 is given twice").arg(name)};
        o.values[name] = value;
    }
    // The count must match exactly: too few or too many positionals both fail, with a message
    // naming what the command needs.
    if (o.positional.size() != positionals) {
        if (o.command == QLatin1String("register"))
            throw UsageError{QStringLiteral("'register' needs a name and a connection string")};
        if (o.command == QLatin1String("add-login"))
            throw UsageError{QStringLiteral("'add-login' needs a member's name and a connection string")};
        throw UsageError{QStringLiteral("'%1' needs exactly one connection string").arg(o.command)};
    }
    return o;
}

// Returns the option's value as an int, or fallback when the option is absent. Throws UsageError
// when the text is not an integer for QString::toInt or is below minimum. For example, --members 0
// with minimum 1 fails, while --days 0 with minimum 0 is accepted.
int sizeOption(const Options &o, const QString &name, int fallback, int minimum)
{
    const auto it = o.values.find(name);
    if (it == o.values.end())
        return fallback;
    bool ok = false;
    const int n = it->second.toInt(&ok);
    if (!ok || n < minimum)
        throw UsageError{QStringLiteral("--%1 needs a whole number of at least %2, not '%3'").arg(name).arg(minimum).arg(it->second)};
    return n;
}

// Parses the text and requires a known engine. The reason given by ConnectionString::parse is
// reported as it is, and a missing Provider and an unknown one each get their own message.
ConnectionString parseConnectionString(const QString &text)
{
    ConnectionString cs;
    QString why;
    if (!ConnectionString::parse(text, &cs, &why))
        throw ToolError{why};
    if (cs.engine() == Engine::None) {
        if (cs.provider().isEmpty())
            throw ToolError{QStringLiteral("The connection string names no Provider (SQLite or PostgreSQL).")};
        throw ToolError{QStringLiteral("The provider \"%1\" is not known. Use SQLite or PostgreSQL.").arg(cs.provider())};
    }
    return cs;
}

// Never shows a password on the terminal.
QString displayName(const ConnectionString &cs)
{
    // For a database file, only its path is shown.
    if (cs.engine() == Engine::SQLite)
        return cs.value(QStringLiteral("Data Source"));
    // Works on a copy, so the caller's string keeps its password and only the printed form loses
    // it.
    ConnectionString shown = cs;
    shown.remove(QStringLiteral("Password"));
    return shown.toString();
}

// The connection string and login a command uses: --user replaces the
// string's own account, --password alone completes it.
struct Target
{
    // The parsed connection string; User ID and Password are removed from it when --user is given.
    ConnectionString cs;
    // Passed to Connection::open separately from the string; empty when the string names its own
    // account or no account.
    QString user;
    QString password;
};

// Applies --user and --password to the parsed string. With --user, the string's own User ID and
// Password are dropped so the two accounts cannot mix. With --password alone, the password goes
// into the string when the string names a User ID; otherwise it is passed on with an empty user.
Target targetOf(const Options &o, const QString &text)
{
    Target t{parseConnectionString(text), {}, {}};
    const auto user = o.values.find(QStringLiteral("user"));
    const auto password = o.values.find(QStringLiteral("password"));
    if (user != o.values.end()) {
        t.cs.remove(QStringLiteral("User ID"));
        t.cs.remove(QStringLiteral("Password"));
        t.user = user->second;
        if (password != o.values.end())
            t.password = password->second;
    } else if (password != o.values.end()) {
        if (t.cs.contains(QStringLiteral("User ID")))
            t.cs.setValue(QStringLiteral("Password"), password->second);
        else
            t.password = password->second;
    }
    return t;
}

void open(Connection &connection, const Target &t)
{
    // The string must be set before open, which takes only the user and the password.
    connection.setConnectionString(t.cs.toString());
    connection.open(t.user, t.password);
}

// The tables of the database, the engine's own left out.
QStringList tableNames(Connection &connection)
{
    // SQLite's internal tables (names starting with sqlite_) are left out. On PostgreSQL only
    // tables in current_schema() are listed. Both queries sort by name, so refuseTables names the
    // alphabetically first table.
    Command cmd(connection);
    const QString sql = connection.engine() == Engine::SQLite
        ? QStringLiteral("select name from sqlite_master where type = 'table' and name not like 'sqlite_%' order by name")
        : QStringLiteral("select table_name from information_schema.tables where table_schema = current_schema() "
                         "order by table_name");
    ResultSet rs = cmd.open(sql);
    QStringList names;
    while (rs.next())
        names << rs.value(0).toString();
    return names;
}

bool containsTable(const QStringList &tables, const QString &name)
{
    // The name is compared without regard to case, so "VERSION" matches whatever case the engine
    // reports.
    return tables.contains(name, Qt::CaseInsensitive);
}

QString sqlitePath(const ConnectionString &cs)
{
    // Throws when Data Source is missing or only whitespace; otherwise the path is returned
    // untrimmed.
    const QString path = cs.value(QStringLiteral("Data Source"));
    if (path.trimmed().isEmpty())
        throw ToolError{QStringLiteral("The connection string names no database file (Data Source).")};
    return path;
}

bool sqliteFileIsBlank(const QString &path)
{
    // A missing file, or an existing file of zero bytes, counts as blank, so createEmpty may make
    // the file itself; a directory with that name is not blank.
    const QFileInfo info(path);
    return !info.exists() || (info.isFile() && info.size() == 0);
}

void createSqliteFile(const QString &path)
{
    // Turns a DbError into a ToolError with the same text.
    try {
        Connection::createSQLiteFile(path);
    } catch (const DbError &e) {
        throw ToolError{e.text()};
    }
}

void refuseTables(const QStringList &tables, const QString &where)
{
    // VERSION is checked first, so a database this tool already made gets "already exists" instead
    // of a message naming its first table.
    if (containsTable(tables, QStringLiteral("VERSION")))
        throw ToolError{QStringLiteral("%1 already exists: it holds a VERSION table.").arg(where)};
    if (!tables.isEmpty())
        throw ToolError{QStringLiteral("%1 is not empty: it holds the table %2.").arg(where, tables.first())};
}

// Leaves `connection` open on a new database with the tables and the version row.
void createEmpty(Connection &connection, const Target &t)
{
    // SQLite has three cases: an existing file with content, a zero-byte file, or no file at all.
    if (t.cs.engine() == Engine::SQLite) {
        const QString path = sqlitePath(t.cs);
        // Recorded before the file is made, so the cleanup below removes only a file that this
        // call created; a zero-byte file that was already there is left in place.
        const bool existed = QFileInfo::exists(path);
        // A file with content is opened as it stands and must hold no tables. Nothing is removed
        // on failure here, because this call did not make the file.
        if (!sqliteFileIsBlank(path)) {
            // A database file without tables counts as empty, as on a server.
            open(connection, t);
            if (!tableNames(connection).isEmpty())
                throw ToolError{QStringLiteral("The database file \"%1\" already exists.").arg(path)};
            Schema::create(connection);
            return;
        }
        // A blank or missing file is made first, then opened and given the tables.
        createSqliteFile(path);
        try {
            open(connection, t);
            Schema::create(connection);
        } catch (...) {
            // A half-made file would block the next attempt.
            connection.close();
            if (!existed)
                QFile::remove(path);
            throw;
        }
        return;
    }
    // On a server the database must already exist; only its tables are checked.
    open(connection, t);
    refuseTables(tableNames(connection), QStringLiteral("The database \"%1\"").arg(t.cs.value(QStringLiteral("Database"))));
    Schema::create(connection);
}

void printCounts(Connection &connection)
{
    Command cmd(connection);
    // Counted in this order; "Types" is upper-cased only for display, and the query uses the name
    // as written.
    const char *const tables[] = {"PERSONS", "Types", "PROJECTS", "MANAGERS", "GROUPS",
                                  "PARTS",   "TASKS", "HOURS",    "ATTACHMENTS"};
    for (const char *t : tables) {
        const QString name = QString::fromLatin1(t);
        const qint64 n = cmd.selectValue(QStringLiteral("select count(*) from ") + name).toLongLong();
        // A negative width left-aligns the name in 12 columns; the count is right-aligned in 9.
        out(QStringLiteral("  %1 %2").arg(name.toUpper(), -12).arg(n, 9));
    }
}

// Who to log in as: the members and the projects each one manages.
void printMembers(Connection &connection, bool withLogins)
{
    // The left joins keep members who manage no project (their project comes back null). Rows come
    // in member id order, with projects in alphabetical order for each member.
    ResultSet rs = Command(connection).open(QStringLiteral("select PRN_NAME, PRJ_NAME from PERSONS "
                                                           "left join MANAGERS on PM_PERSONID = PRN_ID "
                                                           "left join PROJECTS on PRJ_ID = PM_PROJECTID "
                                                           "order by PRN_ID, PRJ_NAME"));
    QStringList order;
    QHash<QString, QStringList> manages;
    while (rs.next()) {
        const QString name = rs.value(0).toString().trimmed();
        // A member who manages several projects appears on several rows but only once in order, at
        // the first row.
        if (!order.contains(name))
            order << name;
        const QString project = rs.value(1).toString().trimmed();
        if (!project.isEmpty())
            manages[name] << project;
    }
    // The heading depends on whether logins were made and, without logins, on the engine.
    if (withLogins)
        out(QStringLiteral("Log in with one of these member names; each one's server login has the name in lower case "
                           "as its password:"));
    else if (connection.engine() == Engine::SQLite)
        out(QStringLiteral("Log in with one of these member names (no password needed for a database file):"));
    else
        out(QStringLiteral("Log in with one of these member names:"));
    for (const QString &name : std::as_const(order)) {
        const QString role = manages.value(name).isEmpty() ? QStringLiteral("team member, manages no project")
                                                           : QStringLiteral("manages ") + manages.value(name).join(QStringLiteral(", "));
        // With logins, each line shows the name, the lower-case password and the role; the first
        // two are padded to 8 columns.
        out(withLogins ? QStringLiteral("  %1 password %2 %3").arg(name, -8).arg(name.toLower(), -8).arg(role)
                       : QStringLiteral("  %1 %2").arg(name, -8).arg(role));
    }
}

// Refuses before anything is done: logins are a server's.
void requireServer(const Target &t, const QString &what)
{
    // Called before any connection is opened, so a database file is never touched when a server is
    // required.
    if (t.cs.engine() != Engine::PostgreSQL)
        throw ToolError{QStringLiteral("%1 is for a PostgreSQL database: a database file has no logins; it trusts "
                                       "everyone who may open it.")
                            .arg(what)};
}

// The members of the demo team get logins whose password is their name in lower case.
void addDemoLogins(Connection &connection)
{
    // The database is secured before any login is made; all member names are read before the first
    // login is created.
    ServerRights::secure(connection);
    ResultSet rs = Command(connection).open(QStringLiteral("select PRN_NAME from PERSONS order by PRN_ID"));
    QStringList names;
    while (rs.next())
        names << rs.value(0).toString();
    for (const QString &name : std::as_const(names))
        ServerRights::addLogin(connection, name, name.toLower());
}

int runCreate(const Options &o)
{
    const Target t = targetOf(o, o.positional[0]);
    Connection connection;
    createEmpty(connection, t);
    out(QStringLiteral("Created an empty Velmora database: %1").arg(displayName(t.cs)));
    return 0;
}

int runDemo(const Options &o)
{
    const Target t = targetOf(o, o.positional[0]);
    // A flag is stored with an empty value, so only the presence of "logins" matters.
    const bool logins = o.values.count(QStringLiteral("logins")) > 0;
    if (logins)
        requireServer(t, QStringLiteral("--logins"));
    Connection connection;
    // Only a missing SQLite file is created here; a zero-byte file goes through open and the table
    // checks below.
    if (t.cs.engine() == Engine::SQLite && !QFileInfo::exists(sqlitePath(t.cs))) {
        createEmpty(connection, t);
    } else {
        open(connection, t);
        const QStringList tables = tableNames(connection);
        const QString where = QStringLiteral("The database \"%1\"").arg(displayName(t.cs));
        // Without VERSION the database must hold no tables at all and then gets the schema; with
        // VERSION, its marker must equal Schema::kVersionMarker.
        if (!containsTable(tables, QStringLiteral("VERSION"))) {
            refuseTables(tables, where);
            Schema::create(connection);
        } else {
            const QString marker = Command(connection).selectValue(QStringLiteral("select VERSION from VERSION")).toString();
            if (marker != QLatin1String(Schema::kVersionMarker))
                throw ToolError{QStringLiteral("%1 is not a %2 database (its version is \"%3\").")
                                    .arg(where, QLatin1String(Schema::kVersionMarker), marker)};
        }
    }
    // Also runs after a fresh schema, where the count is zero.
    if (Command(connection).selectValue(QStringLiteral("select count(*) from PROJECTS")).toLongLong() > 0)
        throw ToolError{QStringLiteral("The database already holds projects; the demo team goes into a database without any.")};
    // The data goes in before the logins, because addDemoLogins reads the members from PERSONS.
    DemoData::fill(connection);
    if (logins)
        addDemoLogins(connection);
    out(QStringLiteral("Filled the demo team into %1:").arg(displayName(t.cs)));
    printCounts(connection);
    printMembers(connection, logins);
    if (logins)
        out(QStringLiteral("The database is secured: each member may change only what Velmora lets them change."));
    return 0;
}

int runSecure(const Options &o)
{
    const Target t = targetOf(o, o.positional[0]);
    // Refused before connecting; securing changes rights only, not data.
    requireServer(t, QStringLiteral("Securing"));
    Connection connection;
    open(connection, t);
    ServerRights::secure(connection);
    // The group role's name is read back from the server, not built here.
    const QString group = ServerRights::membersGroup(connection);
    out(QStringLiteral("Secured %1 for members' own logins.").arg(displayName(t.cs)));
    out(QStringLiteral("Their group on the server is \"%1\"; only its logins, the owner and superusers may connect.")
            .arg(group));
    out(QStringLiteral("Make each member's login with: velmora-db add-login NAME \"<this connection string>\" "
                       "--password-stdin"));
    out(QStringLiteral("Members connect with a string that names no User ID or Password."));
    return 0;
}

// One line of standard input; on a terminal asked for twice without echo.
QString readPassword(const QString &member)
{
    // Whether standard input is a terminal decides both the prompts and the second read.
    const bool terminal = ::isatty(STDIN_FILENO);
    const auto readLine = [&](const QString &prompt) {
        // Holds the terminal settings to restore; it is filled only on a terminal.
        termios saved{};
        if (terminal) {
            std::fputs(prompt.toLocal8Bit().constData(), stderr);
            std::fflush(stderr);
            ::tcgetattr(STDIN_FILENO, &saved);
            termios quiet = saved;
            // Only echo is turned off, so the line still ends when Enter is pressed.
            quiet.c_lflag &= ~tcflag_t(ECHO);
            ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
        }
        std::string line;
        // getline fails at end of input; a last line without a newline still has content and is
        // accepted.
        const bool got = bool(std::getline(std::cin, line));
        if (terminal) {
            ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
            std::fputc('\n', stderr);
        }
        // Refused only when input ended with nothing read; an empty line followed by more input
        // gives an empty password.
        if (!got && line.empty())
            throw ToolError{QStringLiteral("No password was given on standard input.")};
        // Drops the carriage return of input that ends its lines with CRLF.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        return QString::fromLocal8Bit(line.c_str());
    };
    const QString password = readLine(QStringLiteral("Password for %1: ").arg(member));
    // The second read happens only on a terminal; piped input is read as one line, so "echo secret
    // | velmora-db add-login ..." sets the password "secret".
    if (terminal && readLine(QStringLiteral("The same password again: ")) != password)
        throw ToolError{QStringLiteral("The two passwords differ; nothing was changed.")};
    return password;
}

int runAddLogin(const Options &o)
{
    // The password can be given no other way, so the flag is required.
    if (!o.values.count(QStringLiteral("password-stdin")))
        throw UsageError{QStringLiteral("'add-login' reads the member's password from standard input: give --password-stdin")};
    // The member name is trimmed and must not be blank; the server-side name is taken from
    // login.role.
    const QString member = o.positional[0].trimmed();
    if (member.isEmpty())
        throw UsageError{QStringLiteral("'add-login' needs a member's name")};
    const Target t = targetOf(o, o.positional[1]);
    requireServer(t, QStringLiteral("A member's login"));
    Connection connection;
    open(connection, t);
    // Asked only of a database that can take the login.
    const QString why = ServerRights::whyNoLogins(connection);
    if (!why.isEmpty())
        throw ToolError{why};
    ServerRights::loginOf(connection, member);
    // The password is read only after the engine check and the server's answer about logins.
    // login.existed tells whether an existing login had its password replaced.
    const ServerRights::Login login = ServerRights::addLogin(connection, member, readPassword(member));
    const QString database = t.cs.value(QStringLiteral("Database"));
    if (login.existed)
        out(QStringLiteral("The server login \"%1\" existed already: its password was set anew, and it logs in to "
                           "\"%2\" as the member %1 now.")
                .arg(login.role, database));
    else
        out(QStringLiteral("Made the server login \"%1\": the member %1 logs in to \"%2\" with that name and password.")
                .arg(login.role, database));
    return 0;
}

int runGenerate(const Options &o)
{
    // All sizes are read before the connection string is parsed, so a bad number fails before
    // anything is touched; members must be at least 1, and every other size at least 0.
    DemoData::Size size;
    size.projects = sizeOption(o, QStringLiteral("projects"), size.projects, 0);
    size.groupsPerProject = sizeOption(o, QStringLiteral("groups"), size.groupsPerProject, 0);
    size.partsPerGroup = sizeOption(o, QStringLiteral("parts"), size.partsPerGroup, 0);
    size.tasksPerPart = sizeOption(o, QStringLiteral("tasks"), size.tasksPerPart, 0);
    size.members = sizeOption(o, QStringLiteral("members"), size.members, 1);
    size.daysOfBookings = sizeOption(o, QStringLiteral("days"), size.daysOfBookings, 0);
    const Target t = targetOf(o, o.positional[0]);
    Connection connection;
    out(QStringLiteral("Creating the tables"));
    // createEmpty refuses a database that already holds tables, so generate always starts from a
    // fresh schema.
    createEmpty(connection, t);
    // Each progress step from generate is printed at once on standard output.
    DemoData::generate(connection, size, [](const QString &step) { out(step); });
    out(QStringLiteral("Generated %1:").arg(displayName(t.cs)));
    printCounts(connection);
    return 0;
}

int runRegister(const Options &o)
{
    // The name is trimmed, must not be blank and may not contain '='.
    const QString name = o.positional[0].trimmed();
    if (name.isEmpty())
        throw UsageError{QStringLiteral("the connection needs a name")};
    if (name.contains(QLatin1Char('=')))
        throw UsageError{QStringLiteral("a connection name cannot contain '='")};
    const QString text = o.positional[1].trimmed();
    // Parsed only to reject a bad string; the trimmed text itself is what gets stored.
    parseConnectionString(text);

    QStringList list;
    ReadConnections(&list);
    QStringList kept;
    bool replaced = false;
    // Every entry whose name matches without regard to case is dropped, so duplicates collapse
    // into one; the new entry is appended after the kept ones.
    for (const QString &entry : std::as_const(list)) {
        if (SplitConnectionEntry(entry).name.compare(name, Qt::CaseInsensitive) == 0)
            replaced = true;
        else
            kept << entry;
    }
    kept << JoinConnectionEntry(name, text);
    QStringList notKept;
    // WriteConnections may report messages in notKept even when it succeeds; they go to standard
    // error after the success lines.
    if (!WriteConnections(&kept, &notKept))
        throw ToolError{QStringLiteral("The settings could not be written to \"%1\".").arg(SettingsFilePath())};
    out(QStringLiteral("%1 the connection \"%2\" in %3").arg(replaced ? QStringLiteral("Replaced") : QStringLiteral("Registered"), name,
                                                           SettingsFilePath()));
    // Passwords never go to the file: the keyring keeps them, or nobody does.
    QStringList stored;
    // Reads back what was stored, to see whether the saved string refers to a keyring key instead
    // of a password; the message appears only when the given text held a password.
    ReadConnections(&stored);
    for (const QString &entry : std::as_const(stored)) {
        const ConnectionEntry e = SplitConnectionEntry(entry);
        if (e.name == name && ConnectionSecrets::holdsPassword(text) && !ConnectionSecrets::referencedKey(e.connectionString).isEmpty())
            out(QStringLiteral("The password is kept in your desktop's keyring."));
    }
    for (const QString &message : std::as_const(notKept))
        printLine(stderr, message);
    // A first connection is the one the login dialog offers first.
    if (ReadLatestConnection().isEmpty())
        WriteLatestConnection(name);
    return 0;
}

} // namespace

// Exits with 0 on success or help, and with 1 after a UsageError, ToolError or DbError has been
// printed; any other exception is not caught here.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QtKeyring keyring;
    // The keyring is installed before any command runs, so register can hand a password to it.
    Keyring::setInstance(&keyring);
    QStringList args = QCoreApplication::arguments().mid(1);
    // Checked anywhere among the arguments before parsing, so "velmora-db bogus --help" still
    // prints the usage.
    if (args.contains(QStringLiteral("--help")) || args.contains(QStringLiteral("-h"))) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    try {
        const Options o = parseArguments(args);
        if (o.command == QLatin1String("create"))
            return runCreate(o);
        if (o.command == QLatin1String("demo"))
            return runDemo(o);
        if (o.command == QLatin1String("generate"))
            return runGenerate(o);
        if (o.command == QLatin1String("secure"))
            return runSecure(o);
        if (o.command == QLatin1String("add-login"))
            return runAddLogin(o);
        // parseArguments accepts only six commands, so the only one left here is register.
        return runRegister(o);
    } catch (const UsageError &e) {
        printLine(stderr, QStringLiteral("velmora-db: %1").arg(e.text));
        printLine(stderr, QStringLiteral("Try 'velmora-db --help'."));
    } catch (const ToolError &e) {
        printLine(stderr, e.text);
    } catch (const DbError &e) {
        printLine(stderr, e.text());
    }
    return 1;
}
