#pragma once

#include "reports/TimesheetExport.h"
#include "reports/engine/BandReport.h"

#include <QDate>

#include <memory>

class Connection;
class Dataset;

// What the two timesheet reports share: a master query of members or days,
// the entries of each, and a running total per master row. The twins differ in
// their queries and in what their first column and group header show.
class TrepTimesheet : public BandReport
{
public:
    struct Shape
    {
        QString titleFormat;      // "%1" the first day, "%2" the last
        QString masterName;       // the master dataset's name
        QString masterSql;
        QString detailSql;
        QString linkParameter;    // of the entries query, from the master column of that name
        bool detailTakesPeriod;
        QString firstCaptionName; // the group header's first caption
        QString firstCaption;
        QString exportOrder;      // order by of the spreadsheet rows
        ReportCell::Fit firstCellFit; // a day is never cut, a name may be
    };

    TrepTimesheet(Connection *connection, Shape shape);
    ~TrepTimesheet() override;

    // Sets the title and opens the queries for the period; true when anybody
    // booked hours in it. Throws DbError.
    bool PrepareData(const QDate &from, const QDate &to);

    // Every entry of the period, one row each, for a spreadsheet.
    TimesheetExport spreadsheet() const;

    Dataset *master() const { return m_master.get(); }
    Dataset *dsetTimesheet() const { return m_detail.get(); }

    // Running total of the current master row.
    double FTotalHours = 0;

    ReportBand GroupHeaderBand1;
    ReportBand QRSubDetail1;
    ReportBand GroupFooterBand1;

    // Print events. The total adds the stored hours, not the printed text.
    void HoursPrint(const QString &printed);
    QString laTotalHoursPrint();
    void GroupHeaderBand1AfterPrint() { FTotalHours = 0; }

protected:
    void walk(BandLayout &out, const Progress &progress) override;
    // What the group header and the total name: a member, or a day.
    virtual QString masterLabel() const = 0;
    // The first cell of an entry: a day, or a member.
    virtual QString firstCell() const = 0;

private:
    void makeBands();
    void linkDetail();

    Shape m_shape;
    Connection *m_connection;
    std::unique_ptr<Dataset> m_master;
    std::unique_ptr<Dataset> m_detail;
    QDate m_from, m_to;
};

// Every member who booked hours in a period, each with their entries and total.
class TrepTsByPeople : public TrepTimesheet
{
public:
    explicit TrepTsByPeople(Connection *connection);
    Dataset *dsetPeopleWorked() const { return master(); }

protected:
    QString masterLabel() const override;
    QString firstCell() const override;
};

// Every day of a period on which hours were booked, with its entries and total.
class TrepTsByDates : public TrepTimesheet
{
public:
    explicit TrepTsByDates(Connection *connection);
    Dataset *dsetDatesWorked() const { return master(); }

protected:
    QString masterLabel() const override;
    QString firstCell() const override;
};
