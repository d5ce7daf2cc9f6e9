// The editor on its own: its word rule (word steps for Ctrl+Left/Right and
// the Ctrl+Backspace/Delete that follow them, the word a double click
// takes) and its capacity rule. Texts are written in UTF-8 for reading and
// converted to Windows-1251 by the C library; a '|' marks the caret.

#include "ByteStrings.h"
#include "engine/ByteClasses.h"
#include "engine/Editor.h"

#include <gtest/gtest.h>

#include <iterator>
#include <string>

using testsupport::Converter;
using testsupport::hex;

namespace {

// The text in Windows-1251 and the offset of its '|', which is taken out.
struct Marked {
    std::string text;
    size_t caret = std::string::npos;
};

Marked windows1251(const std::string& utf8)
{
    static const Converter toWindows("CP1251", "UTF-8");
    Marked marked;
    const std::optional<std::string> text = toWindows(utf8);
    if (!text)
        return marked;
    marked.text = *text;
    marked.caret = marked.text.find('|');
    if (marked.caret != std::string::npos)
        marked.text.erase(marked.caret, 1);
    return marked;
}

struct StepCase {
    const char* from; // the text with the caret before the step
    const char* to;   // the same text with the caret after it
};

// Every step both ways: Ctrl+Right goes from `from` to `to`.
const StepCase kNextWordSteps[] = {
    {"|«привет» мир", "«|привет» мир"},       // a guillemet is no part of a word
    {"«|привет» мир", "«привет|» мир"},
    {"«привет|» мир", "«привет» |мир"},
    {"|file_name.txt", "file_name|.txt"},     // the underscore joins a word
    {"|x\x01\x02y", "x|\x01\x02y"},           // control bytes join no word
    {"x|\x01\x02y", "x\x01\x02|y"},           // but make a run of their own
    {"|кто-то", "кто|-то"},                   // a hyphen ends a word
    {"|Ёжик Їжак", "Ёжик |Їжак"},             // every Cyrillic letter is a letter
    {"|Љубав ђак", "Љубав |ђак"},
    {"|раз\u00A0два", "раз\u00A0|два"},       // the no-break space is a blank
    {"|10µm", "10|µm"},                       // the micro sign is no word letter
    {"|end...  next", "end|...  next"},
    {"end|...  next", "end...  |next"},
    {"ab|\r\ncd", "ab\r\n|cd"},               // a line's end is a stop of its own
};

// Ctrl+Left goes from `from` to `to`.
const StepCase kPrevWordSteps[] = {
    {"«привет» мир|", "«привет» |мир"},
    {"«привет» |мир", "«привет|» мир"},
    {"«привет|» мир", "«|привет» мир"},
    {"«|привет» мир", "|«привет» мир"},
    {"file_name|", "|file_name"},
    {"x\x01\x02y|", "x\x01\x02|y"},
    {"x\x01\x02|y", "x|\x01\x02y"},
    {"кто-то|", "кто-|то"},
    {"раз\u00A0два|", "раз\u00A0|два"},
    {"ab\r\n|cd", "ab|\r\ncd"},               // a line's start is a stop of its own
};

struct WordCase {
    const char* clicked; // the text with the caret where the click lands
    const char* word;    // what the double click selects
};

const WordCase kWords[] = {
    {"«при|вет»", "привет"},
    {"|«привет»", "«"},
    {"«привет|»", "привет"},                  // just after a word still takes it
    {"a |b_c d", "b_c"},
    {"x|\x01y", "x"},
    {"x\x01|y", "y"},
    {"|\x01\x01", "\x01"},                    // a byte of no word alone
    {"ё|лка", "ёлка"},
    {"Ґ|рунт", "Ґрунт"},
    {"ab|c123 d", "abc123"},
    {"раз\u00A0д|ва", "два"},
    {"кто-|то", "то"},
    {"10|µm", "10"},
};

std::string describe(const std::string& text, size_t pos)
{
    return hex(text) + " at " + std::to_string(pos);
}

// Each case of `steps` steps from its `from` caret to its `to` caret.
void checkSteps(const StepCase* steps, size_t count, size_t (engine::Editor::*step)(size_t) const)
{
    for (const StepCase* c = steps; c != steps + count; ++c) {
        const Marked from = windows1251(c->from);
        const Marked to = windows1251(c->to);
        ASSERT_NE(from.caret, std::string::npos) << c->from;
        ASSERT_EQ(from.text, to.text) << c->from;
        engine::Editor editor;
        editor.Load(from.text);
        EXPECT_EQ((editor.*step)(from.caret), to.caret) << describe(from.text, from.caret);
    }
}

} // namespace

TEST(EditorWords, NextWordSteps)
{
    checkSteps(std::begin(kNextWordSteps), std::size(kNextWordSteps), &engine::Editor::NextWord);
}

TEST(EditorWords, PrevWordSteps)
{
    checkSteps(std::begin(kPrevWordSteps), std::size(kPrevWordSteps), &engine::Editor::PrevWord);
}

TEST(EditorWords, DoubleClickTakesTheWord)
{
    for (const WordCase& c : kWords) {
        const Marked clicked = windows1251(c.clicked);
        const Marked word = windows1251(c.word);
        ASSERT_NE(clicked.caret, std::string::npos) << c.clicked;
        engine::Editor editor;
        editor.Load(clicked.text);
        const auto [start, end] = editor.WordAt(clicked.caret);
        ASSERT_LE(start, end);
        EXPECT_EQ(hex(clicked.text.substr(start, end - start)), hex(word.text)) << describe(clicked.text, clicked.caret);
    }
}

// Every letter of the code page is a word byte, both cases, and so are the
// digits and the underscore; the signs that stand beside words are not.
TEST(EditorWords, WordBytesOfTheCodePage)
{
    const Marked letters = windows1251("|ABCXYZabcxyz0189_АБВЭЮЯабвэюяЁёЎўЄєЇїІіҐґЂђЃѓЉљЊњЌќЋћЏџЈјЅѕ");
    for (const char b : letters.text)
        EXPECT_TRUE(engine::IsWordByte(static_cast<unsigned char>(b))) << hex(std::string(1, b));
    const Marked signs = windows1251("|«»„“”‘’–—-\u00A0µ№§°·…!?.,;:'\"()[]{}<>+=*/\\@#$%^&~`");
    for (const char b : signs.text)
        EXPECT_FALSE(engine::IsWordByte(static_cast<unsigned char>(b))) << hex(std::string(1, b));
    for (int b = 0; b < 0x20; ++b)
        EXPECT_FALSE(engine::IsWordByte(static_cast<unsigned char>(b))) << b;
    EXPECT_FALSE(engine::IsWordByte(0x7F));
    EXPECT_FALSE(engine::IsWordByte(0x98));
}

// The capacity is counted on the text as held: every lone CR or LF takes
// two bytes once it is a line break.
TEST(EditorCapacity, EditsAreCountedAsTheTextWillBeHeld)
{
    struct Case {
        const char* name;
        size_t selected; // bytes selected at the start of "0123456789"
        std::string inserted;
        bool fits;
    };
    const Case cases[] = {
        {"up to the capacity", 0, "abcdef", true},
        {"one byte more", 0, "abcdefg", false},
        {"lone LFs become CR LF", 0, "\n\n\n", true},
        {"one lone LF too many", 0, "\n\n\n\n", false},
        {"CR LF stays two bytes", 0, "\r\n\r\n\r\n", true},
        {"a lone CR becomes CR LF", 0, "\r\r\r\r", false},
        {"the selection makes room", 2, "abcdefgh", true},
        {"but no more than it holds", 2, "abcdefghi", false},
    };
    for (const Case& c : cases) {
        engine::Editor editor(16);
        editor.Load("0123456789");
        editor.Select(0, c.selected);
        EXPECT_EQ(editor.FitsInPlaceOfSelection(c.inserted), c.fits) << c.name;
    }
}

TEST(EditorCapacity, AWholeTextIsCountedAsItWillBeHeld)
{
    const engine::Editor editor(16);
    EXPECT_TRUE(editor.FitsAsWhole(std::string(16, 'a')));
    EXPECT_FALSE(editor.FitsAsWhole(std::string(17, 'a')));
    EXPECT_TRUE(editor.FitsAsWhole(std::string(8, '\n')));
    EXPECT_FALSE(editor.FitsAsWhole(std::string(9, '\n')));
    EXPECT_TRUE(editor.FitsAsWhole(std::string(7, '\n') + "ab"));
    EXPECT_FALSE(editor.FitsAsWhole(std::string(7, '\n') + "abc"));
}
