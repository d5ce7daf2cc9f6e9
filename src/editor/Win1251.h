#pragma once
// Windows-1251 <-> Unicode, the one place where the editor's 8-bit text meets
// the toolkit's Unicode strings.

#include <QString>
#include <QStringView>
#include <string>
#include <string_view>

namespace editor::Win1251 {

// The Unicode character that shows byte b. Every byte has one and each is
// distinct, so text survives the trip to the screen and back. 0x98 has no
// character in Windows-1251; it is shown as U+0098.
QChar toChar(unsigned char b);

// The byte for c, or -1 when Windows-1251 has no such character.
int toByte(QChar c);

// Bytes -> Unicode, byte for byte; line breaks are left as they are.
QString toUnicode(std::string_view bytes);

// Unicode -> bytes. A paragraph separator becomes CR LF; any other character
// that Windows-1251 cannot hold becomes '?'.
std::string fromUnicode(QStringView text);
void appendFromUnicode(std::string& out, QStringView text);

// Text arriving from outside (clipboard, drops, input methods) restricted to
// what the editor can hold: line and paragraph separators become '\n', any
// other unrepresentable character '?'.
QString representable(QStringView text);

// The characters of text that representable() turns into '?', in order,
// each whole (a character beyond the BMP as its two halves).
QString lacking(QStringView text);

// The 8-bit code a keyboard delivers for a typed character: its
// Windows-1252 code if it has one, else its Windows-1251 code, else '?'.
unsigned char inputCode(QChar c);

} // namespace editor::Win1251
