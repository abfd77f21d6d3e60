/*
 * Lays a report out by walking its data levels into a BandLayout, which yields the ReportDocument.
 * The subclass's walk drives the rows, usually through walkLevel; a false answer from the caller's
 * progress becomes a cancel that stops the walk and makes finish give nullptr.
 */
#include "reports/engine/BandReport.h"

#include "db/Dataset.h"

#include <QLocale>

std::unique_ptr<ReportDocument> BandReport::layout(const Progress &progress)
{
    // Last fraction the walk reported; the layout's own periodic check asks progress again with
    // it, so a cancel between rows is still heard.
    double done = 0;
    BandLayout out(m_setup, m_title, &PageHeaderBand1, TitleBand1.cells.isEmpty() ? nullptr : &TitleBand1,
                   m_columnHeader, [&] { return !progress || progress(done); });
    // Once cancelled, progress is not asked again and every later walk step gets false.
    walk(out, [&](double fraction) {
        done = fraction;
        if (progress && !out.cancelled() && !progress(fraction))
            out.cancel();
        return !out.cancelled();
    });
    return out.finish();
}

void BandReport::walkLevel(BandLayout &out, DataLevel &level, const Progress &progress)
{
    Dataset &data = *level.data;
    const int rows = data.recordCount();
    int row = 0;
    for (data.first(); !data.eof() && !out.cancelled(); data.next(), ++row) {
        // Reported before each row: with 4 rows, 0, 0.25, 0.5 and 0.75; a count of zero gives 1
        // instead of dividing by zero.
        if (progress && !progress(rows ? double(row) / rows : 1.0))
            break;
        if (level.header)
            out.print(*level.header);
        if (level.detail)
            out.print(*level.detail);
        for (DataLevel &child : level.children) {
            if (child.link)
                child.link();
            // Children get no progress, so only the top level reports fractions.
            walkLevel(out, child);
        }
        if (level.footer)
            out.print(*level.footer);
    }
}

void BandReport::makePageHeader(double height)
{
    ReportBand &b = PageHeaderBand1;
    b.name = QStringLiteral("PageHeaderBand1");
    b.height = height;
    b.ruleBottom = true;
    const QFont small = ReportFonts::arial(8);
    // One cell is reused for all four adds: the font and every field not set again carry over, so
    // the time keeps top 3.7 from the date.
    ReportCell c;
    c.font = small;
    c.name = QStringLiteral("exprHeadTitle");
    c.text = [](const PrintContext &ctx) { return ctx.title; };
    b.add(c);
    c.name = QStringLiteral("exprPages");
    c.align = Qt::AlignRight;
    c.text = [](const PrintContext &ctx) { return QStringLiteral("Page %1").arg(ctx.page); };
    b.add(c);
    c.name = QStringLiteral("exprPrintedDate");
    c.align = Qt::AlignLeft;
    c.top = 3.7;
    c.text = [](const PrintContext &ctx) { return QLocale().toString(ctx.printedAt.date(), QLocale::ShortFormat); };
    b.add(c);
    c.name = QStringLiteral("exprPrintedTime");
    c.align = Qt::AlignRight;
    c.text = [](const PrintContext &ctx) { return QLocale().toString(ctx.printedAt.time(), QLocale::ShortFormat); };
    b.add(c);
}

void BandReport::makeTitleBand(double height)
{
    TitleBand1.name = QStringLiteral("TitleBand1");
    TitleBand1.height = height;
    ReportCell c;
    c.name = QStringLiteral("exprRepTitle");
    c.top = 3.4;
    c.align = Qt::AlignHCenter;
    c.font = ReportFonts::arial(10, true);
    c.text = [](const PrintContext &ctx) { return ctx.title; };
    TitleBand1.add(c);
}
