/*
 * Measures text in millimetres and lays report bands out on pages. All measuring goes through one
 * 1-pixel image set to 1200 dpi, so widths, cuts, shrinks and line breaks come out the same on any
 * screen or printer. BandLayout turns each band into drawing operations relative to the band's top
 * (prepare), starts a new page when the band will not fit (makeRoom, startPage), and shifts it to
 * the current height on the last page (place). A keepWithNext band is held back until the band
 * after it can go with it, and finish flushes that held band and hands the document over.
 */
#include "reports/engine/BandLayout.h"

#include <QFontInfo>
#include <QFontMetricsF>
#include <QImage>
#include <QTextLayout>

#include <cmath>

QFont ReportFonts::arial(double points, bool bold, bool italic)
{
    QFont f;
    // Arial where it is installed, else a font made to its measures, so that
    // the cells hold what they were drawn for.
    f.setFamilies({QStringLiteral("Arial"), QStringLiteral("Liberation Sans"), QStringLiteral("Arimo"),
                   QStringLiteral("Nimbus Sans"), QStringLiteral("Helvetica")});
    f.setStyleHint(QFont::SansSerif);
    f.setPointSizeF(points);
    f.setBold(bold);
    f.setItalic(italic);
    // Unhinted, so widths measured at one resolution hold at every other.
    f.setHintingPreference(QFont::PreferNoHinting);
    // No ligatures: "fi" stays two letters that a reader of the PDF can search for.
    f.setStyleStrategy(QFont::PreferNoShaping);
    return f;
}

namespace {

constexpr double kDpi = 1200.0;

const QImage &measuringDevice()
{
    static const QImage image = [] {
        QImage i(1, 1, QImage::Format_ARGB32);
        // 1200 dpi is 1200 / 0.0254, about 47244.09 dots per metre, rounded to the nearest whole
        // dot.
        const int dpm = int(kDpi / 0.0254 + 0.5);
        i.setDotsPerMeterX(dpm);
        i.setDotsPerMeterY(dpm);
        return i;
    }();
    return image;
}

double toMm(double px) { return px * 25.4 / kDpi; }
double toPx(double mm) { return mm * kDpi / 25.4; }

} // namespace

double TextMeasure::width(const QFont &font, const QString &text)
{
    return toMm(QFontMetricsF(font, &measuringDevice()).horizontalAdvance(text));
}

double TextMeasure::lineHeight(const QFont &font)
{
    return toMm(QFontMetricsF(font, &measuringDevice()).height());
}

double TextMeasure::ascent(const QFont &font)
{
    return toMm(QFontMetricsF(font, &measuringDevice()).ascent());
}

QFont TextMeasure::shrunk(const QFont &font, const QString &text, double width)
{
    const double full = TextMeasure::width(font, text);
    if (full <= width || full <= 0)
        return font;
    // Widths grow with the size (the font is unhinted): start near the size that
    // fits and step down, in quarter points so a report holds few sizes.
    const double points = font.pointSizeF();
    // Example: a 10-point text 40 mm wide in a 30 mm cell starts at 10 × 30 / 40 = 7.5 points,
    // rounded down to a quarter point, and steps lower only while it is still too wide.
    double size = std::floor(points * width / full * 4) / 4;
    QFont f = font;
    // The start is kept between kSmallestPoints and a quarter point below the given size. If
    // nothing above kSmallestPoints fits, kSmallestPoints is returned even if the text is still
    // wider than the cell.
    for (size = qBound(kSmallestPoints, size, points - 0.25); size > kSmallestPoints; size -= 0.25) {
        f.setPointSizeF(size);
        if (TextMeasure::width(f, text) <= width)
            return f;
    }
    f.setPointSizeF(kSmallestPoints);
    return f;
}

QString TextMeasure::cut(const QFont &font, const QString &text, double width)
{
    const QFontMetricsF fm(font, &measuringDevice());
    const double limit = toPx(width);
    if (fm.horizontalAdvance(text) <= limit)
        return text;
    // The ellipsis tells the reader the text goes on: a cut "12.75" must not read as 12.7.
    const QString more(QChar(0x2026));
    // A binary search on the number of characters kept. With 10 characters, lo starts at 0 and hi
    // at 10, and each step halves the gap until hi = lo + 1.
    int lo = 0, hi = text.size(); // lo fits with the ellipsis, hi does not
    while (hi - lo > 1) {
        const int mid = (lo + hi) / 2;
        if (fm.horizontalAdvance(text.left(mid) + more) <= limit)
            lo = mid;
        else
            hi = mid;
    }
    // Never leave half of a surrogate pair behind.
    if (lo > 0 && text.at(lo - 1).isHighSurrogate())
        --lo;
    // When no character fits, the ellipsis alone is returned if it fits, and an empty text
    // otherwise.
    if (lo == 0)
        return fm.horizontalAdvance(more) <= limit ? more : QString();
    return text.left(lo) + more;
}

QStringList TextMeasure::wrap(const QFont &font, const QString &text, double width)
{
    QStringList lines;
    // CRLF becomes LF so each paragraph is split once. A blank or whitespace-only paragraph stays
    // as an empty line, which keeps the gap between paragraphs.
    const QString flat = QString(text).replace(QLatin1String("\r\n"), QLatin1String("\n"));
    for (const QString &paragraph : flat.split(QLatin1Char('\n'))) {
        if (paragraph.trimmed().isEmpty()) {
            lines << QString();
            continue;
        }
        QTextLayout layout(paragraph, font, const_cast<QImage *>(&measuringDevice()));
        QTextOption option;
        // A word longer than the width is broken inside it rather than running past the width.
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(toPx(width));
            lines << paragraph.mid(line.textStart(), line.textLength()).trimmed();
        }
        layout.endLayout();
    }
    // Trailing empty lines are dropped, but one line always remains, so an empty text still gives
    // one empty line.
    while (lines.size() > 1 && lines.back().isEmpty())
        lines.removeLast();
    return lines;
}

BandLayout::BandLayout(const PageSetup &setup, const QString &title, ReportBand *pageHeader, ReportBand *titleBand,
                       ReportBand *columnHeader, KeepGoing keepGoing)
    : m_setup(setup), m_pageHeader(pageHeader), m_titleBand(titleBand), m_columnHeader(columnHeader),
      m_keepGoing(std::move(keepGoing)), m_doc(std::make_unique<ReportDocument>(setup))
{
    m_context.title = title;
    // One moment for every page, so a long report does not show several times.
    m_context.printedAt = QDateTime::currentDateTime();
    m_sinceAsked.start();
}

bool BandLayout::stillGoing()
{
    if (!m_cancelled && m_keepGoing && m_sinceAsked.elapsed() >= 50) {
        // Once keepGoing answers false the layout stays cancelled: later prints do nothing and
        // finish returns null.
        m_cancelled = !m_keepGoing();
        m_sinceAsked.restart();
    }
    return !m_cancelled;
}

void BandLayout::startPage()
{
    m_doc->newPage();
    m_context.page = m_doc->pageCount();
    m_y = 0;
    if (m_pageHeader)
        place(prepare(*m_pageHeader));
    // The page and column headers repeat on every page; the title band appears on page 1 only.
    if (m_context.page == 1 && m_titleBand)
        place(prepare(*m_titleBand));
    if (m_columnHeader)
        place(prepare(*m_columnHeader));
    m_bodyTop = m_y;
}

// A page starts only when the band would pass the bottom and something already sits below the
// headers. On Letter portrait with 10 mm margins the area is 259.4 mm, so at m_y = 250 a 12 mm
// band moves on. The 1e-6 absorbs rounding in summed heights.
void BandLayout::makeRoom(double height)
{
    // A band taller than a whole page cannot be kept whole; it gets a page of its own.
    if (m_y + height > m_setup.bandArea() + 1e-6 && m_y > m_bodyTop + 1e-6)
        startPage();
}

void BandLayout::print(ReportBand &band)
{
    if (!stillGoing())
        return;
    if (!m_started) {
        m_started = true;
        startPage();
    }
    // A band skipped by beforePrint places nothing, and its afterPrint is not called.
    if (band.beforePrint && !band.beforePrint())
        return;
    Placed placed = prepare(band);
    if (band.keepWithNext) {
        // For two keepWithNext bands in a row, the earlier one is placed alone and needs room only
        // for itself.
        if (m_pending) {
            makeRoom(m_pending->height);
            place(*m_pending);
        }
        m_pending = std::move(placed);
    } else {
        const double pending = m_pending ? m_pending->height : 0;
        // Room is made for the held band and this one together, so a group header moves to the
        // next page with its first line.
        makeRoom(pending + placed.height);
        if (m_pending) {
            place(*m_pending);
            m_pending.reset();
        }
        place(placed);
    }
    if (band.afterPrint)
        band.afterPrint();
}

BandLayout::Placed BandLayout::prepare(ReportBand &band)
{
    Placed out;
    out.height = band.height;
    const double bandWidth = m_setup.bandWidth();
    ReportDocument &doc = *m_doc;
    if (band.ruleTop) {
        ReportDocument::Op rule;
        rule.kind = ReportDocument::Op::Rule;
        rule.box = QRectF(0, 0, bandWidth, 0);
        out.ops << rule;
    }
    for (ReportCell &cell : band.cells) {
        const QString text = cell.text ? cell.text(m_context) : QString();
        const double lh = TextMeasure::lineHeight(cell.font);
        ReportDocument::Op op;
        op.font = doc.fontIndex(cell.font);
        QString printed = text;
        double top = cell.top;
        switch (cell.fit) {
        case ReportCell::Fit::Line:
            break;
        case ReportCell::Fit::Cut:
            printed = TextMeasure::cut(cell.font, text, cell.width);
            break;
        case ReportCell::Fit::Shrink: {
            const QFont font = TextMeasure::shrunk(cell.font, text, cell.width);
            if (font != cell.font) {
                op.font = doc.fontIndex(font);
                // The baseline of the line, so a reader keeps it on the line.
                top += TextMeasure::ascent(cell.font) - TextMeasure::ascent(font);
            }
            break;
        }
        case ReportCell::Fit::Wrap: {
            // On Letter portrait with 10 mm margins the band is 195.9 mm wide, so a width-0 cell
            // at 29.6 mm gets 166.3 mm.
            const double w = cell.width > 0 ? cell.width : bandWidth - cell.left;
            const QStringList lines = TextMeasure::wrap(cell.font, text, w);
            for (int i = 0; i < lines.size(); ++i) {
                op.box = QRectF(cell.left, cell.top + i * lh, w, lh);
                op.text = lines[i];
                if (!op.text.isEmpty())
                    out.ops << op;
            }
            // A band that grows keeps the room below its last line that it had below its first.
            const double below = qMax(0.0, band.height - (cell.top + lh));
            // Example: a band 8.7 mm high with the cell at 4.2 mm and 4 mm lines leaves 0.5 mm
            // below. Three lines end at 16.2 mm, so the band becomes 16.7 mm.
            if (cell.top + lines.size() * lh > band.height)
                out.height = qMax(out.height, cell.top + lines.size() * lh + below);
            // A wrapped cell's onPrint receives its whole text, while other cells' receive the
            // text as drawn; empty text draws nothing but still calls onPrint.
            if (cell.onPrint)
                cell.onPrint(text);
            continue;
        }
        }
        // Right-aligned and centred cells ignore left and width and use the whole band.
        if (cell.align & Qt::AlignRight) {
            op.box = QRectF(0, top, bandWidth, lh);
            op.align = Qt::AlignRight;
        } else if (cell.align & Qt::AlignHCenter) {
            op.box = QRectF(0, top, bandWidth, lh);
            op.align = Qt::AlignHCenter;
        } else {
            const double w = cell.fit == ReportCell::Fit::Line ? TextMeasure::width(cell.font, printed) : cell.width;
            op.box = QRectF(cell.left, top, w, lh);
        }
        op.text = printed;
        if (!printed.isEmpty())
            out.ops << op;
        if (cell.onPrint)
            cell.onPrint(printed);
    }
    if (band.ruleBottom) {
        ReportDocument::Op rule;
        rule.kind = ReportDocument::Op::Rule;
        // The bottom rule sits at the band's final height, after any growth from wrapping.
        rule.box = QRectF(0, out.height, bandWidth, 0);
        out.ops << rule;
    }
    return out;
}

void BandLayout::place(const Placed &band)
{
    ReportDocument::Page &page = m_doc->lastPage();
    for (ReportDocument::Op op : band.ops) {
        op.box.translate(0, m_y);
        page << op;
    }
    m_y += band.height;
}

std::unique_ptr<ReportDocument> BandLayout::finish()
{
    if (m_cancelled)
        return nullptr;
    // A report with no bands still yields one page with its headers.
    if (!m_started)
        startPage();
    if (m_pending) {
        makeRoom(m_pending->height);
        place(*m_pending);
        m_pending.reset();
    }
    m_doc->setTitle(m_context.title);
    // The document is moved out, so finish can hand it over only once.
    return std::move(m_doc);
}
