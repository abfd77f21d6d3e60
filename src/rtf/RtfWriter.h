#pragma once

#include <QByteArray>
#include <QColor>
#include <QList>
#include <QStringList>

class QTextBlock;
class QTextCharFormat;
class QTextDocument;
class QTextList;

namespace Rtf {

// Writes a QTextDocument as plain RTF 1 that word processors and unrtf read:
// Windows-1252 with \uN for the rest (font names too), one group per run of
// equal formatting, each list in the list table, so it is numbered on its own.
class Writer
{
public:
    explicit Writer(const QTextDocument &document);
    QByteArray write();

private:
    void collectTables();
    void header(QByteArray &out) const;
    void listTables(QByteArray &out) const;
    void paragraph(QByteArray &out, const QTextBlock &block);
    void run(QByteArray &out, const QString &text, const QTextCharFormat &format);
    static void text(QByteArray &out, const QString &text);

    int fontIndex(const QTextCharFormat &format) const;
    int colorIndex(const QTextCharFormat &format) const;

    const QTextDocument &m_document;
    QStringList m_fonts;   // index 0 is the document's default font
    QList<QColor> m_colors; // index 0 of the table is "automatic", these follow
    QList<const QTextList *> m_lists; // list i is \lsi+1
    double m_defaultPoints = 10;
};

} // namespace Rtf
