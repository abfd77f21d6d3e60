// libFuzzer target: the RTF reader on arbitrary bytes. Besides crashes, hangs
// and sanitizer reports it checks that what the reader made survives our own
// writer and reader with its text unchanged.
#include "rtf/Rtf.h"

#include <QGuiApplication>
#include <QTextDocument>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "fuzz_rtf_reader";
    static char *argv[] = {name, nullptr};
    static QGuiApplication app(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input(reinterpret_cast<const char *>(data), int(size));
    QTextDocument first;
    Rtf::read(input, &first);
    QTextDocument second;
    Rtf::read(Rtf::write(first), &second);
    if (second.toRawText() != first.toRawText())
        abort();
    return 0;
}
