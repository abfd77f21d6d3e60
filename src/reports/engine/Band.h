#pragma once

#include <QDateTime>
#include <QFont>
#include <QPageLayout>
#include <QPageSize>
#include <QSizeF>
#include <QString>
#include <QVector>

#include <functional>

// What every page of a report shares while it is laid out.
struct PrintContext
{
    int page = 1;
    QString title;
    QDateTime printedAt;
};

// One text on a band. Positions are millimetres from the band's top left.
struct ReportCell
{
    enum class Fit {
        Line, // one line, as wide as its text
        Cut,  // one line of `width`; what does not fit is cut, with an ellipsis
        // One line of `width` that is never cut (numbers, dates): a text that does
        // not fit is set in smaller type, on the same baseline.
        Shrink,
        Wrap, // word-wrapped over as many lines as it needs; the band grows
    };

    QString name;
    double left = 0;
    double top = 0;
    double width = 0; // Cut, Shrink: the cell's width; Wrap: 0 reaches the band's right edge
    // AlignRight ends at the band's right edge, AlignHCenter centres across the band.
    Qt::Alignment align = Qt::AlignLeft;
    QFont font;
    Fit fit = Fit::Line;
    std::function<QString(const PrintContext &)> text;
    // Print event: receives the text as it is printed (after any cut).
    std::function<void(const QString &printed)> onPrint;
};

// A horizontal strip of a page. A band is never split across pages.
struct ReportBand
{
    QString name;
    double height = 0; // millimetres; wrapped cells may make it taller
    bool ruleTop = false;
    bool ruleBottom = false;
    // Starts a page together with the band after it (a group header with its first line).
    bool keepWithNext = false;
    QVector<ReportCell> cells;
    std::function<bool()> beforePrint; // false: the band is not printed
    std::function<void()> afterPrint;

    ReportCell &add(ReportCell cell)
    {
        cells.push_back(std::move(cell));
        return cells.back();
    }
};

struct PageSetup
{
    QPageSize::PageSizeId size = QPageSize::Letter;
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    double margin = 10; // millimetres, all four sides

    QSizeF paper() const
    {
        const QSizeF s = QPageSize(size).size(QPageSize::Millimeter);
        return orientation == QPageLayout::Portrait ? s : s.transposed();
    }
    double bandWidth() const { return paper().width() - 2 * margin; }
    double bandArea() const { return paper().height() - 2 * margin; }
};

namespace ReportFonts {
// Arial, or the metric twin the system has in its place.
QFont arial(double points, bool bold = false, bool italic = false);
} // namespace ReportFonts
