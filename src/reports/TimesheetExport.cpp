/*
 * Writes the entries of one query as a CSV file or an .xlsx workbook. forEachRow runs the query
 * twice: once to count its rows for the progress fraction, and once to read them into one reused
 * Row that it hands to the writer's callback. Either the writer or the progress callback can stop
 * the loop. Each writer builds its output under another name (a QSaveFile, or a ".part" workbook)
 * and puts it in place of the target only once every row is in, so a database error or a stop
 * leaves nothing behind.
 */
#include "reports/TimesheetExport.h"

#include "db/Command.h"
#include "db/DbError.h"
#include "reports/ReportFormat.h"

#include <QFile>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTemporaryDir>

#include <xlsxwriter.h>

struct TimesheetExport::Row
{
    QString member;
    QDate day;
    double hours = 0;
    QString project, group, part, task, note;
};

TimesheetExport::TimesheetExport(Connection *connection, QString sql, const QDate &from, const QDate &to, QString title)
    : m_connection(connection), m_sql(std::move(sql)), m_from(from), m_to(to), m_title(std::move(title))
{
}

QStringList TimesheetExport::headers()
{
    return {QStringLiteral("Member"), QStringLiteral("Day"),  QStringLiteral("Hours"), QStringLiteral("Project"),
            QStringLiteral("Group"),  QStringLiteral("Part"), QStringLiteral("Task"),  QStringLiteral("Note")};
}

bool TimesheetExport::forEachRow(const std::function<bool(const Row &)> &take, const Progress &progress) const
{
    Command cmd(*m_connection);
    const int from = m_sql.indexOf(QLatin1String("from"));
    const int order = m_sql.lastIndexOf(QLatin1String("order by"));
    // The count query is the entry query cut from its first "from" to its last "order by", so it
    // counts the same rows. qMax keeps the divisor at 1 for an empty period. Both queries bind the
    // first day and the day after the last.
    const double total = qMax(1, cmd.selectValue(QStringLiteral("select count(*) ") + m_sql.mid(from, order - from),
                                                 {m_from, m_to.addDays(1)}).toInt());
    ResultSet rs = cmd.open(m_sql, {m_from, m_to.addDays(1)});
    Row row;
    int done = 0;
    while (rs.next()) {
        row.member = rs.value(0).toString().trimmed();
        row.day = ReportFormat::dayOf(rs.value(1));
        row.hours = rs.value(2).toDouble();
        row.project = rs.value(3).toString();
        row.group = rs.value(4).toString();
        row.part = rs.value(5).toString();
        row.task = rs.value(6).toString();
        row.note = rs.value(7).toString();
        if (!take(row))
            return false;
        // Progress is asked only every 256 rows: with 1000 counted rows it is told 0.256, 0.512
        // and 0.768.
        if (progress && (++done % 256) == 0 && !progress(done / total))
            return false;
    }
    return true;
}

bool TimesheetExport::write(const QString &path, QString *error, const Progress &progress) const
{
    // Only the .csv suffix, in any letter case, picks CSV; every other name gets a workbook.
    if (path.endsWith(QLatin1String(".csv"), Qt::CaseInsensitive))
        return writeCsv(path, error, progress);
    return writeXlsx(path, error, progress);
}

TimesheetExport::CsvStyle TimesheetExport::CsvStyle::of(const QLocale &locale)
{
    CsvStyle style;
    // In a locale whose decimal point is a comma, hours such as 12.75 are written 12,75, so the
    // field separator must become a semicolon.
    if (locale.decimalPoint() == QLatin1String(",")) {
        style.separator = ';';
        style.decimalPoint = ',';
    }
    return style;
}

namespace {

// Text a spreadsheet would run as a formula: "=1+1", "+A1", "@SUM(A1)", and a
// minus followed by anything but a plain number ("-1+1", "-cmd|' /C calc'!A0").
bool readsAsFormula(const QString &text)
{
    if (text.isEmpty())
        return false;
    if (QStringLiteral("=+@\t\r").contains(text.front()))
        return true;
    static const QRegularExpression number(QStringLiteral("^-[0-9]+([.,][0-9]+)?$"));
    // "-12" and "-1.5" match the pattern and stay as they are, so a negative number still reads as
    // a number; "-1+1" fails it and counts as a formula.
    return text.front() == QLatin1Char('-') && !number.match(text).hasMatch();
}

// Quoted where it holds either separator, so it reads the same in every style.
QByteArray csvField(QString text)
{
    // The apostrophe makes a spreadsheet show the text as written. It is added before quoting, so
    // it lands inside any quotes.
    if (readsAsFormula(text))
        text.prepend(QLatin1Char('\''));
    if (text.contains(QLatin1Char(',')) || text.contains(QLatin1Char('"')) || text.contains(QLatin1Char('\n'))
        || text.contains(QLatin1Char('\r')) || text.contains(QLatin1Char(';'))) {
        // Embedded quotes are doubled, so that say "big" becomes "say ""big""" once wrapped.
        text.replace(QLatin1String("\""), QLatin1String("\"\""));
        text = QLatin1Char('"') + text + QLatin1Char('"');
    }
    return text.toUtf8();
}

} // namespace

bool TimesheetExport::writeCsv(const QString &path, QString *error, const Progress &progress, const CsvStyle &style) const
{
    // QSaveFile writes to a temporary file. The target appears only at commit(), and
    // cancelWriting() discards everything written so far.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    const char sep = style.separator;
    QByteArray out("\xEF\xBB\xBF"); // marks UTF-8 for spreadsheet programs
    QByteArrayList cells;
    for (const QString &h : headers())
        cells << csvField(h);
    out += cells.join(sep) + "\r\n";
    bool finished = false;
    try {
        finished = forEachRow([&](const Row &r) {
            // Up to 15 significant digits, so 12.75 stays 12.75 and 8 prints as 8. In the comma
            // style it becomes 12,75, which needs no quotes because the separator is then a
            // semicolon.
            QByteArray hours = QByteArray::number(r.hours, 'g', 15);
            hours.replace('.', style.decimalPoint);
            // An invalid day becomes an empty field. Days and hours skip csvField because they
            // hold only digits, dashes and one decimal mark.
            cells = {csvField(r.member), r.day.toString(Qt::ISODate).toLatin1(), hours, csvField(r.project),
                     csvField(r.group), csvField(r.part), csvField(r.task), csvField(r.note)};
            out += cells.join(sep) + "\r\n";
            // Output is flushed in blocks of just over 64 KiB, so memory stays bounded however
            // many rows there are.
            if (out.size() > (1 << 16)) {
                file.write(out);
                out.clear();
            }
            return true;
        }, progress);
    } catch (const DbError &e) {
        // A database error thrown mid-query discards what was written and reports the error's
        // text.
        file.cancelWriting();
        if (error)
            *error = e.text();
        return false;
    }
    if (!finished) {
        file.cancelWriting();
        if (error)
            *error = QStringLiteral("Stopped before the last row.");
        return false;
    }
    file.write(out);
    if (!file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

bool TimesheetExport::writeXlsx(const QString &path, QString *error, const Progress &progress) const
{
    // Rows go to disk as they come (constant memory), into a temporary file
    // that replaces the target only when complete.
    QTemporaryDir scratch;
    const QString partial = path + QStringLiteral(".part");
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    // This byte array and the scratch directory stay in scope until after workbook_close, since
    // the options hold a pointer into the array.
    const QByteArray tmpdir = scratch.path().toLocal8Bit();
    options.tmpdir = const_cast<char *>(tmpdir.constData());
    const QByteArray file = partial.toLocal8Bit();
    lxw_workbook *book = workbook_new_opt(file.constData(), &options);
    if (!book) {
        if (error)
            *error = QStringLiteral("The workbook could not be created.");
        return false;
    }
    lxw_worksheet *sheet = workbook_add_worksheet(book, "Timesheet");
    lxw_format *bold = workbook_add_format(book);
    format_set_bold(bold);
    lxw_format *dayFormat = workbook_add_format(book);
    format_set_num_format(dayFormat, "yyyy-mm-dd");
    worksheet_set_column(sheet, 0, 0, 16, nullptr);
    worksheet_set_column(sheet, 1, 1, 11, dayFormat);
    worksheet_set_column(sheet, 2, 2, 7, nullptr);
    worksheet_set_column(sheet, 3, 5, 20, nullptr);
    worksheet_set_column(sheet, 6, 6, 36, nullptr);
    worksheet_set_column(sheet, 7, 7, 50, nullptr);
    // Row 0, the header, stays in view while scrolling.
    worksheet_freeze_panes(sheet, 1, 0);

    const QStringList head = headers();
    for (int c = 0; c < head.size(); ++c)
        worksheet_write_string(sheet, 0, lxw_col_t(c), head[c].toUtf8().constData(), bold);
    lxw_row_t row = 0;
    const auto text = [&](lxw_col_t col, const QString &value) {
        if (!value.isEmpty())
            worksheet_write_string(sheet, row, col, value.toUtf8().constData(), nullptr);
    };
    bool finished = false;
    QString failure;
    try {
        finished = forEachRow([&](const Row &r) {
            // row counts data rows; the header is row 0, so the first entry goes to row 1.
            ++row;
            text(0, r.member);
            if (r.day.isValid()) {
                lxw_datetime dt{r.day.year(), r.day.month(), r.day.day(), 0, 0, 0};
                worksheet_write_datetime(sheet, row, 1, &dt, dayFormat);
            }
            worksheet_write_number(sheet, row, 2, r.hours, nullptr);
            text(3, r.project);
            text(4, r.group);
            text(5, r.part);
            text(6, r.task);
            text(7, r.note);
            return true;
        }, progress);
    } catch (const DbError &e) {
        failure = e.text();
    }
    // The filter spans the header and every written row. It is left off when no row was written.
    if (row > 0)
        worksheet_autofilter(sheet, 0, 0, row, lxw_col_t(head.size() - 1));
    // The workbook is closed even after a stop or a database error, which writes it out and
    // releases it; only then can the .part file be removed.
    const lxw_error closed = workbook_close(book);
    if (!finished || closed != LXW_NO_ERROR) {
        QFile::remove(partial);
        if (error)
            *error = !failure.isEmpty() ? failure
                     : closed != LXW_NO_ERROR ? QString::fromUtf8(lxw_strerror(closed))
                                              : QStringLiteral("Stopped before the last row.");
        return false;
    }
    // The old target is removed first because QFile::rename does not overwrite an existing file.
    QFile::remove(path);
    if (!QFile::rename(partial, path)) {
        QFile::remove(partial);
        if (error)
            *error = QStringLiteral("The workbook could not be written to %1.").arg(path);
        return false;
    }
    return true;
}
