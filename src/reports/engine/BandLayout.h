#pragma once

#include "reports/engine/Band.h"
#include "reports/engine/ReportDocument.h"

#include <QElapsedTimer>

#include <functional>
#include <memory>
#include <optional>

// Places bands on pages top to bottom. A page begins with the page header and
// the column header (on the first page the title comes between them); a band
// that does not fit on what is left of a page starts the next one.
class BandLayout
{
public:
    // Asked now and then while bands are placed; false cancels the layout.
    using KeepGoing = std::function<bool()>;

    BandLayout(const PageSetup &setup, const QString &title, ReportBand *pageHeader, ReportBand *titleBand,
               ReportBand *columnHeader, KeepGoing keepGoing = {});

    // Runs the band's events and places it; does nothing once cancelled.
    void print(ReportBand &band);
    bool cancelled() const { return m_cancelled; }
    void cancel() { m_cancelled = true; }
    const PrintContext &context() const { return m_context; }

    // The pages; nullptr when the layout was cancelled.
    std::unique_ptr<ReportDocument> finish();

private:
    struct Placed
    {
        double height = 0;
        ReportDocument::Page ops; // relative to the band's top
    };
    Placed prepare(ReportBand &band);
    void place(const Placed &band);
    // Starts the next page first when the bands would cross the bottom of this one.
    void makeRoom(double height);
    void startPage();
    bool stillGoing();

    PageSetup m_setup;
    PrintContext m_context;
    ReportBand *m_pageHeader;
    ReportBand *m_titleBand;
    ReportBand *m_columnHeader;
    KeepGoing m_keepGoing;
    QElapsedTimer m_sinceAsked;
    std::unique_ptr<ReportDocument> m_doc;
    double m_y = 0;
    double m_bodyTop = 0; // below the page's own headers
    std::optional<Placed> m_pending; // placed together with the next band
    bool m_cancelled = false;
    bool m_started = false;
};

// Text measured at the resolution of the PDF output, in millimetres.
namespace TextMeasure {
double width(const QFont &font, const QString &text);
double lineHeight(const QFont &font);
double ascent(const QFont &font);
// The font, made smaller in quarter points until the text fits in width (not
// below kSmallestPoints; a text too long even then runs past its width).
QFont shrunk(const QFont &font, const QString &text, double width);
constexpr double kSmallestPoints = 4.0;
// Text as it fits in width: the longest beginning that fits with an ellipsis
// after it, or the whole text when it fits.
QString cut(const QFont &font, const QString &text, double width);
// Lines of at most width, broken between words (inside a word that is wider).
QStringList wrap(const QFont &font, const QString &text, double width);
} // namespace TextMeasure
