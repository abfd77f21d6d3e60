#include "data/SafeFileName.h"

#include <QRegularExpression>

namespace {

const QString NeutralName = QStringLiteral("attachment");
constexpr int MaxBytes = 255; // the longest name most file systems take, in UTF-8

bool bidiControl(QChar c)
{
    const char16_t u = c.unicode();
    return u == 0x061C || u == 0x200E || u == 0x200F || (u >= 0x202A && u <= 0x202E) || (u >= 0x2066 && u <= 0x2069);
}

bool refused(QChar c)
{
    // Refused on Windows file systems too, where a copy may well be saved.
    return c.unicode() < 0x20 || c.unicode() == 0x7F || QStringLiteral("<>:\"/\\|?*").contains(c);
}

QString shortened(const QString &name)
{
    if (name.toUtf8().size() <= MaxBytes)
        return name;
    const int dot = int(name.lastIndexOf(QLatin1Char('.')));
    const QString suffix = dot > 0 && name.size() - dot <= 16 ? name.mid(dot) : QString();
    QString stem = name.left(name.size() - suffix.size());
    while (!stem.isEmpty() && (stem + suffix).toUtf8().size() > MaxBytes) {
        stem.chop(1);
        if (!stem.isEmpty() && stem.back().isHighSurrogate())
            stem.chop(1);
    }
    return stem + suffix;
}

} // namespace

QString safeFileName(const QString &storedName)
{
    // Whatever stands after the last folder separator or drive colon.
    const int cut = int(qMax(qMax(storedName.lastIndexOf(QLatin1Char('/')), storedName.lastIndexOf(QLatin1Char('\\'))),
                             storedName.lastIndexOf(QLatin1Char(':'))));
    QString name;
    for (const QChar c : shownFileName(storedName.mid(cut + 1)))
        name += refused(c) ? QLatin1Char('_') : c;

    // Windows drops trailing dots and blanks; "." and ".." name folders.
    while (!name.isEmpty() && (name.back() == QLatin1Char('.') || name.back().isSpace()))
        name.chop(1);
    name = name.trimmed();
    if (name.isEmpty())
        return NeutralName;

    static const QRegularExpression device(QStringLiteral("^(con|prn|aux|nul|com[0-9]|lpt[0-9])(\\..*)?$"),
                                           QRegularExpression::CaseInsensitiveOption);
    if (device.match(name).hasMatch())
        name.prepend(QLatin1Char('_'));
    return shortened(name);
}

QString shownFileName(const QString &storedName)
{
    QString shown = storedName;
    shown.removeIf(bidiControl);
    return shown;
}
