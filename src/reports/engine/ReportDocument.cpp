/*
 * Holds laid-out pages as lists of text and rule ops in millimetres, with each font stored once
 * and referred to by index, and paints them on any paged device. writePdf opens the file, gives a
 * PDF writer this setup's page layout and reuses render.
 */
#include "reports/engine/ReportDocument.h"

#include <QFile>
#include <QPageLayout>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QPen>

QStringList ReportDocument::texts(int page) const
{
    QStringList out;
    for (const Op &op : m_pages[page])
        if (op.kind == Op::Text)
            out << op.text;
    return out;
}

ReportDocument::Page &ReportDocument::newPage()
{
    // The returned reference holds only until the next newPage, since appending may move the
    // pages.
    m_pages.push_back({});
    return m_pages.back();
}

quint8 ReportDocument::fontIndex(const QFont &font)
{
    // Equal fonts share one entry, so ops carry a small index instead of a font.
    const int i = m_fonts.indexOf(font);
    if (i >= 0)
        return quint8(i);
    m_fonts.push_back(font);
    return quint8(m_fonts.size() - 1);
}

void ReportDocument::applyPageLayout(QPagedPaintDevice &device) const
{
    const double m = m_setup.margin;
    device.setPageLayout(QPageLayout(QPageSize(m_setup.size), m_setup.orientation, QMarginsF(m, m, m, m),
                                     QPageLayout::Millimeter));
}

bool ReportDocument::render(QPagedPaintDevice &device, const Progress &progress) const
{
    QPainter painter;
    if (!painter.begin(&device))
        return false;
    // Device pixels per millimetre: the 1200 dpi PDF gives about 47.2, so a 10 mm wide box becomes
    // about 472 pixels.
    const double sx = device.logicalDpiX() / 25.4;
    const double sy = device.logicalDpiY() / 25.4;
    const auto px = [&](const QRectF &mm) {
        return QRectF(mm.left() * sx, mm.top() * sy, mm.width() * sx, mm.height() * sy);
    };
    QPen rule(Qt::black);
    rule.setWidthF(0.25 * sx); // a quarter of a millimetre at any resolution
    for (int p = 0; p < m_pages.size(); ++p) {
        if (progress && !progress(p)) {
            painter.end();
            return false;
        }
        // The device starts with one page; only the later pages need a new one.
        if (p > 0)
            device.newPage();
        // -1 matches no index, so each page sets the font of its first text.
        int current = -1;
        for (const Op &op : m_pages[p]) {
            if (op.kind == Op::Rule) {
                painter.setPen(rule);
                const QRectF r = px(op.box);
                // A rule is drawn as the top edge of its box.
                painter.drawLine(QPointF(r.left(), r.top()), QPointF(r.right(), r.top()));
                continue;
            }
            if (op.font != current) {
                painter.setFont(m_fonts[op.font]);
                current = op.font;
            }
            painter.setPen(Qt::black);
            painter.drawText(px(op.box), op.align | Qt::AlignTop | Qt::TextSingleLine | Qt::TextDontClip, op.text);
        }
    }
    painter.end();
    // A final call with the total; its answer is ignored.
    if (progress)
        progress(int(m_pages.size()));
    return true;
}

bool ReportDocument::writePdf(const QString &path, QString *error, const Progress &progress) const
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    bool done = false;
    {
        QPdfWriter pdf(&file);
        pdf.setResolution(1200);
        pdf.setCreator(QStringLiteral("Velmora"));
        pdf.setTitle(m_title);
        applyPageLayout(pdf);
        done = render(pdf, progress);
    }
    file.close();
    if (!done) {
        file.remove();
        if (error)
            *error = QStringLiteral("Stopped before the last page.");
        return false;
    }
    // Write errors can show only once closing has flushed the data.
    if (file.error() != QFileDevice::NoError) {
        if (error)
            *error = file.errorString();
        file.remove();
        return false;
    }
    return true;
}
