/*
 * Parses text of semicolon-separated key=value pairs into an ordered list, looks keys up without
 * regard to case, and writes the list back as text. parse builds into a local object and copies it
 * to *out only at the end, so a failed parse leaves *out as it was. value, contains, setValue and
 * remove each scan the same list linearly, comparing keys without case; setValue changes a value
 * in place, so the key keeps its position. engine maps the Provider value onto Engine, and
 * providerName maps an Engine back to its provider text.
 */
#include "db/ConnectionString.h"

namespace {

bool needsQuotes(const QString &v)
{
    // Unquoted values are split at ';' and trimmed by parse, so a value with a separator, a quote
    // or edge spaces must be quoted to come back unchanged; for example " a" would otherwise read
    // back as "a".
    return v.contains(QLatin1Char(';')) || v.contains(QLatin1Char('"')) || v.contains(QLatin1Char('\''))
        || v != v.trimmed();
}

} // namespace

bool ConnectionString::parse(const QString &text, ConnectionString *out, QString *error)
{
    ConnectionString result;
    const int n = text.size();
    int i = 0;
    auto fail = [&](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    while (i < n) {
        // Blanks and empty segments are skipped, so ";;a=1;" yields the single pair a=1.
        while (i < n && (text[i].isSpace() || text[i] == QLatin1Char(';')))
            ++i;
        if (i >= n)
            break;
        const int eq = text.indexOf(QLatin1Char('='), i);
        const int semi = text.indexOf(QLatin1Char(';'), i);
        // A ';' before the next '=' means this segment has no '='; for "x;a=1" the error names
        // "x".
        if (eq < 0 || (semi >= 0 && semi < eq))
            return fail(QStringLiteral("The connection string is malformed: \"%1\" has no value.")
                            .arg(text.mid(i, (semi < 0 ? n : semi) - i).trimmed()));
        const QString key = text.mid(i, eq - i).trimmed();
        if (key.isEmpty())
            return fail(QStringLiteral("The connection string is malformed: a value has no name."));
        i = eq + 1;
        while (i < n && text[i].isSpace() && text[i] != QLatin1Char(';'))
            ++i;
        QString value;
        if (i < n && (text[i] == QLatin1Char('"') || text[i] == QLatin1Char('\''))) {
            const QChar quote = text[i++];
            bool closed = false;
            while (i < n) {
                if (text[i] == quote) {
                    // Inside quotes a doubled quote stands for one, so 'it''s' reads as it's.
                    if (i + 1 < n && text[i + 1] == quote) {
                        value += quote;
                        i += 2;
                        continue;
                    }
                    ++i;
                    closed = true;
                    break;
                }
                value += text[i++];
            }
            if (!closed)
                return fail(QStringLiteral("The connection string is malformed: the value of \"%1\" has no closing quote.").arg(key));
            while (i < n && text[i].isSpace())
                ++i;
            // Only spaces may follow the closing quote before the ';' or the end of the text.
            if (i < n && text[i] != QLatin1Char(';'))
                return fail(QStringLiteral("The connection string is malformed: text follows the quoted value of \"%1\".").arg(key));
        } else {
            // semi was found from the segment start and, having passed the check above, lies after
            // the '=', so an unquoted value runs to it and is trimmed.
            const int end = semi < 0 ? n : semi;
            value = text.mid(i, end - i).trimmed();
            i = end;
        }
        // Keys are compared without case here too, so "Host=a;host=b" fails.
        if (result.contains(key))
            return fail(QStringLiteral("The connection string is malformed: \"%1\" is given twice.").arg(key));
        result.m_items.append({key, value});
    }
    if (out)
        *out = result;
    return true;
}

QString ConnectionString::value(const QString &key) const
{
    for (const auto &item : m_items)
        if (item.first.compare(key, Qt::CaseInsensitive) == 0)
            return item.second;
    return {};
}

bool ConnectionString::contains(const QString &key) const
{
    for (const auto &item : m_items)
        if (item.first.compare(key, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

void ConnectionString::setValue(const QString &key, const QString &value)
{
    for (auto &item : m_items)
        if (item.first.compare(key, Qt::CaseInsensitive) == 0) {
            item.second = value;
            return;
        }
    m_items.append({key, value});
}

void ConnectionString::remove(const QString &key)
{
    // Removes every matching pair, not only the first.
    m_items.removeIf([&](const QPair<QString, QString> &item) {
        return item.first.compare(key, Qt::CaseInsensitive) == 0;
    });
}

Engine ConnectionString::engine() const
{
    const QString p = provider().trimmed();
    if (p.compare(QLatin1String("SQLite"), Qt::CaseInsensitive) == 0)
        return Engine::SQLite;
    if (p.compare(QLatin1String("PostgreSQL"), Qt::CaseInsensitive) == 0)
        return Engine::PostgreSQL;
    return Engine::None;
}

QString ConnectionString::providerName(Engine engine)
{
    switch (engine) {
    case Engine::SQLite: return QStringLiteral("SQLite");
    case Engine::PostgreSQL: return QStringLiteral("PostgreSQL");
    case Engine::None: break;
    }
    return {};
}

QString ConnectionString::toString() const
{
    QStringList parts;
    for (const auto &item : m_items) {
        QString v = item.second;
        if (needsQuotes(v))
            v = QLatin1Char('"') + v.replace(QLatin1String("\""), QLatin1String("\"\"")) + QLatin1Char('"');
        parts << item.first + QLatin1Char('=') + v;
    }
    return parts.join(QLatin1Char(';'));
}
