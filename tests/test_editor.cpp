// The editor on its own: its word rule (word steps for Ctrl+Left/Right and
// the Ctrl+Backspace/Delete that follow them, the word a double click
// takes), where undo and redo leave the caret and the selection, and its
// capacity rule. Texts are written in UTF-8 for reading and
// converted to Windows-1251 by the C library; a '|' marks the caret.

#include "ByteStrings.h"
#include "EditorUser.h"
#include "engine/ByteClasses.h"
#include "engine/Editor.h"

#include <gtest/gtest.h>

#include <iterator>
#include <string>

using testsupport::Converter;
using testsupport::hex;
using testsupport::User;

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
    {"|hello world", "hello |world"},         // Latin letters
    {"|2024 год", "2024 |год"},               // digits make a word
    {"|abc123_x.y", "abc123_x|.y"},           // letters, digits and _ together
    {"|„цитата“", "„|цитата“"},               // low and high quotes are no letters
    {"„цитата|“", "„цитата“|"},
    {"|— тире", "— |тире"},                   // a dash is a run of its own
    {"|a\x7F\x7F" "b", "a|\x7F\x7F" "b"},   // DEL is a control byte
    {"|\tx", "\t|x"},                         // a tab is a blank
    {"|ўёЎЁ є", "ўёЎЁ |є"},                   // Belarusian and Ukrainian letters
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
    {"2024 год|", "2024 |год"},
    {"2024 |год", "|2024 год"},
    {"„цитата“|", "„цитата|“"},
    {"„цитата|“", "„|цитата“"},
    {"a\x7F\x7F|b", "a|\x7F\x7F" "b"},
    {"тире —|", "тире |—"},
    {"x\t|y", "|x\ty"},                       // over the blanks, then the word
    {"Ґанок Ї|", "Ґанок |Ї"},
};

// Ctrl+Backspace deletes back to where Ctrl+Left goes, Ctrl+Delete forward
// to where Ctrl+Right goes: `from` becomes `to`, carets marked.
const StepCase kWordDeletionsBack[] = {
    {"«привет»|", "«привет|"},
    {"«привет|", "«|"},
    {"один два|", "один |"},
    {"один  |", "|"},
    {"x\x01\x02|", "x|"},
    {"раз\u00A0два|", "раз\u00A0|"},
    {"ab\r\n|cd", "ab|cd"},                   // at a line's start: the break
    {"file_name|", "|"},
};
const StepCase kWordDeletionsForward[] = {
    {"|«привет»", "|привет»"},
    {"|привет»", "|»"},
    {"|file_name.txt", "|.txt"},
    {"|раз  два", "|два"},
    {"|\x01\x02y", "|y"},
    {"ab|\r\ncd", "ab|cd"},                   // at a line's end: the break
    {"|2024-й", "|-й"},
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
    {"„ци|тата“", "цитата"},
    {"|„цитата“", "„"},
    {"2024-|й", "й"},
    {"год|\x7F", "год"},
    {"x\x7F|\x7F", "\x7F"},
    {"раз|\u00A0два", "раз"},
    {"|\u00A0два", "\u00A0"},
    {"|", ""},                                // an empty text has no word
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

// Each case of `deletions`: Ctrl+Backspace or Ctrl+Delete (`key`) turns
// its `from` into its `to`, and one Ctrl+Z gives the text back.
void checkDeletions(const StepCase* deletions, size_t count, const char* key)
{
    for (const StepCase* c = deletions; c != deletions + count; ++c) {
        const Marked from = windows1251(c->from);
        const Marked to = windows1251(c->to);
        ASSERT_NE(from.caret, std::string::npos) << c->from;
        User user(from.text, from.caret);
        user.run(std::string("{") + key + "}");
        EXPECT_EQ(hex(user.text()), hex(to.text)) << key << " at " << describe(from.text, from.caret);
        EXPECT_EQ(user.editor.Caret(), to.caret) << key << " at " << describe(from.text, from.caret);
        user.run("{Undo}");
        EXPECT_EQ(hex(user.text()), hex(from.text)) << "undone: " << describe(from.text, from.caret);
    }
}

TEST(EditorWords, CtrlBackspaceDeletesBackToTheWordStep)
{
    checkDeletions(std::begin(kWordDeletionsBack), std::size(kWordDeletionsBack), "Ctrl+Backspace");
}

TEST(EditorWords, CtrlDeleteDeletesForwardToTheWordStep)
{
    checkDeletions(std::begin(kWordDeletionsForward), std::size(kWordDeletionsForward), "Ctrl+Delete");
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

// Where Ctrl+Z and then Ctrl+Y leave the caret and the selection: a
// selection that an edit replaced comes back selected; otherwise the caret
// stands after the text put back, or after the text done again.
TEST(EditorUndo, CaretAndSelectionAfterUndoAndRedo)
{
    struct Case {
        const char* name;
        const char* script; // on "hello world", from the selection 6..11 ("world")
        size_t undoAnchor;
        size_t undoCaret;
        size_t redoCaret;
    };
    const Case cases[] = {
        {"typed over the selection", "XY", 6, 11, 8},
        {"selection deleted by Backspace", "{Backspace}", 6, 11, 6},
        {"selection deleted by Delete", "{Delete}", 6, 11, 6},
        {"selection pasted over", "{Paste big}", 6, 11, 9},
        {"selection cut", "{Cut}", 6, 11, 6},
        {"selection replaced by Enter", "{Enter}", 6, 11, 8},
        {"selected backwards, typed over", "{Select 11 6}X", 11, 6, 7},
        {"typed at the caret", "{Click 5}, big", 5, 5, 10},
        {"a Backspace run", "{Click 5}{Backspace}{Backspace}", 5, 5, 3},
        {"a Delete run", "{Click 0}{Delete}{Delete}", 2, 2, 0},
        {"Ctrl+Backspace", "{Click 11}{Ctrl+Backspace}", 11, 11, 6},
        {"Ctrl+Delete", "{Click 0}{Ctrl+Delete}", 6, 6, 0},
        {"a paste at the caret", "{Click 5}{Paste ,}", 5, 5, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        User user("hello world", 0);
        user.run("{Select 6 11}");
        user.run(c.script);
        const std::string edited = user.text();
        user.run("{Undo}");
        EXPECT_EQ(user.text(), "hello world");
        EXPECT_EQ(user.editor.Anchor(), c.undoAnchor);
        EXPECT_EQ(user.editor.Caret(), c.undoCaret);
        user.run("{Redo}");
        EXPECT_EQ(user.text(), edited);
        EXPECT_FALSE(user.editor.HasSelection());
        EXPECT_EQ(user.editor.Caret(), c.redoCaret);
    }
}

// Where a step starts and ends, as Ctrl+Z shows it, beside the caret: the
// caret comes back with each step, so that typing on goes where it was.
TEST(EditorUndo, TypingAfterAnUndoGoesWhereTheCaretCameBack)
{
    User user("one two", 7);
    user.run(" three{Ctrl+Home}zero ");
    EXPECT_EQ(user.text(), "zero one two three");
    user.run("{Undo}");
    EXPECT_EQ(user.text(), "one two three");
    EXPECT_EQ(user.editor.Caret(), 0u);
    user.run("{Undo}");
    EXPECT_EQ(user.text(), "one two");
    EXPECT_EQ(user.editor.Caret(), 7u);
    user.run("!");
    EXPECT_EQ(user.text(), "one two!");
    EXPECT_FALSE(user.editor.Redo());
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

// Typing, Enter, a paste and a whole new text, each on an editor of 16
// bytes: what fits is what leaves at most 16 bytes once every line break is
// CR LF, as the same edit on a roomy editor shows.
TEST(EditorCapacity, EachKindOfEditAgainstASmallCapacity)
{
    enum Kind { Typing, Enter, Paste, Whole };
    struct Case {
        const char* name;
        std::string opened;
        size_t anchor, caret; // the selection before the edit
        Kind kind;
        std::string bytes; // typed, pasted or the whole new text
        bool fits;
    };
    const std::string b15 = "0123456789abcde";
    const std::string b16 = b15 + "f";
    const Case cases[] = {
        {"typing the last byte", b15, 15, 15, Typing, "x", true},
        {"typing past the capacity", b16, 16, 16, Typing, "x", false},
        {"typing over a selected byte when full", b16, 3, 4, Typing, "x", true},
        {"Enter into the last two bytes", "0123456789abcd", 14, 14, Enter, "\r\n", true},
        {"Enter with one byte left", b15, 15, 15, Enter, "\r\n", false},
        {"Enter over a selected byte with one left", b15, 0, 1, Enter, "\r\n", true},
        {"a paste with an LF that fits as CR LF", "0123456789", 10, 10, Paste, "ab\ncd", true},
        {"a paste whose LF grows it past", "0123456789", 10, 10, Paste, "ab\ncde", false},
        {"a paste whose lone CRs grow it past", "0123456789", 0, 0, Paste, "\r\r\r\r", false},
        {"a paste of CR LFs as they are", "0123456789", 0, 0, Paste, "\r\n\r\n\r\n", true},
        {"a paste over the whole text", b16, 0, 16, Paste, "\n\n\n\n\n\n\n\n", true},
        {"a whole text of LFs that fits", "", 0, 0, Whole, std::string(8, '\n'), true},
        {"a whole text of one LF too many", "", 0, 0, Whole, std::string(9, '\n'), false},
        {"a whole text of letters and LFs that fits", "abc", 3, 3, Whole, "a\na\na\na\na\nb", true},
        {"a whole text of letters and LFs past it", "abc", 3, 3, Whole, "a\na\na\na\na\nbc", false},
        {"a whole text of CR LFs", "abc", 0, 0, Whole, "\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        User small(c.opened, 0, 16);
        small.editor.Select(c.anchor, c.caret);
        const bool fits = c.kind == Whole ? small.editor.FitsAsWhole(c.bytes)
                                          : small.editor.FitsInPlaceOfSelection(c.bytes);
        EXPECT_EQ(fits, c.fits);

        // The same edit where there is room: the text it makes, as held.
        User roomy(c.opened, 0);
        roomy.editor.Select(c.anchor, c.caret);
        switch (c.kind) {
        case Typing: roomy.run(c.bytes); break;
        case Enter: roomy.run("{Enter}"); break;
        case Paste: roomy.editor.ReplaceSelection(c.bytes, engine::EditKind::Other); break;
        case Whole: roomy.editor.ReplaceAll(engine::NormalizeBreaks(c.bytes)); break;
        }
        EXPECT_EQ(roomy.editor.Size() <= 16, c.fits) << "the edit makes " << roomy.editor.Size() << " bytes";
    }
}
