/*
 * Helpers for the RTF tests. describe flattens a document into one line per paragraph: its
 * alignment, whether it is in a list, and each fragment's font, size and styles in brackets before
 * its text. readText parses RTF bytes into a fresh document and returns its raw text.
 */
#pragma once

#include "rtf/Rtf.h"

#include <QColor>
#include <QFont>
#include <QStringList>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextList>

// A document's text and every attribute the notes toolbar can set, as one
// line per paragraph, so that two documents compare as strings.
inline QString describe(const QTextDocument &document)
{
    // Fragments without their own family or point size fall back to the document's default font,
    // so inherited and explicit formatting describe alike.
    const QFont base = document.defaultFont();
    QStringList lines;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        // Only the horizontal bits are kept. Centre is tested before justify and right, and a
        // block with none of them reads as left.
        const Qt::Alignment a = block.blockFormat().alignment() & Qt::AlignHorizontal_Mask;
        QString line = a & Qt::AlignHCenter ? "center" : a & Qt::AlignJustify ? "justify" : a & Qt::AlignRight ? "right" : "left";
        if (const QTextList *list = block.textList())
            line += list->format().style() == QTextListFormat::ListDisc ? " bullet" : " numbered";
        line += ":";
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat f = it.fragment().charFormat();
            const QStringList families = f.fontFamilies().toStringList();
            QStringList attributes{families.isEmpty() ? base.family() : families.first(),
                                   QString::number(f.fontPointSize() > 0 ? f.fontPointSize() : base.pointSizeF())};
            // DemiBold and heavier count as bold.
            if (f.fontWeight() >= QFont::DemiBold)
                attributes << "b";
            if (f.fontItalic())
                attributes << "i";
            if (f.fontUnderline())
                attributes << "u";
            if (f.fontStrikeOut())
                attributes << "s";
            // A colour is listed only when a foreground brush is set, so default text has no
            // colour entry.
            if (f.foreground().style() != Qt::NoBrush)
                attributes << f.foreground().color().name();
            line += "[" + attributes.join(",") + "]" + it.fragment().text();
        }
        lines << line;
    }
    return lines.join("\n");
}

inline QString readText(const QByteArray &rtf)
{
    QTextDocument document;
    Rtf::read(rtf, &document);
    // toRawText keeps the paragraph separators between blocks, which the reader tests split on and
    // compare against.
    return document.toRawText();
}
