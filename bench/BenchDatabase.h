#pragma once

#include "DemoData.h"
#include "db/Connection.h"
#include "db/Schema.h"

#include <QTemporaryDir>

// A generated team for a benchmark, answered as its connection string: on the
// server named by VELMORA_BENCH_PG where the benchmark can run there, otherwise
// in an SQLite file in `dir`.
inline QString prepareBenchDatabase(const QTemporaryDir &dir, const DemoData::Size &size, bool serverAllowed)
{
    QString connectionString = serverAllowed ? qEnvironmentVariable("VELMORA_BENCH_PG") : QString();
    if (connectionString.isEmpty()) {
        const QString path = dir.filePath(QStringLiteral("bench.db"));
        Connection::createSQLiteFile(path);
        connectionString = QStringLiteral("Provider=SQLite;Data Source=") + path;
    }
    Connection c;
    c.setConnectionString(connectionString);
    c.open();
    Schema::create(c);
    DemoData::generate(c, size);
    return connectionString;
}
