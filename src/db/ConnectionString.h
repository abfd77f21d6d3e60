#pragma once

#include <QList>
#include <QPair>
#include <QString>

enum class Engine { None, SQLite, PostgreSQL };

// "Provider=SQLite;Data Source=/path/team.db" or
// "Provider=PostgreSQL;Host=h;Port=5432;Database=d[;User ID=u;Password=p]".
// Keys compare without regard to case; a value may be quoted with " or ' when it
// holds a ';' (a doubled quote inside stands for one). Keys keep their order.
class ConnectionString
{
public:
    ConnectionString() = default;

    // Parses text; on malformed text answers false and says why in *error.
    static bool parse(const QString &text, ConnectionString *out, QString *error);

    QString value(const QString &key) const;
    bool contains(const QString &key) const;
    void setValue(const QString &key, const QString &value);
    void remove(const QString &key);

    QString provider() const { return value(QStringLiteral("Provider")); }
    // The engine the provider names, or None for an unknown provider.
    Engine engine() const;
    static QString providerName(Engine engine);

    // Back to text, quoting values that need it.
    QString toString() const;

private:
    QList<QPair<QString, QString>> m_items;
};
