#pragma once

#include "rtf/RtfLexer.h"

#include <QColor>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QString>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextList>

#include <memory>
#include <set>
#include <vector>

class QTextDocument;

namespace Rtf {

// Builds a QTextDocument from RTF tokens: character formatting, paragraph
// alignment and lists; footnotes and endnotes follow the text; everything
// else is read past.
class Reader
{
public:
    explicit Reader(QTextDocument *document);
    ~Reader();
    void read(const QByteArray &rtf);

private:
    enum class Destination { Text, Skip, FontTable, ColorTable, ListTable, ListOverrides, Bullet, Upr, UprPart, NestedRow };
    enum class ListKind { None, Bullet, Numbered };

    struct Group
    {
        Destination destination = Destination::Text;
        bool note = false; // inside a footnote or an endnote
        int font = -1;
        int halfPoints = 24;
        bool bold = false, italic = false, underline = false, strike = false;
        bool hidden = false; // \v: field codes and the like, not for the reader
        int color = 0;
        int unicodeSkip = 1;
    };
    struct Font
    {
        QString name;
        int codePage = 0;
        int charset = -1;
        bool symbol = false; // the Symbol font: its Latin letters stand for Greek ones
    };
    // Where paragraphs go: the text, or the notes gathered for its end.
    struct Flow
    {
        QTextCursor cursor;
        bool blockPending = false;
        Qt::Alignment alignment = Qt::AlignLeft;
        ListKind list = ListKind::None;
        int listOverride = -1;                 // the paragraph's \ls; -1 for a WordPad list
        QHash<int, QPointer<QTextList>> lists; // by \ls, so a list goes on after a paragraph between
        QPointer<QTextList> wordPadList;       // the last WordPad list, which the next item joins
    };

    void openGroup();
    void closeGroup();
    void word(const Token &token);
    bool destination(const QByteArray &word, bool starred);
    void formatting(const QByteArray &word, bool hasParam, int param);
    void symbol(char c);
    void bytes(const QByteArray &data);
    void unicode(int value);
    void character(QChar c);
    void noteMark();
    void beginNote();
    void tableWord(const QByteArray &word, bool hasParam, int param);
    void tableText(const QByteArray &data);
    void tableUnicode(int value);

    void flushBytes();
    void flushText();
    void endParagraph();
    void applyParagraph();
    void appendNotes();
    void tellUnreadCodePages();
    QTextCharFormat charFormat() const;
    const Font *font() const;
    int codePage() const;

    Group &top() { return m_groups.back(); }
    const Group &top() const { return m_groups.back(); }
    Flow &flow() { return top().note ? m_notes : m_body; }

    QTextDocument *m_document;
    std::vector<Group> m_groups;
    int m_excessDepth = 0;     // groups past the depth limit, counted but not kept
    bool m_groupStart = false; // the next word opens a group
    bool m_starred = false;    // \* seen: an unknown destination is skipped
    int m_skipChars = 0;       // fallback characters after \u still to drop

    QByteArray m_bytes;        // undecoded bytes of the current run
    QString m_text;            // decoded text not yet in the document
    Flow m_body;
    Flow m_notes;
    std::unique_ptr<QTextDocument> m_noteDocument;
    int m_noteCount = 0;
    bool m_markPending = false; // the text's mark of the next note was numbered
    std::set<int> m_unreadCodePages;

    int m_ansiCodePage = 1252;
    int m_defaultFont = -1;
    QHash<int, Font> m_fonts;
    int m_tableFont = 0;       // the font table entry being read
    QByteArray m_tableName;    // its name's undecoded bytes
    QString m_tableNameText;   // and what came before them as \u
    QList<QColor> m_colors;
    int m_red = 0, m_green = 0, m_blue = 0;
    bool m_colorSet = false;

    // List table: the number format of each list's first level, and which
    // list each \ls override names.
    int m_levelFormat = -1;
    int m_listId = 0;
    QHash<int, int> m_listFormats;
    QHash<int, ListKind> m_overrides;
};

} // namespace Rtf
