#pragma once

#include <QByteArray>

namespace Rtf {

// One piece of an RTF text.
struct Token
{
    enum Kind { End, GroupOpen, GroupClose, Word, Symbol, Hex, Text, Binary };
    Kind kind = End;
    QByteArray word;     // Word: the control word; Text and Binary: the bytes
    int param = 0;       // Word: its number; Hex: the byte
    bool hasParam = false;
    char symbol = 0;     // Symbol: the character after the backslash
};

// Splits an RTF text into tokens. Hostile input only yields odd tokens:
// numbers are clamped, over-long words cut, a truncated text simply ends.
class Lexer
{
public:
    explicit Lexer(const QByteArray &data) : m_data(data) {}

    Token next();

private:
    Token controlWord();
    Token control();
    Token text();

    QByteArray m_data;
    int m_pos = 0;
};

} // namespace Rtf
