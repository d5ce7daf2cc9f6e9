// The undo history's grouping of changes, checked on a plain byte string;
// the steps that Ctrl+Z takes back after a user's actions on the editor;
// and the differing span of two texts.

#include "EditorUser.h"
#include "engine/LineBreaks.h"
#include "engine/UndoHistory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <map>
#include <random>
#include <string>
#include <vector>

using engine::Change;
using engine::EditKind;
using engine::Selection;
using engine::UndoHistory;
using testsupport::User;

namespace {

// A text edited the way the editor does it: each change is made, then recorded.
class Session {
public:
    explicit Session(std::string initial = {})
        : text(std::move(initial))
    {
    }

    // Typed bytes at `pos`, over the `selected` bytes after it.
    void type(size_t pos, const std::string& bytes, size_t selected = 0)
    {
        make(EditKind::Typing, pos, selected, bytes, { pos, pos + selected }, pos + bytes.size());
    }
    // Backspace with the caret at `caret`.
    void backspace(size_t caret) { make(EditKind::Backspace, caret - 1, 1, "", { caret, caret }, caret - 1); }
    // Delete with the caret at `caret`.
    void del(size_t caret) { make(EditKind::Delete, caret, 1, "", { caret, caret }, caret); }
    void other(size_t pos, size_t length, const std::string& bytes)
    {
        make(EditKind::Other, pos, length, bytes, { pos, pos + length }, pos + bytes.size());
    }

    const Change* undo()
    {
        const Change* step = history.Undo();
        if (step) {
            EXPECT_EQ(text.substr(step->pos, step->inserted.size()), step->inserted);
            text.replace(step->pos, step->inserted.size(), step->removed);
        }
        return step;
    }
    const Change* redo()
    {
        const Change* step = history.Redo();
        if (step) {
            EXPECT_EQ(text.substr(step->pos, step->removed.size()), step->removed);
            text.replace(step->pos, step->removed.size(), step->inserted);
        }
        return step;
    }

    std::string text;
    UndoHistory history;

private:
    void make(EditKind kind, size_t pos, size_t length, const std::string& bytes, Selection before, size_t caret)
    {
        Change change;
        change.pos = pos;
        change.removed = text.substr(pos, length);
        change.inserted = bytes;
        change.before = before;
        change.after = { caret, caret };
        text.replace(pos, length, bytes);
        history.Record(change, kind);
    }
};

struct Action {
    enum Op { Type, TypeOver, Backspace, Delete, Other, CloseRun, Undo, Redo } op;
    size_t pos = 0;
    size_t length = 0;
    std::string bytes;
};

void perform(Session& session, const Action& action)
{
    switch (action.op) {
    case Action::Type: session.type(action.pos, action.bytes); break;
    case Action::TypeOver: session.type(action.pos, action.bytes, action.length); break;
    case Action::Backspace: session.backspace(action.pos); break;
    case Action::Delete: session.del(action.pos); break;
    case Action::Other: session.other(action.pos, action.length, action.bytes); break;
    case Action::CloseRun: session.history.CloseRun(); break;
    case Action::Undo: ASSERT_NE(session.undo(), nullptr); break;
    case Action::Redo: ASSERT_NE(session.redo(), nullptr); break;
    }
}

struct ExpectedStep {
    size_t pos;
    std::string removed;
    std::string inserted;
    Selection before;
    size_t caretAfter;
};

struct Scenario {
    const char* name;
    std::string text;
    std::vector<Action> actions;
    std::string finalText;
    std::vector<ExpectedStep> steps; // the last first, as Undo hands them out
};

using A = Action;

const Scenario kScenarios[] = {
    { "typing run is one step",
      "",
      { { A::Type, 0, 0, "a" }, { A::Type, 1, 0, "b" }, { A::Type, 2, 0, "c" } },
      "abc",
      { { 0, "", "abc", { 0, 0 }, 3 } } },
    { "typing elsewhere starts a step",
      "",
      { { A::Type, 0, 0, "a" }, { A::Type, 1, 0, "b" }, { A::Type, 0, 0, "x" } },
      "xab",
      { { 0, "", "x", { 0, 0 }, 1 }, { 0, "", "ab", { 0, 0 }, 2 } } },
    { "typing after the run is closed",
      "",
      { { A::Type, 0, 0, "a" }, { A::CloseRun }, { A::Type, 1, 0, "b" } },
      "ab",
      { { 1, "", "b", { 1, 1 }, 2 }, { 0, "", "a", { 0, 0 }, 1 } } },
    { "typing over a selection starts a step that typing joins",
      "hello",
      { { A::Type, 0, 0, "x" }, { A::TypeOver, 1, 5, "j" }, { A::Type, 2, 0, "o" } },
      "xjo",
      { { 1, "hello", "jo", { 1, 6 }, 3 }, { 0, "", "x", { 0, 0 }, 1 } } },
    { "other changes never merge",
      "",
      { { A::Other, 0, 0, "ab" }, { A::Other, 2, 0, "cd" } },
      "abcd",
      { { 2, "", "cd", { 2, 2 }, 4 }, { 0, "", "ab", { 0, 0 }, 2 } } },
    { "typing does not join an other change",
      "",
      { { A::Other, 0, 0, "ab" }, { A::Type, 2, 0, "c" }, { A::Type, 3, 0, "d" } },
      "abcd",
      { { 2, "", "cd", { 2, 2 }, 4 }, { 0, "", "ab", { 0, 0 }, 2 } } },
    { "a line break ends the typing run",
      "",
      { { A::Type, 0, 0, "a" }, { A::Other, 1, 0, "\r\n" }, { A::Type, 3, 0, "b" } },
      "a\r\nb",
      { { 3, "", "b", { 3, 3 }, 4 }, { 1, "", "\r\n", { 1, 1 }, 3 }, { 0, "", "a", { 0, 0 }, 1 } } },
    { "backspace run is one step",
      "abcd",
      { { A::Backspace, 4 }, { A::Backspace, 3 }, { A::Backspace, 2 } },
      "a",
      { { 1, "bcd", "", { 4, 4 }, 1 } } },
    { "backspace elsewhere starts a step",
      "abcd",
      { { A::Backspace, 4 }, { A::Backspace, 2 } },
      "ac",
      { { 1, "b", "", { 2, 2 }, 1 }, { 3, "d", "", { 4, 4 }, 3 } } },
    { "backspace after the run is closed",
      "abc",
      { { A::Backspace, 3 }, { A::CloseRun }, { A::Backspace, 2 } },
      "a",
      { { 1, "b", "", { 2, 2 }, 1 }, { 2, "c", "", { 3, 3 }, 2 } } },
    { "delete run is one step",
      "abcd",
      { { A::Delete, 1 }, { A::Delete, 1 }, { A::Delete, 1 } },
      "a",
      { { 1, "bcd", "", { 1, 1 }, 1 } } },
    { "delete elsewhere starts a step",
      "abcd",
      { { A::Delete, 1 }, { A::Delete, 0 } },
      "cd",
      { { 0, "a", "", { 0, 0 }, 0 }, { 1, "b", "", { 1, 1 }, 1 } } },
    { "backspace and delete do not merge",
      "abcd",
      { { A::Backspace, 2 }, { A::Delete, 1 } },
      "ad",
      { { 1, "c", "", { 1, 1 }, 1 }, { 1, "b", "", { 2, 2 }, 1 } } },
    { "backspace does not join typing",
      "",
      { { A::Type, 0, 0, "ab" }, { A::Backspace, 2 } },
      "a",
      { { 1, "b", "", { 2, 2 }, 1 }, { 0, "", "ab", { 0, 0 }, 2 } } },
    { "recording drops the redo tail",
      "",
      { { A::Type, 0, 0, "a" }, { A::CloseRun }, { A::Type, 1, 0, "b" }, { A::Undo }, { A::Type, 1, 0, "c" } },
      "ac",
      { { 1, "", "c", { 1, 1 }, 2 }, { 0, "", "a", { 0, 0 }, 1 } } },
    { "undo and redo close the run",
      "",
      { { A::Type, 0, 0, "a" }, { A::Type, 1, 0, "b" }, { A::Undo }, { A::Redo }, { A::Type, 2, 0, "c" } },
      "abc",
      { { 2, "", "c", { 2, 2 }, 3 }, { 0, "", "ab", { 0, 0 }, 2 } } },
};

} // namespace

TEST(UndoHistory, Scenarios)
{
    for (const Scenario& scenario : kScenarios) {
        SCOPED_TRACE(scenario.name);
        Session session(scenario.text);
        for (const Action& action : scenario.actions)
            ASSERT_NO_FATAL_FAILURE(perform(session, action));
        ASSERT_EQ(session.text, scenario.finalText);
        EXPECT_FALSE(session.history.CanRedo());

        size_t held = 0;
        for (const ExpectedStep& step : scenario.steps)
            held += step.removed.size() + step.inserted.size();
        EXPECT_EQ(session.history.HeldBytes(), held);

        for (const ExpectedStep& expected : scenario.steps) {
            ASSERT_TRUE(session.history.CanUndo());
            const Change* step = session.undo();
            ASSERT_NE(step, nullptr);
            EXPECT_EQ(step->pos, expected.pos);
            EXPECT_EQ(step->removed, expected.removed);
            EXPECT_EQ(step->inserted, expected.inserted);
            EXPECT_EQ(step->before.anchor, expected.before.anchor);
            EXPECT_EQ(step->before.caret, expected.before.caret);
            EXPECT_EQ(step->after.caret, expected.caretAfter);
        }
        EXPECT_FALSE(session.history.CanUndo());
        EXPECT_EQ(session.undo(), nullptr);
        EXPECT_EQ(session.text, scenario.text);

        while (session.redo()) {
        }
        EXPECT_EQ(session.text, scenario.finalText);
    }
}

TEST(UndoHistory, EmptyHistoryHasNothingToGive)
{
    UndoHistory history;
    EXPECT_FALSE(history.CanUndo());
    EXPECT_FALSE(history.CanRedo());
    EXPECT_EQ(history.Undo(), nullptr);
    EXPECT_EQ(history.Redo(), nullptr);
    EXPECT_EQ(history.HeldBytes(), 0u);
}

TEST(UndoHistory, ClearForgetsEverything)
{
    Session session;
    session.type(0, "abc");
    session.history.CloseRun();
    session.type(3, "def");
    session.undo();
    ASSERT_TRUE(session.history.CanUndo());
    ASSERT_TRUE(session.history.CanRedo());
    session.history.Clear();
    EXPECT_FALSE(session.history.CanUndo());
    EXPECT_FALSE(session.history.CanRedo());
    EXPECT_EQ(session.history.HeldBytes(), 0u);
    // Afresh: one undo takes back the new typing and nothing before it.
    session.type(3, "x");
    session.type(4, "y");
    ASSERT_NE(session.undo(), nullptr);
    EXPECT_EQ(session.text, "abc");
    EXPECT_FALSE(session.history.CanUndo());
}

TEST(UndoHistory, HeldBytesCountsRemovedAndInserted)
{
    Session session("hello world");
    session.other(0, 5, "goodbye");   // 5 removed, 7 inserted
    session.backspace(session.text.size()); // 1 removed
    EXPECT_EQ(session.history.HeldBytes(), 13u);
    session.undo();
    EXPECT_EQ(session.history.HeldBytes(), 13u); // still there to redo
    session.type(0, "ab");
    EXPECT_EQ(session.history.HeldBytes(), 12u + 2u); // the backspace is gone
}

TEST(UndoHistory, ChangeThatChangesNothingIsNoStep)
{
    Session session;
    session.type(0, "a");
    session.history.CloseRun();
    session.type(1, "b");
    session.undo();
    session.history.Record(Change{ 1, "", "", { 1, 1 }, { 1, 1 } }, EditKind::Other);
    EXPECT_TRUE(session.history.CanRedo());
    ASSERT_NE(session.undo(), nullptr);
    EXPECT_EQ(session.text, "");
    EXPECT_FALSE(session.history.CanUndo());
}

// ---- Undo steps as the user makes them ------------------------------------

namespace {

struct UndoCase {
    const char* name;
    std::string opened; // the text as opened: nothing to undo yet
    size_t caret;
    std::string script;
    std::vector<std::string> undone; // the text after each Ctrl+Z, the last one as opened
    std::string saved;               // the text last saved, when the script saves
};

const UndoCase kUndoCases[] = {
    // The faults first: runs that went on over a save or a caret move.
    {"a save ends the typing run", "abc", 3, "x{Save}y", {"abcx", "abc"}, "abcx"},
    {"typing after the caret went left and right", "", 0, "ab{Left}{Right}c", {"ab", ""}},
    {"Backspace after the caret went away and back", "abcd", 4, "{Backspace}{Left}{Right}{Backspace}",
     {"abc", "abcd"}},
    {"Delete after the caret went away and back", "abcd", 0, "{Delete}{Right}{Left}{Delete}", {"bcd", "abcd"}},
    {"a click ends the typing run", "", 0, "ab{Click 0}{Click 2}c", {"ab", ""}},
    {"a command moving the caret ends the typing run", "xy", 2, "ab{Ctrl+Home}{Ctrl+End}c", {"xyab", "xy"}},
    {"word steps end the typing run", "one", 3, " two{Ctrl+Left}{Ctrl+Right}s", {"one two", "one"}},
    {"switching the language ends the typing run", "", 0, "ab{Language}cd", {"ab", ""}},
    {"switching the language ends a Backspace run", "abcd", 4, "{Backspace}{Language}{Backspace}",
     {"abc", "abcd"}},
    {"a save ends a Delete run", "abcd", 0, "{Delete}{Save}{Delete}", {"bcd", "abcd"}, "bcd"},
    {"a save ends a Backspace run", "abcd", 4, "{Backspace}{Save}{Backspace}", {"abc", "abcd"}, "abc"},
    // Runs that stay one step.
    {"typed letters and spaces are one step", "", 0, "ab cd", {""}},
    {"a Backspace run is one step", "abcdef", 6, "{Backspace}{Backspace}{Backspace}", {"abcdef"}},
    {"a Delete run is one step", "abcdef", 0, "{Delete}{Delete}{Delete}", {"abcdef"}},
    {"typing over a selection joins the typing after it", "hello", 0, "{SelectAll}jo", {"hello"}},
    {"a Backspace over a line break is one step", "ab\r\ncd", 4, "{Backspace}", {"ab\r\ncd"}},
    // Other edits: each a step of its own, after which typing starts anew.
    {"Enter divides typing", "", 0, "ab{Enter}cd", {"ab\r\n", "ab", ""}},
    {"a paste is a step of its own", "", 0, "ab{Paste XY}cd", {"abXY", "ab", ""}},
    {"a cut is a step of its own", "", 0, "abc{Shift+Left}{Cut}d", {"ab", "abc", ""}},
    {"a conversion in place is a step of its own", "ab", 2, "cd{Upper}ef", {"ABCD", "abcd", "ab"}},
    {"a whole-text conversion is a step of its own", "ab", 2, "cd{Whole xyz}ef", {"xyz", "abcd", "ab"}},
    {"each Ctrl+Backspace is a step", "one two", 7, "{Ctrl+Backspace}{Ctrl+Backspace}", {"one ", "one two"}},
    {"each Ctrl+Delete is a step", "one two", 0, "{Ctrl+Delete}{Ctrl+Delete}", {"two", "one two"}},
    {"typing after Ctrl+Backspace is a step", "one two", 7, "{Ctrl+Backspace}x", {"one ", "one two"}},
    {"Backspace after typing is a step", "", 0, "abc{Backspace}d", {"ab", "abc", ""}},
    {"typing after Backspace is a step", "abcdef", 6, "{Backspace}{Backspace}xy", {"abcd", "abcdef"}},
    {"typing elsewhere is a step", "", 0, "abc{Left}de", {"abc", ""}},
    // Undo and redo in the script.
    {"typing after an undo drops what could be redone", "", 0, "ab{Undo}cd", {""}},
    {"typing after undo and redo is a step", "", 0, "ab{Undo}{Redo}c", {"ab", ""}},
};

// Ctrl+Z takes the steps back one at a time down to the text as opened;
// Ctrl+Y takes them forward again. The text is marked modified wherever it
// is not the text last opened or saved.
void checkUndoSteps(const UndoCase& c)
{
    ASSERT_EQ(c.undone.back(), c.opened);
    const std::string saved = c.saved.empty() ? c.opened : c.saved;
    User user(c.opened, c.caret);
    ASSERT_NO_FATAL_FAILURE(user.run(c.script));
    const std::string edited = user.text();
    EXPECT_EQ(user.editor.Modified(), edited != saved);

    for (size_t i = 0; i < c.undone.size(); ++i) {
        SCOPED_TRACE("Ctrl+Z number " + std::to_string(i + 1));
        ASSERT_TRUE(user.editor.Undo());
        EXPECT_EQ(user.text(), c.undone[i]);
        EXPECT_EQ(user.editor.Modified(), c.undone[i] != saved);
    }
    EXPECT_FALSE(user.editor.Undo());
    EXPECT_EQ(user.text(), c.opened);

    std::vector<std::string> redone(c.undone.rbegin() + 1, c.undone.rend());
    redone.push_back(edited);
    for (size_t i = 0; i < redone.size(); ++i) {
        SCOPED_TRACE("Ctrl+Y number " + std::to_string(i + 1));
        ASSERT_TRUE(user.editor.Redo());
        EXPECT_EQ(user.text(), redone[i]);
        EXPECT_EQ(user.editor.Modified(), redone[i] != saved);
    }
    EXPECT_FALSE(user.editor.Redo());
    EXPECT_EQ(user.text(), edited);
}

// Whatever the edits, each Ctrl+Z comes back to a text the user had seen,
// never a later one than the Ctrl+Z before, down to the text as opened;
// as many Ctrl+Y then pass the same texts the other way, up to the last one.
void runRandomEdits(unsigned startValue)
{
    std::mt19937 random(startValue);
    auto below = [&random](size_t n) { return n == 0 ? 0 : std::uniform_int_distribution<size_t>(0, n - 1)(random); };
    static const char* const kActions[] = {"a",       "b",         " ",          "{Left}",           "{Right}",
                                           "{Click}", "{Save}",    "{Language}", "{Backspace}",      "{Delete}",
                                           "{Enter}", "{Paste pq}", "{Cut}",     "{Ctrl+Backspace}", "{Shift+Left}",
                                           "{Upper}", "{Undo}"};
    User user("the text as opened", 0);
    std::vector<std::string> seen{user.text()}; // the texts of the history as it stands
    for (int n = 0; n < 1500; ++n) {
        std::string action = kActions[below(std::size(kActions))];
        if (action == "{Click}")
            action = "{Click " + std::to_string(below(user.editor.Size() + 1)) + "}";
        ASSERT_NO_FATAL_FAILURE(user.run(action));
        const std::string now = user.text();

        if (action == "{Undo}") {
            // Back to a text seen before; what came after it is redo's.
            const auto back = std::find(seen.rbegin(), seen.rend(), now);
            ASSERT_NE(back, seen.rend()) << n;
            seen.erase(back.base(), seen.end());
        } else if (now != seen.back()) {
            seen.push_back(now);
        }
    }

    const std::string last = user.text();
    std::vector<std::string> undone;
    // Texts at [0, reach) may still come back: a step that put back the
    // same bytes (Enter over a selected line break) leaves the text as it is.
    auto reach = seen.end();
    while (user.editor.Undo()) {
        undone.push_back(user.text());
        const auto at = std::find(std::make_reverse_iterator(reach), seen.rend(), undone.back());
        ASSERT_NE(at, seen.rend()) << "an undo gave a text never seen before it";
        reach = at.base();
    }
    ASSERT_FALSE(undone.empty());
    EXPECT_EQ(user.text(), seen.front());
    // As many Ctrl+Y as there were Ctrl+Z: the same texts, back up to the
    // last one (undo steps left at the end of the edits may follow).
    for (size_t i = 0; i < undone.size(); ++i) {
        ASSERT_TRUE(user.editor.Redo()) << "Ctrl+Y number " << i + 1;
        const std::string& expected = i + 1 < undone.size() ? undone[undone.size() - 2 - i] : last;
        ASSERT_EQ(user.text(), expected) << "Ctrl+Y number " << i + 1;
    }
}

} // namespace

TEST(UndoSteps, AsTheUserMakesThem)
{
    for (const UndoCase& c : kUndoCases) {
        SCOPED_TRACE(c.name);
        checkUndoSteps(c); // a row that fails leaves the others to run
    }
}

TEST(UndoSteps, RandomEditsUndoThroughTextsSeenAndRedoBack)
{
    for (unsigned startValue : {1u, 2u, 3u, 4u, 5u}) {
        SCOPED_TRACE(startValue);
        ASSERT_NO_FATAL_FAILURE(runRandomEdits(startValue));
    }
}

// The text's number, which recovery uses to find a text its journal already
// leads to: one number is always one text, an edit gives a number never
// given before, and an undo or redo gives back the number the text had.
TEST(UndoSteps, TheTextStateNamesOneTextAndComesBackWithIt)
{
    std::mt19937 random(7);
    auto below = [&random](size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(random); };
    static const char* const kActions[] = {"a", "b", "{Left}", "{Backspace}", "{Delete}", "{Enter}", "{Paste pq}",
                                           "{Cut}", "{Shift+Left}", "{Upper}", "{Whole xyz}", "{Save}",
                                           "{Language}", "{Undo}", "{Undo}", "{Redo}", "{Redo}"};
    User user("the text as opened", 3);
    std::map<uint64_t, std::string> textOf{{user.editor.TextState(), user.text()}};
    for (int n = 0; n < 3000; ++n) {
        const std::string action = kActions[below(std::size(kActions))];
        const std::string before = user.text();
        ASSERT_NO_FATAL_FAILURE(user.run(action));
        const uint64_t state = user.editor.TextState();
        const auto known = textOf.find(state);
        if (action == "{Undo}" || action == "{Redo}") {
            ASSERT_NE(known, textOf.end()) << n << " " << action << " gave a number never seen";
        } else if (user.text() != before) {
            ASSERT_EQ(known, textOf.end()) << n << " " << action << " gave an old number to an edit";
        }
        if (known != textOf.end())
            ASSERT_EQ(known->second, user.text()) << n << " " << action;
        textOf.emplace(state, user.text());
    }
    // Loading takes a number of its own, even for the same bytes.
    const uint64_t last = user.editor.TextState();
    user.editor.Load(user.text());
    EXPECT_EQ(textOf.count(user.editor.TextState()), 0u);
    EXPECT_NE(user.editor.TextState(), last);
}

// ---- The differing span ---------------------------------------------------

namespace {

struct SpanCase {
    const char* name;
    std::string oldText;
    std::string newText;
    bool differs;
    size_t prefix;
    size_t oldLength;
    size_t newLength;
};

const SpanCase kSpanCases[] = {
    { "equal", "abc", "abc", false, 3, 0, 0 },
    { "both empty", "", "", false, 0, 0, 0 },
    { "from empty", "", "abc", true, 0, 0, 3 },
    { "to empty", "abc", "", true, 0, 3, 0 },
    { "appended", "abc", "abcde", true, 3, 0, 2 },
    { "prepended", "xyz", "wxyz", true, 0, 0, 1 },
    { "middle changed", "abXcd", "abYYcd", true, 2, 1, 2 },
    { "repeat shrinks", "aaa", "aa", true, 2, 1, 0 },
    { "repeat grows", "aa", "aaa", true, 2, 0, 1 },
    { "pattern shrinks", "abab", "ab", true, 2, 2, 0 },
    { "line added after a break", "x\r\ny", "x\r\n\r\ny", true, 3, 0, 2 },
    { "break appended", "\r\n", "\r\n\r\n", true, 2, 0, 2 },
    { "break removed", "a\r\nb", "ab", true, 1, 2, 0 },
    { "empty line removed", "a\r\n\r\nb", "a\r\nb", true, 3, 2, 0 },
    { "last break removed", "a\r\n", "a", true, 1, 2, 0 },
    { "first break removed", "\r\na", "a", true, 0, 2, 0 },
    { "break becomes a letter", "a\r\nb", "axb", true, 1, 2, 1 },
    { "letter becomes a break", "axb", "a\r\nb", true, 1, 1, 2 },
    { "line changed between breaks", "one\r\ntwo\r\n", "one\r\nTWO\r\n", true, 5, 3, 3 },
    { "breaks only, one more", "\r\n\r\n", "\r\n\r\n\r\n", true, 4, 0, 2 },
    // Texts that break the line rule: the span still keeps CR LF whole.
    { "prefix ends on a CR", "a\r\nb", "a\rb", true, 1, 2, 1 },
    { "suffix starts on an LF", "a\r\nb", "a\nb", true, 1, 2, 1 },
    { "both ends at breaks", "\r\nX\r\n", "\rY\n", true, 0, 5, 3 },
    { "a CR LF becomes an LF", "\r\n", "\n", true, 0, 2, 1 },
    { "a CR LF becomes a CR", "ab\r\n", "ab\r", true, 2, 2, 1 },
    { "an LF becomes a CR LF", "a\nb", "a\r\nb", true, 1, 1, 2 },
};

bool insideBreak(const std::string& text, size_t pos)
{
    return pos > 0 && pos < text.size() && text[pos - 1] == '\r' && text[pos] == '\n';
}

// What any differing span must satisfy: the cut-off ends agree, putting the
// new middle into the old text gives the new text, and no CR LF is split.
void expectValidSpan(const std::string& oldText, const std::string& newText)
{
    size_t prefix = 99, oldLength = 99, newLength = 99;
    const bool differs = engine::DifferingSpan(oldText, newText, prefix, oldLength, newLength);
    EXPECT_EQ(differs, oldText != newText);
    ASSERT_LE(prefix + oldLength, oldText.size());
    ASSERT_LE(prefix + newLength, newText.size());
    const size_t suffix = oldText.size() - prefix - oldLength;
    ASSERT_EQ(suffix, newText.size() - prefix - newLength);
    EXPECT_EQ(oldText.substr(0, prefix), newText.substr(0, prefix));
    EXPECT_EQ(oldText.substr(prefix + oldLength), newText.substr(prefix + newLength));
    std::string rebuilt = oldText;
    rebuilt.replace(prefix, oldLength, newText.substr(prefix, newLength));
    EXPECT_EQ(rebuilt, newText);
    for (size_t cut : { prefix, prefix + oldLength })
        EXPECT_FALSE(insideBreak(oldText, cut)) << cut;
    for (size_t cut : { prefix, prefix + newLength })
        EXPECT_FALSE(insideBreak(newText, cut)) << cut;
}

} // namespace

TEST(DifferingSpan, Table)
{
    for (const SpanCase& c : kSpanCases) {
        SCOPED_TRACE(c.name);
        size_t prefix = 99, oldLength = 99, newLength = 99;
        EXPECT_EQ(engine::DifferingSpan(c.oldText, c.newText, prefix, oldLength, newLength), c.differs);
        EXPECT_EQ(prefix, c.prefix);
        EXPECT_EQ(oldLength, c.oldLength);
        EXPECT_EQ(newLength, c.newLength);
        expectValidSpan(c.oldText, c.newText);
    }
}

TEST(DifferingSpan, RandomPairsGiveValidSpans)
{
    std::mt19937 engine(3);
    auto below = [&engine](size_t n) { return n == 0 ? 0 : std::uniform_int_distribution<size_t>(0, n - 1)(engine); };
    // Few distinct bytes, so that prefixes and suffixes run long and often
    // end at a CR or an LF.
    static const char kPool[] = { 'a', 'b', '\r', '\n' };
    auto text = [&](size_t n) {
        std::string out;
        for (size_t i = 0; i < n; ++i)
            out += kPool[below(4)];
        return out;
    };
    for (int round = 0; round < 3000; ++round) {
        const std::string oldText = text(below(40));
        std::string newText = oldText;
        const size_t pos = below(newText.size() + 1);
        newText.replace(pos, below(newText.size() - pos + 1), text(below(6)));
        SCOPED_TRACE(testing::PrintToString(oldText) + " -> " + testing::PrintToString(newText));
        ASSERT_NO_FATAL_FAILURE(expectValidSpan(oldText, newText));
    }
}

TEST(DifferingSpan, LargeTexts)
{
    std::string oldText;
    for (size_t i = 0; oldText.size() < 8 * 1024 * 1024; ++i)
        oldText += (i % 61 == 60) ? std::string("\r\n") : std::string(1, char('a' + i % 23));
    size_t prefix = 0, oldLength = 0, newLength = 0;

    EXPECT_FALSE(engine::DifferingSpan(oldText, oldText, prefix, oldLength, newLength));
    EXPECT_EQ(prefix, oldText.size());

    std::string newText = oldText;
    const size_t middle = oldText.size() / 2 + 12345;
    newText[middle] = 'Z';
    ASSERT_NE(oldText[middle], 'Z');
    EXPECT_TRUE(engine::DifferingSpan(oldText, newText, prefix, oldLength, newLength));
    EXPECT_EQ(prefix, middle);
    EXPECT_EQ(oldLength, 1u);
    EXPECT_EQ(newLength, 1u);

    newText = oldText;
    newText.insert(7, "inserted");
    newText.erase(newText.size() - 5000, 3);
    EXPECT_TRUE(engine::DifferingSpan(oldText, newText, prefix, oldLength, newLength));
    ASSERT_NO_FATAL_FAILURE(expectValidSpan(oldText, newText));
}

// Past its limit the history drops its oldest steps, always keeping the
// last one; the text undoes as far back as the steps kept reach.
TEST(UndoHistory, ALimitDropsTheOldestSteps)
{
    Session session("0123456789");
    session.history.SetLimit(25);
    session.other(0, 0, "aaaaa");    // 5 inserted: 5 held
    session.other(0, 0, "bbbbb");    // 10
    session.other(0, 0, "ccccc");    // 15
    session.other(0, 0, "dddddddddddd"); // 27 > 25: the first step goes
    EXPECT_EQ(session.history.HeldBytes(), 22u);
    ASSERT_NE(session.undo(), nullptr);
    ASSERT_NE(session.undo(), nullptr);
    ASSERT_NE(session.undo(), nullptr);
    EXPECT_EQ(session.text, "aaaaa0123456789");
    EXPECT_FALSE(session.history.CanUndo());
    // Redo still goes forward over every step kept.
    while (session.redo()) {
    }
    EXPECT_EQ(session.text, "ddddddddddddcccccbbbbbaaaaa0123456789");

    // A step larger than the limit on its own is kept, and alone.
    session.other(0, 0, std::string(30, 'e'));
    EXPECT_EQ(session.history.HeldBytes(), 30u);
    ASSERT_NE(session.undo(), nullptr);
    EXPECT_FALSE(session.history.CanUndo());
    EXPECT_EQ(session.text, "ddddddddddddcccccbbbbbaaaaa0123456789");
}

// The saved text among the dropped steps can no longer be reached.
TEST(UndoHistory, ASavedPointDroppedIsGone)
{
    Session session("saved");
    session.history.SetLimit(10);
    EXPECT_TRUE(session.history.AtSaved());
    session.other(5, 0, "12345");
    session.other(10, 0, "6789");
    EXPECT_FALSE(session.history.AtSaved());
    session.undo();
    session.undo();
    EXPECT_EQ(session.text, "saved");
    EXPECT_TRUE(session.history.AtSaved()); // both steps were kept
    session.redo();
    session.redo();
    session.other(14, 0, "ab"); // 11 > 10: the step after the saved text goes
    session.undo();
    session.undo();
    EXPECT_EQ(session.text, "saved12345");
    EXPECT_FALSE(session.history.CanUndo());
    EXPECT_FALSE(session.history.AtSaved());
}

// ---- Large changes: undone and redone by trading whole texts ---------------

namespace {

// A text over the span from which a removal is kept as the text it came
// from rather than copied.
std::string largeText()
{
    std::string text;
    while (text.size() < 3 * 1024 * 1024)
        text += "the quick brown fox\r\n";
    return text;
}

const char* firstByte(const engine::Editor& editor)
{
    const std::vector<std::string_view> pieces = editor.Buffer().Pieces();
    return pieces.empty() ? nullptr : pieces.front().data();
}

} // namespace

// Ctrl+Z and Ctrl+Y of a large removal, of typing over a large selection
// and of a whole new text each give back the exact texts, and the first
// undo gives back the very bytes the text was held in: nothing was copied.
TEST(UndoSteps, LargeChangesTradeWholeTexts)
{
    const std::string opened = largeText();
    const size_t middle = opened.size() / 2 - opened.size() / 2 % 21;
    struct Case {
        const char* name;
        std::string script;
        std::string edited;
        size_t steps; // Ctrl+Z down to the text as opened
    } cases[] = {
        {"typing over everything", "{SelectAll}new", "new", 1},
        {"a large cut", "{Select 21 " + std::to_string(middle) + "}{Cut}",
         opened.substr(0, 21) + opened.substr(middle), 1},
        {"a large cut, then typing", "{Select 0 " + std::to_string(middle) + "}{Cut}ab",
         "ab" + opened.substr(middle), 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        User user(opened, 0);
        const char* held = firstByte(user.editor);
        ASSERT_NO_FATAL_FAILURE(user.run(c.script));
        ASSERT_EQ(user.text(), c.edited);
        for (size_t i = 0; i < c.steps; ++i)
            ASSERT_TRUE(user.editor.Undo());
        ASSERT_EQ(user.text(), opened);
        EXPECT_EQ(firstByte(user.editor), held);
        EXPECT_FALSE(user.editor.Modified());
        for (size_t i = 0; i < c.steps; ++i)
            ASSERT_TRUE(user.editor.Redo());
        EXPECT_EQ(user.text(), c.edited);
        EXPECT_TRUE(user.editor.Modified());
    }
}

TEST(UndoSteps, AWholeNewTextIsUndoneByTradingTexts)
{
    const std::string opened = largeText();
    User user(opened, 5);
    const char* held = firstByte(user.editor);
    std::string changed = opened;
    std::replace(changed.begin(), changed.end(), 'o', '0');
    ASSERT_TRUE(user.editor.ReplaceAll(std::string(changed)));
    const char* replaced = firstByte(user.editor);
    ASSERT_TRUE(user.editor.Undo());
    EXPECT_EQ(user.text(), opened);
    EXPECT_EQ(firstByte(user.editor), held);
    ASSERT_TRUE(user.editor.Redo());
    EXPECT_EQ(user.text(), changed);
    EXPECT_EQ(firstByte(user.editor), replaced);
}

// A whole new text readied beside the editor (as a worker thread does for
// Replace All and the conversions) is put in as the same one step as the
// text itself would be: whole when most of it differs, as its differing
// span otherwise; undone, the text is as before and the selection as the
// text's own step gives it back.
TEST(UndoSteps, AReadiedWholeTextIsOneStepAsTheTextItselfWouldBe)
{
    const std::string opened = largeText();
    std::string most = opened;
    std::replace(most.begin(), most.end(), 'o', '0');
    std::string little = opened;
    little.replace(opened.size() / 2, 3, "\r\nX");
    const struct {
        const char* name;
        std::string text;
        bool breaksKnown;
    } cases[] = {
        {"most of the text differs", most, true},
        {"most differs, breaks counted on loading", most, false},
        {"a little differs, with a new line break", little, false},
        {"the same text", opened, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        User readied(opened, 7);
        User direct(opened, 7);
        const size_t breaks = size_t(std::count(c.text.begin(), c.text.end(), '\n'));
        engine::WholeText whole(readied.editor.ContiguousText(), c.text,
                                c.breaksKnown ? breaks : engine::WholeText::kUncounted);
        const bool differs = c.text != opened;
        EXPECT_EQ(whole.Differs(), differs);
        EXPECT_EQ(readied.editor.ReplaceAll(std::move(whole)), differs);
        EXPECT_EQ(direct.editor.ReplaceAll(std::string(c.text)), differs);
        EXPECT_EQ(readied.text(), c.text);
        EXPECT_EQ(readied.editor.Buffer().LineCount(), breaks + 1);
        EXPECT_EQ(readied.editor.Caret(), direct.editor.Caret());
        EXPECT_EQ(readied.editor.Modified(), differs);
        EXPECT_EQ(readied.editor.ReplaceAll(std::move(whole)), false) << "put in twice";
        if (!differs)
            continue;
        ASSERT_TRUE(readied.editor.Undo());
        ASSERT_TRUE(direct.editor.Undo());
        EXPECT_EQ(readied.text(), opened);
        EXPECT_EQ(readied.editor.Sel().anchor, direct.editor.Sel().anchor);
        EXPECT_EQ(readied.editor.Sel().caret, direct.editor.Sel().caret);
        EXPECT_FALSE(readied.editor.CanUndo());
        ASSERT_TRUE(readied.editor.Redo());
        EXPECT_EQ(readied.text(), c.text);
    }
}

// The text a step holds for undo shares its bytes with the text being
// edited: a conversion in place writes a copy, never the bytes the step
// holds, so undoing both gives the text as opened.
TEST(UndoSteps, AConversionInPlaceLeavesTheHeldTextAlone)
{
    const std::string opened = largeText();
    User user(opened, 0);
    const size_t cut = 2 * 1024 * 1024 + 21 * 3;
    ASSERT_NO_FATAL_FAILURE(user.run("{Select 21 " + std::to_string(cut) + "}{Cut}{Upper}"));
    std::string upper = opened.substr(0, 21) + opened.substr(cut);
    std::transform(upper.begin(), upper.end(), upper.begin(),
                   [](char c) { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c; });
    ASSERT_EQ(user.text(), upper);
    ASSERT_TRUE(user.editor.Undo());
    EXPECT_EQ(user.text(), opened.substr(0, 21) + opened.substr(cut));
    ASSERT_TRUE(user.editor.Undo());
    EXPECT_EQ(user.text(), opened);
    ASSERT_TRUE(user.editor.Redo());
    ASSERT_TRUE(user.editor.Redo());
    EXPECT_EQ(user.text(), upper);
}

// The same through the steps that trade whole texts: typing over a large
// selection, and a whole new text.
TEST(UndoSteps, ATradedWholeTextComesBackWithItsNumber)
{
    const std::string opened = largeText();
    User user(opened, 0);
    const uint64_t first = user.editor.TextState();
    ASSERT_NO_FATAL_FAILURE(user.run("{SelectAll}new"));
    const uint64_t typed = user.editor.TextState();
    std::string changed = opened;
    std::replace(changed.begin(), changed.end(), 'o', '0');
    ASSERT_TRUE(user.editor.Undo());
    ASSERT_TRUE(user.editor.ReplaceAll(std::string(changed)));
    const uint64_t replaced = user.editor.TextState();
    EXPECT_NE(replaced, first);
    EXPECT_NE(replaced, typed);
    EXPECT_NE(typed, first);
    ASSERT_TRUE(user.editor.Undo());
    EXPECT_EQ(user.editor.TextState(), first);
    ASSERT_TRUE(user.editor.Redo());
    EXPECT_EQ(user.editor.TextState(), replaced);
    EXPECT_EQ(user.text(), changed);
}

// Undo of a step over the whole text (Replace All, a conversion) gives back
// the selection or the bare caret exactly as they stood, wherever the last
// change lay, and Redo the place the step left; on every road such a step
// takes: its differing span kept, the whole text traded, bytes converted in
// place.
TEST(UndoSteps, AWholeTextStepGivesBackThePlaceAsItStood)
{
    std::string opened;
    for (int line = 0; line < 40; ++line)
        opened += "the quick brown fox\r\n"; // 21 bytes a line
    // Only the last lines differ: the step keeps the differing span.
    std::string atTheEnd = opened;
    atTheEnd.replace(30 * 21 + 16, 3, "cat");
    atTheEnd.replace(39 * 21 + 16, 3, "dog");
    // Every line differs: the step trades the whole texts.
    std::string everywhere = opened;
    std::replace(everywhere.begin(), everywhere.end(), 'o', '0');
    std::string upper = opened;
    std::transform(upper.begin(), upper.end(), upper.begin(), [](char c) { return char(c >= 'a' && c <= 'z' ? c - 32 : c); });
    const struct {
        const char* name;
        const std::string* replacement; // null: {Upper}, a conversion in place
    } steps[] = {{"the last lines replaced", &atTheEnd}, {"every line replaced", &everywhere}, {"converted in place", nullptr}};
    const struct {
        const char* name;
        Selection place;
    } places[] = {{"a bare caret", {110, 110}}, {"a selection", {100, 115}}, {"a selection made backwards", {115, 100}},
                  {"the caret at the start", {0, 0}}};
    for (const auto& step : steps) {
        for (const auto& place : places) {
            SCOPED_TRACE(std::string(step.name) + ", " + place.name);
            User user(opened, 0);
            user.editor.Select(place.place.anchor, place.place.caret);
            if (step.replacement)
                ASSERT_TRUE(user.editor.ReplaceAll(std::string(*step.replacement)));
            else
                ASSERT_NO_FATAL_FAILURE(user.run("{Upper}"));
            ASSERT_EQ(user.text(), step.replacement ? *step.replacement : upper);
            // A new text leaves the bare caret at its offset; a conversion
            // leaves the selection as it was.
            const Selection after = step.replacement ? Selection{place.place.caret, place.place.caret} : place.place;
            EXPECT_EQ(user.editor.Sel().anchor, after.anchor);
            EXPECT_EQ(user.editor.Sel().caret, after.caret);
            ASSERT_TRUE(user.editor.Undo());
            ASSERT_EQ(user.text(), opened);
            EXPECT_EQ(user.editor.Sel().anchor, place.place.anchor);
            EXPECT_EQ(user.editor.Sel().caret, place.place.caret);
            ASSERT_TRUE(user.editor.Redo());
            EXPECT_EQ(user.editor.Sel().anchor, after.anchor);
            EXPECT_EQ(user.editor.Sel().caret, after.caret);
        }
    }
}
