// Reading and writing notes: a long formatted document and hostile input.
#include "rtf/Rtf.h"

#include <QGuiApplication>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>

#include <benchmark/benchmark.h>

namespace {

// About 100 KB of RTF: paragraphs of mixed runs, some bulleted, some non-Latin text.
QByteArray longNotes()
{
    QTextDocument document;
    QTextCursor cursor(&document);
    // Builds 400 paragraphs. Each has a bold dark-red "Step i: " run followed by plain
    // mixed-script text.
    for (int i = 0; i < 400; ++i) {
        QTextCharFormat bold;
        bold.setFontWeight(QFont::Bold);
        bold.setForeground(QColor(Qt::darkRed));
        cursor.insertText(QStringLiteral("Step %1: ").arg(i), bold);
        cursor.insertText(QStringLiteral("check the build, Grüße, Привет, then report. "), QTextCharFormat());
        // Every fifth paragraph (i = 0, 5, …, 395, so 80 of the 400) starts a disc list.
        if (i % 5 == 0)
            cursor.createList(QTextListFormat::ListDisc);
        cursor.insertBlock(QTextBlockFormat(), QTextCharFormat());
    }
    // The input comes from Rtf::write, so the read case parses exactly what the writer produces.
    return Rtf::write(document);
}

void BM_ReadLongNotes(benchmark::State &state)
{
    const QByteArray rtf = longNotes();
    for (auto _ : state) {
        // A fresh document each pass keeps the text from building up between passes.
        QTextDocument document;
        Rtf::read(rtf, &document);
        benchmark::DoNotOptimize(document.characterCount());
    }
    // Reports throughput as input bytes × passes.
    state.SetBytesProcessed(state.iterations() * rtf.size());
}
BENCHMARK(BM_ReadLongNotes)->Unit(benchmark::kMillisecond);

void BM_WriteLongNotes(benchmark::State &state)
{
    QTextDocument document;
    // The document is rebuilt by the reader, so the write case serialises what a read produces.
    Rtf::read(longNotes(), &document);
    for (auto _ : state)
        benchmark::DoNotOptimize(Rtf::write(document));
}
BENCHMARK(BM_WriteLongNotes)->Unit(benchmark::kMillisecond);

// A megabyte of nesting, numbers and escapes: bounded time, no deep stack.
void BM_ReadHostile(benchmark::State &state)
{
    QByteArray rtf = "{\\rtf1 ";
    // Opens 300,000 groups and never closes them.
    rtf += QByteArray(300000, '{');
    for (int i = 0; i < 20000; ++i)
        rtf += "\\fs99999999999\\u-99999\\'zz\\bin-3 x";
    for (auto _ : state) {
        QTextDocument document;
        Rtf::read(rtf, &document);
        benchmark::DoNotOptimize(document.characterCount());
    }
    state.SetBytesProcessed(state.iterations() * rtf.size());
}
BENCHMARK(BM_ReadHostile)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // QTextDocument's font handling needs a QGuiApplication. The offscreen platform set above
    // means no display is needed.
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
