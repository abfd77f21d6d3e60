/*
 * Splits RTF bytes into tokens one at a time: group braces, control words with an optional number,
 * control symbols, \'hh bytes, \bin data and plain text runs. The only state is the read position
 * m_pos, which each next() moves past one token.
 */
#include "rtf/RtfLexer.h"

#include <limits>

namespace Rtf {

namespace {

bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

int hexValue(char c)
{
    if (isDigit(c))
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Control words are at most 32 letters; longer runs are junk and cut here so
// that a megabyte of letters never becomes one word to compare.
constexpr int MaxWordLength = 32;

Token token(Token::Kind kind)
{
    Token t;
    t.kind = kind;
    return t;
}

} // namespace

Token Lexer::next()
{
    while (m_pos < m_data.size()) {
        const char c = m_data.at(m_pos);
        switch (c) {
        case '{':
            ++m_pos;
            return token(Token::GroupOpen);
        case '}':
            ++m_pos;
            return token(Token::GroupClose);
        case '\\':
            return control();
        // Bare line breaks are not text in RTF, so they are skipped here.
        case '\r':
        case '\n':
            ++m_pos;
            continue;
        default:
            return text();
        }
    }
    return {};
}

Token Lexer::text()
{
    const int start = m_pos;
    while (m_pos < m_data.size()) {
        const char c = m_data.at(m_pos);
        // A line break ends the run and next() then drops it; spaces stay in the text.
        if (c == '{' || c == '}' || c == '\\' || c == '\r' || c == '\n')
            break;
        ++m_pos;
    }
    Token t;
    t.kind = Token::Text;
    t.word = m_data.mid(start, m_pos - start);
    return t;
}

Token Lexer::control()
{
    ++m_pos; // the backslash
    // A backslash as the last byte yields a default Token.
    if (m_pos >= m_data.size())
        return {};
    const char c = m_data.at(m_pos);
    if (isLetter(c))
        return controlWord();
    ++m_pos;
    Token t;
    if (c == '\'') {
        int value = 0;
        int digits = 0;
        // At most two hex digits: \'41 gives 65, while \'4 gives 4 and leaves the next byte alone.
        while (digits < 2 && m_pos < m_data.size()) {
            const int h = hexValue(m_data.at(m_pos));
            if (h < 0)
                break;
            value = value * 16 + h;
            ++m_pos;
            ++digits;
        }
        if (digits == 0) { // a lone \' stands for nothing
            t.kind = Token::Text;
            return t;
        }
        t.kind = Token::Hex;
        t.param = value;
        return t;
    }
    if (c == '\r' || c == '\n') { // a backslash before a line break is a paragraph end
        t.kind = Token::Word;
        t.word = "par";
        return t;
    }
    // Any other character is a control symbol, such as \~ or \{.
    t.kind = Token::Symbol;
    t.symbol = c;
    return t;
}

Token Lexer::controlWord()
{
    Token t;
    t.kind = Token::Word;
    const int start = m_pos;
    while (m_pos < m_data.size() && isLetter(m_data.at(m_pos)))
        ++m_pos;
    // All letters are consumed but only the first 32 kept, so an overlong run still makes one
    // word.
    t.word = m_data.mid(start, qMin(m_pos - start, MaxWordLength));

    bool negative = false;
    // A minus counts only before a digit; otherwise it is left for the next text token.
    if (m_pos < m_data.size() && m_data.at(m_pos) == '-' && m_pos + 1 < m_data.size() && isDigit(m_data.at(m_pos + 1))) {
        negative = true;
        ++m_pos;
    }
    if (m_pos < m_data.size() && isDigit(m_data.at(m_pos))) {
        t.hasParam = true;
        qint64 value = 0;
        while (m_pos < m_data.size() && isDigit(m_data.at(m_pos))) {
            // Digits past the int range are consumed but no longer added: \fs99999999999 gives
            // 2147483647, and its negative form the opposite.
            if (value <= std::numeric_limits<int>::max())
                value = value * 10 + (m_data.at(m_pos) - '0');
            ++m_pos;
        }
        value = qMin<qint64>(value, std::numeric_limits<int>::max());
        t.param = int(negative ? -value : value);
    }
    // One space after a control word is its delimiter, not text.
    if (m_pos < m_data.size() && m_data.at(m_pos) == ' ')
        ++m_pos;

    if (t.word == "bin") { // raw bytes follow; their count is the parameter
        // The count is bounded by the bytes left, so a negative or too large count cannot read
        // past the end.
        const int length = qBound(0, t.param, int(m_data.size()) - m_pos);
        t.kind = Token::Binary;
        t.word = m_data.mid(m_pos, length);
        m_pos += length;
    }
    return t;
}

} // namespace Rtf
