#pragma once

#include <QByteArray>
#include <QChar>
#include <QString>

namespace Rtf {

// The Symbol font keeps Greek letters and signs on Latin code points ('a' is
// alpha): what a byte, or a character of Windows' symbol area (U+F020 to
// U+F0FF), in that font stands for.
QChar symbolCharacter(uchar byte);
QString symbolText(const QByteArray &bytes);
bool isSymbolArea(int unicode);

} // namespace Rtf
