/*
 * Exercises the band layout engine without a database: ListReport prints a set number of detail
 * bands from walk, and the tests read the laid-out document's pages, texts and boxes. They check
 * how bands fill pages under the page and column headers, and that refusing progress yields no
 * document. They check how TextMeasure cuts, wraps and shrinks text to a width. A band whose
 * beforePrint returns false must take no room, and a keepWithNext header must move to the next
 * page along with the band after it.
 */
#include "reports/engine/BandReport.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

namespace {

// A report of `rows` detail lines of text, without a database.
class ListReport : public BandReport
{
public:
    // Builds a page header, a 20 mm title band, a 6 mm column band and a detail band of the given
    // height. The detail text reads m_row when printed, so it follows walk's loop counter, and
    // onPrint counts each detail that actually prints.
    explicit ListReport(int rows, double height = 10.0) : m_rows(rows)
    {
        setTitle("List");
        makePageHeader();
        makeTitleBand(20);
        column.name = "Columns";
        column.height = 6;
        ReportCell c;
        c.font = ReportFonts::arial(10, true);
        c.text = [](const PrintContext &) { return QStringLiteral("Column"); };
        column.add(c);
        // Makes the column band the header repeated under the page header; the tests expect it
        // once on every page.
        m_columnHeader = &column;
        detail.name = "Detail";
        detail.height = height;
        c.font = ReportFonts::arial(10);
        c.text = [this](const PrintContext &) { return QStringLiteral("row %1").arg(m_row); };
        c.onPrint = [this](const QString &) { ++printed; };
        detail.add(c);
    }
    ReportBand column, detail;
    int printed = 0;

protected:
    // Prints one detail per row, stopping when the layout is cancelled or progress returns false.
    // Progress gets the fraction done before each row: with 1000 rows the tenth call reports
    // 9/1000 = 0.009.
    void walk(BandLayout &out, const Progress &progress) override
    {
        for (m_row = 0; m_row < m_rows && !out.cancelled(); ++m_row) {
            if (progress && !progress(double(m_row) / m_rows))
                return;
            out.print(detail);
        }
    }

private:
    int m_rows;
    // Row read by the detail cell's text while it prints; walk sets it before each print.
    int m_row = 0;
};

TEST(BandEngine, BandsFillPagesWholeUnderThePageAndColumnHeaders)
{
    // 259.4 mm of paper between the margins: header 9, column 6. The first page
    // also has the 20 mm title, leaving room for 22 rows of 10 mm; later pages 24.
    ListReport rep(71);
    const auto doc = rep.layout();
    ASSERT_TRUE(doc);
    ASSERT_EQ(doc->pageCount(), 4);
    // 22 + 24 + 24 + 1 = 71, the last page holding the one row left over.
    const int perPage[] = {22, 24, 24, 1};
    int row = 0;
    for (int p = 0; p < doc->pageCount(); ++p) {
        const QStringList texts = doc->texts(p);
        EXPECT_EQ(texts.value(0), "List") << p;
        EXPECT_EQ(texts.value(1), QString("Page %1").arg(p + 1));
        EXPECT_EQ(texts.filter("Column").size(), 1) << p;
        // On page one List shows twice, from the page header and the title band; later pages have
        // only the header.
        EXPECT_EQ(texts.count("List"), p == 0 ? 2 : 1) << "the title only on the first page";
        const int rows = texts.filter(QRegularExpression("^row ")).size();
        EXPECT_EQ(rows, perPage[p]) << p;
        for (const auto &op : doc->page(p))
            EXPECT_LE(op.box.bottom(), doc->setup().bandArea() + 1e-6) << op.text.toStdString();
        row += rows;
    }
    EXPECT_EQ(row, 71);
    // onPrint fired once per row, so no row was dropped or repeated at a page break.
    EXPECT_EQ(rep.printed, 71);
}

TEST(BandEngine, CancelledLayoutGivesNoPages)
{
    ListReport rep(1000);
    int asked = 0;
    // The callback returns false on its tenth call, which stops walk; a stopped layout gives a
    // null document.
    const auto doc = rep.layout([&](double) { return ++asked < 10; });
    EXPECT_FALSE(doc);
    // Fewer prints than rows shows the walk really stopped early.
    EXPECT_LT(rep.printed, 1000);
}

TEST(BandEngine, CutAndWrapKeepToTheirWidth)
{
    const QFont f = ReportFonts::arial(10);
    const QString text = "The quick brown fox jumps over the lazy dog";
    const QString more(QChar(0x2026));
    const QString cut = TextMeasure::cut(f, text, 20);
    ASSERT_TRUE(cut.endsWith(more)) << "a cut text says it goes on";
    // Without the mark the kept text is a prefix of the original, and one more character plus the
    // mark would pass 20, so the cut keeps as much as fits.
    const QString kept = cut.chopped(1);
    EXPECT_TRUE(text.startsWith(kept));
    EXPECT_LE(TextMeasure::width(f, cut), 20);
    EXPECT_GT(TextMeasure::width(f, text.left(kept.size() + 1) + more), 20);
    // A text that fits comes back unchanged, with no mark.
    EXPECT_EQ(TextMeasure::cut(f, "8", 7.9), "8");
    // Cut hours never read as other hours.
    EXPECT_TRUE(TextMeasure::cut(f, "12.75", TextMeasure::width(f, "12.7")).endsWith(more));
    // Zero width gives an empty string, not even the mark.
    EXPECT_EQ(TextMeasure::cut(f, text, 0), "");

    // The explicit newline and the run of 60 x's, which has no blank to break at, both have to be
    // split to fit 30.
    const QStringList lines = TextMeasure::wrap(f, text + "\n" + QString(60, 'x'), 30);
    EXPECT_GT(lines.size(), 3);
    for (const QString &l : lines)
        EXPECT_LE(TextMeasure::width(f, l), 30.01) << l.toStdString();
    QString joined = lines.join(QString()), whole = text + QString(60, 'x');
    // Blanks are removed before comparing because wrapping may drop them at breaks; every other
    // character must survive, in order.
    EXPECT_EQ(joined.remove(' '), whole.remove(' ')) << "nothing lost";
}

TEST(BandEngine, ShrinkCellKeepsItsTextWholeInSmallerTypeOnTheSameBaseline)
{
    const QFont f = ReportFonts::arial(10);
    ListReport rep(1);
    // Swaps the row cell for a fixed Hours label in the full 10 pt font, the reference baseline.
    rep.detail.cells.clear();
    ReportCell label;
    label.font = f;
    label.text = [](const PrintContext &) { return QStringLiteral("Hours"); };
    rep.detail.add(label);
    const struct
    {
        const char *text;
        double width;
        bool smaller;
    } cases[] = {{"8", 7.9, false}, {"12.75", 7.9, true}, {"1.125", 7.9, true}, {"12345.75", 7.9, true},
                 // Not even the smallest type fits: still whole, running past the cell.
                 {"123456789012345678901234567890", 7.9, true}};
    // Each case becomes its own shrink cell at the same left and width in the same detail band.
    for (const auto &c : cases) {
        ReportCell cell;
        cell.left = 20;
        cell.width = c.width;
        cell.font = f;
        cell.fit = ReportCell::Fit::Shrink;
        const QString text = QString::fromLatin1(c.text);
        cell.text = [text](const PrintContext &) { return text; };
        rep.detail.add(cell);
    }
    const auto doc = rep.layout();
    ASSERT_TRUE(doc);
    const auto &ops = doc->page(0);
    // Finds the op holding the whole text; a cut text would not match, so a miss fails the test.
    const auto at = [&](const QString &text) {
        for (const auto &op : ops)
            if (op.text == text)
                return op;
        ADD_FAILURE() << "not printed whole: " << text.toStdString();
        return ReportDocument::Op();
    };
    // Box top plus the ascent of the font actually used, so a cell printed smaller must sit lower
    // to share the label's baseline.
    const auto baseline = [&](const ReportDocument::Op &op) { return op.box.top() + TextMeasure::ascent(doc->fonts()[op.font]); };
    const ReportDocument::Op reference = at("Hours");
    for (const auto &c : cases) {
        const ReportDocument::Op op = at(QString::fromLatin1(c.text));
        const QFont used = doc->fonts().value(op.font);
        EXPECT_EQ(used.pointSizeF() < f.pointSizeF(), c.smaller) << c.text;
        EXPECT_GE(used.pointSizeF(), TextMeasure::kSmallestPoints) << c.text;
        // Width is checked only above the smallest size, since at that size the longest case may
        // run past the cell.
        if (used.pointSizeF() > TextMeasure::kSmallestPoints) {
            EXPECT_LE(TextMeasure::width(used, op.text), c.width) << c.text;
        }
        EXPECT_NEAR(baseline(op), baseline(reference), 0.01) << c.text;
    }
}

TEST(BandEngine, SuppressedBandTakesNoRoom)
{
    ListReport rep(10);
    int n = 0;
    // beforePrint returns false on odd calls, so rows 0, 2, 4, 6 and 8 are suppressed and 5 of 10
    // print.
    rep.detail.beforePrint = [&] { return ++n % 2 == 0; };
    const auto doc = rep.layout();
    ASSERT_TRUE(doc);
    EXPECT_EQ(doc->texts(0).filter(QRegularExpression("^row ")).size(), 5);
    EXPECT_EQ(rep.printed, 5);
}

} // namespace

namespace {

TEST(BandEngine, HeaderKeptWithNextStartsThePageWithIt)
{
    // 21 rows and a header fill the first page; the header moves on with the row after it.
    class WithHeader : public ListReport
    {
    public:
        WithHeader() : ListReport(0)
        {
            header.height = 10;
            header.keepWithNext = true;
            ReportCell c;
            c.font = ReportFonts::arial(10, true);
            c.text = [](const PrintContext &) { return QStringLiteral("HEADER"); };
            header.add(c);
        }
        ReportBand header;

    protected:
        void walk(BandLayout &out, const Progress &) override
        {
            // 21 details and the 10 mm header take the 22 slots of page one, leaving no room for
            // the next detail, so the kept header moves with it.
            for (int i = 0; i < 21; ++i)
                out.print(detail);
            out.print(header);
            out.print(detail);
            out.print(header); // a header at the very end still prints
        }
    } report;
    const auto doc = report.layout();
    ASSERT_TRUE(doc);
    ASSERT_EQ(doc->pageCount(), 2);
    EXPECT_FALSE(doc->texts(0).contains("HEADER"));
    EXPECT_EQ(doc->texts(0).filter(QRegularExpression("^row ")).size(), 21);
    const QStringList second = doc->texts(1);
    EXPECT_EQ(second.count("HEADER"), 2);
    // On page two the header comes before the row it was kept with; the second HEADER is the one
    // printed last.
    EXPECT_LT(second.indexOf("HEADER"), second.indexOf(QRegularExpression("row \\d+")));
}

} // namespace
