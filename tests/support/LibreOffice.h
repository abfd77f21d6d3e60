#pragma once

#include <QString>
#include <QStringList>

// LibreOffice run headless on files we write, to check how another program
// reads them. It is no dependency of ours: the cases skip where it is missing
// (scripts/setup.sh installs it for the tests).
namespace LibreOffice {

// Empty where soffice is installed, else the reason to skip.
QString missing();

// Converts `file` with `soffice --convert-to target` into `outDir`, on a
// profile of its own there, so a LibreOffice the user runs is left alone.
// `options` go before the file (e.g. --infilter). Returns the converted file,
// or an empty string with the reason in `error`.
QString convert(const QString &file, const QString &target, const QString &outDir, const QStringList &options = {},
                QString *error = nullptr);

} // namespace LibreOffice
