#pragma once

#include <QDate>
#include <QLocale>
#include <QString>

#include <functional>

class Connection;

// Timesheet entries written for a spreadsheet: one row per entry with member,
// day, hours, project, group, part, task and note. Hours are numbers and days
// are dates, so the rows can be summed and pivoted.
class TimesheetExport
{
public:
    // Fraction done (0 to 1); false stops and removes the unfinished file.
    using Progress = std::function<bool(double done)>;

    // `sql` selects the eight columns in order, with :DateFrom and :DateTo.
    TimesheetExport(Connection *connection, QString sql, const QDate &from, const QDate &to, QString title);

    static QStringList headers();

    // How a spreadsheet of a locale reads CSV: where the decimal separator is a
    // comma, fields are separated by semicolons (as Excel and LibreOffice expect).
    struct CsvStyle
    {
        char separator = ',';
        char decimalPoint = '.';
        static CsvStyle of(const QLocale &locale);
    };

    // An .xlsx workbook, or CSV when the name ends in .csv. False with a
    // reason when it could not be written or was stopped; no partial file stays.
    bool write(const QString &path, QString *error, const Progress &progress = {}) const;
    bool writeXlsx(const QString &path, QString *error, const Progress &progress = {}) const;
    // Days as ISO 8601, which spreadsheets read as dates in every locale.
    bool writeCsv(const QString &path, QString *error, const Progress &progress = {},
                  const CsvStyle &style = CsvStyle::of(QLocale())) const;

    const QString &title() const { return m_title; }

private:
    struct Row;
    // Calls `take` for each row in order; false from either callback stops.
    bool forEachRow(const std::function<bool(const Row &)> &take, const Progress &progress) const;

    Connection *m_connection;
    QString m_sql;
    QDate m_from, m_to;
    QString m_title;
};
