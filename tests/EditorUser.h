#pragma once
// A user's actions on the editor's document, written as a short script, for
// the tests of the Qt-free editor. Each action calls what the view calls for
// the key, click or command it stands for.

#include "engine/Editor.h"

#include <gtest/gtest.h>

#include <string>

namespace testsupport {

// A user working on the editor's document. A script is typed one byte at a
// time, as keys come, except for the actions in braces:
//   {Left} {Right} {Shift+Left} {Ctrl+Left} {Ctrl+Right} {Ctrl+Home}
//   {Ctrl+End} {SelectAll} {Click N}
//   {Select A C}                          the caret or the selection moves
//   {Backspace} {Delete} {Ctrl+Backspace} {Ctrl+Delete} {Enter}
//   {Paste XY} {Cut}                      clipboard edits
//   {Upper}                               a conversion in place (a-z to A-Z)
//   {Whole XY}                            a conversion of the whole text to XY
//   {Save} {Language}                     the text saved; the input language switched
//   {Undo} {Redo}
class User {
public:
    User(const std::string& opened, size_t caret, size_t capacity = engine::Editor::kDefaultCapacity)
        : editor(capacity)
    {
        editor.Load(opened);
        editor.Select(caret, caret);
    }

    void run(const std::string& script)
    {
        size_t at = 0;
        while (at < script.size()) {
            if (script[at] != '{') {
                editor.ReplaceSelection(script.substr(at, 1), engine::EditKind::Typing);
                ++at;
                continue;
            }
            const size_t close = script.find('}', at);
            ASSERT_NE(close, std::string::npos) << script;
            ASSERT_NO_FATAL_FAILURE(act(script.substr(at + 1, close - at - 1)));
            at = close + 1;
        }
    }

    std::string text() const { return editor.Buffer().Copy(0, editor.Size()); }

    engine::Editor editor;

private:
    void act(const std::string& action)
    {
        const size_t space = action.find(' ');
        const std::string name = action.substr(0, space);
        const std::string argument = space == std::string::npos ? std::string() : action.substr(space + 1);
        const size_t caret = editor.Caret();
        if (name == "Left")
            editor.MoveCaret(editor.PrevChar(caret), false);
        else if (name == "Right")
            editor.MoveCaret(editor.NextChar(caret), false);
        else if (name == "Shift+Left")
            editor.MoveCaret(editor.PrevChar(caret), true);
        else if (name == "Ctrl+Left")
            editor.MoveCaret(editor.PrevWord(caret), false);
        else if (name == "Ctrl+Right")
            editor.MoveCaret(editor.NextWord(caret), false);
        else if (name == "Ctrl+Home")
            editor.MoveCaret(0, false);
        else if (name == "Ctrl+End")
            editor.MoveCaret(editor.Size(), false);
        else if (name == "SelectAll")
            editor.Select(0, editor.Size());
        else if (name == "Click")
            editor.Select(std::stoul(argument), std::stoul(argument));
        else if (name == "Select")
            editor.Select(std::stoul(argument), std::stoul(argument.substr(argument.find(' ') + 1)));
        else if (name == "Backspace")
            editor.DeleteBackward();
        else if (name == "Delete")
            editor.DeleteForward();
        else if (name == "Ctrl+Backspace")
            editor.Delete(editor.PrevWord(caret), caret);
        else if (name == "Ctrl+Delete")
            editor.Delete(caret, editor.NextWord(caret));
        else if (name == "Enter")
            editor.ReplaceSelection("\r\n", engine::EditKind::Other);
        else if (name == "Paste")
            editor.ReplaceSelection(argument, engine::EditKind::Other);
        else if (name == "Cut")
            editor.ReplaceSelection({}, engine::EditKind::Other);
        else if (name == "Upper")
            editor.TransformInPlace(upperCase);
        else if (name == "Whole")
            editor.ReplaceAll(std::string_view(argument));
        else if (name == "Save")
            editor.SetModified(false);
        else if (name == "Language")
            editor.EndTypingRun();
        else if (name == "Undo")
            editor.Undo();
        else if (name == "Redo")
            editor.Redo();
        else
            FAIL() << "no such action: " << action;
    }

    static void upperCase(char* bytes, size_t length)
    {
        for (size_t i = 0; i < length; ++i)
            if (bytes[i] >= 'a' && bytes[i] <= 'z')
                bytes[i] = char(bytes[i] - 'a' + 'A');
    }
};

} // namespace testsupport
