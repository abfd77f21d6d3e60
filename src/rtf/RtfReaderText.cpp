// Where the reader puts text: paragraphs and lists of the text itself, the
// notes below it, and what it says about code pages it could not read.
#include "rtf/RtfReader.h"

#include "rtf/RtfCodePage.h"
#include "rtf/RtfSymbolFont.h"

#include <QStringList>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextDocumentFragment>

namespace Rtf {

namespace {

bool hasHighBytes(const QByteArray &bytes)
{
    for (const char c : bytes)
        if (uchar(c) >= 0x80)
            return true;
    return false;
}

} // namespace

void Reader::beginNote()
{
    if (!m_noteDocument) {
        m_noteDocument = std::make_unique<QTextDocument>();
        m_noteDocument->setUndoRedoEnabled(false);
        m_notes.cursor = QTextCursor(m_noteDocument.get());
    }
    top().note = true;
    m_notes.alignment = Qt::AlignLeft;
    m_notes.list = ListKind::None;
    m_notes.listOverride = -1;
}

// A note's number: where the text refers to it, and again before the note.
void Reader::noteMark()
{
    int number = 0;
    if (top().note && m_markPending) {
        number = m_noteCount;
        m_markPending = false;
    } else {
        number = ++m_noteCount;
        m_markPending = !top().note;
    }
    for (const QChar c : QStringLiteral("[%1]").arg(number))
        character(c);
}

void Reader::flushBytes()
{
    if (m_bytes.isEmpty())
        return;
    const Font *f = font();
    if (f && f->symbol) {
        m_text += symbolText(m_bytes);
    } else {
        const int page = codePage();
        if (!canDecode(page) && hasHighBytes(m_bytes))
            m_unreadCodePages.insert(page);
        m_text += decode(m_bytes, page);
    }
    m_bytes.clear();
}

void Reader::flushText()
{
    flushBytes();
    if (m_text.isEmpty())
        return;
    const QString clean = printable(m_text);
    m_text.clear();
    if (clean.isEmpty())
        return;
    Flow &f = flow();
    if (f.blockPending) {
        f.cursor.insertBlock(QTextBlockFormat(), charFormat());
        f.blockPending = false;
    }
    f.cursor.insertText(clean, charFormat());
}

void Reader::endParagraph()
{
    flushText();
    Flow &f = flow();
    if (f.blockPending)
        f.cursor.insertBlock(QTextBlockFormat(), charFormat());
    applyParagraph();
    f.blockPending = true;
}

void Reader::applyParagraph()
{
    Flow &f = flow();
    QTextBlockFormat format;
    format.setAlignment(f.alignment);
    f.cursor.setBlockFormat(format);
    if (f.list == ListKind::None)
        return;
    const QTextListFormat::Style style = f.list == ListKind::Bullet ? QTextListFormat::ListDisc : QTextListFormat::ListDecimal;
    const QTextBlock block = f.cursor.block();
    QTextList *list = nullptr;
    if (f.listOverride >= 0) {
        list = f.lists.value(f.listOverride);
    } else if (f.wordPadList && block.previous().textList() == f.wordPadList) {
        list = f.wordPadList;
    }
    if (list && list->format().style() == style) {
        list->add(block);
        return;
    }
    QTextListFormat listFormat;
    listFormat.setStyle(style);
    listFormat.setIndent(1);
    list = f.cursor.createList(listFormat);
    if (f.listOverride >= 0)
        f.lists.insert(f.listOverride, list);
    else
        f.wordPadList = list;
}

// Footnotes and endnotes, each after its mark, below the text.
void Reader::appendNotes()
{
    if (!m_noteDocument || m_noteDocument->isEmpty())
        return;
    QTextCursor end(m_document);
    end.movePosition(QTextCursor::End);
    if (!m_document->isEmpty())
        end.insertBlock(QTextBlockFormat(), QTextCharFormat());
    end.insertFragment(QTextDocumentFragment(m_noteDocument.get()));
}

// Text in a code page no codec here reads is shown as 1252, which garbles
// it: the first paragraph says so.
void Reader::tellUnreadCodePages()
{
    if (m_unreadCodePages.empty())
        return;
    QStringList pages;
    for (const int page : m_unreadCodePages)
        pages << QString::number(page);
    const QString text = pages.size() == 1
                             ? QStringLiteral("Code page %1 could not be read: its text is shown as Windows-1252.")
                             : QStringLiteral("Code pages %1 could not be read: their text is shown as Windows-1252.");
    QTextCursor start(m_document);
    const QTextBlock first = start.block();
    // The first paragraph moves down as it was; the new one is plain.
    start.insertBlock(first.blockFormat(), first.charFormat());
    start.movePosition(QTextCursor::Start);
    if (QTextList *list = start.block().textList())
        list->remove(start.block());
    start.setBlockFormat(QTextBlockFormat());
    start.setBlockCharFormat(QTextCharFormat());
    start.insertText(text.arg(pages.join(QStringLiteral(", "))), QTextCharFormat());
}

} // namespace Rtf
