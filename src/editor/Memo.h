#pragma once
// The editor control: a multi-line plain-text editor whose text is 8-bit
// Windows-1251 with CR LF line breaks. The window works with it only through
// these operations; the engine underneath (the text buffer, its history,
// the layout and the view) is private to it.

#include "engine/ByteSearch.h"
#include "engine/Editor.h"
#include "engine/LineBreaks.h"
#include "text/forms.h"

#include <QFont>
#include <QKeySequence>
#include <QList>
#include <QPoint>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

class QMenu;
class QPrinter;

namespace files {
struct DocumentText;
}

namespace spelling {
class SpellChecker;
} // namespace spelling

namespace editor {

class TextView;
class Memo;

// How a file was read: its form, and when it could not be read exactly in
// it, why (for the status bar; empty otherwise).
struct FileForm {
    cyrillic::DocumentForm form;
    QString note;
};

// The document file side of the editor: reading and writing whole files.
class MemoLines {
public:
    explicit MemoLines(Memo& memo) : m_memo(memo) {}
    // Reads the file, finding its form (or in the encoding given) and
    // decoding it into Windows-1251; CR LF stays one break, every other CR
    // or LF becomes CR LF. A file that would not encode back to its bytes
    // exactly is read as Windows-1251 bytes. Raises Error "Cannot open file
    // %s", "Stream read error" or "Text exceeds memo capacity".
    FileForm LoadFromFile(const QString& fileName, std::optional<cyrillic::Encoding> encoding = std::nullopt);
    // A document read from its file elsewhere (on another thread), its line
    // breaks put under the rule and its line index built there, so that
    // loading it, as LoadFromFile would, costs the window next to nothing.
    struct Readied {
        engine::TextBuffer text;
        FileForm form;
    };
    // On any thread. Raises Error "Text exceeds memo capacity" when the
    // text with its breaks made CR LF passes maxBytes (the editor's
    // capacity unless given), or "Stream read error" when the progress
    // watch stops it.
    static Readied Ready(files::DocumentText&& document);
    static Readied Ready(files::DocumentText&& document, qint64 maxBytes);
    FileForm Load(Readied&& document);
    // Writes the text encoded in the form (Windows-1251 with CR LF: byte for
    // byte), keeping the file's owner, links and attributes. Raises Error
    // "Cannot create file %s" or "Stream write error", with the file's name
    // and the system's reason on a second line, or, writing nothing, one
    // that names the characters the form's encoding lacks.
    void SaveToFile(const QString& fileName, cyrillic::DocumentForm form = {}) const;

private:
    Memo& m_memo;
};

class Memo : public QWidget {
    Q_OBJECT
public:
    // The largest text the editor holds, in bytes.
    static constexpr qint64 MaxTextBytes = qint64(engine::Editor::kDefaultCapacity);

    explicit Memo(QWidget* parent = nullptr);
    ~Memo() override;

    std::string Text() const;
    void SetText(std::string_view text);   // only when different; undoable
    // Transforms the whole text in place, byte for byte, without changing
    // its length (code page recoding): one undoable change, or none when
    // nothing differs. The transform gets the text in consecutive pieces and
    // must map CR and LF to themselves.
    void TransformText(const std::function<void(char* bytes, size_t length)>& transform);
    // Replaces the whole text by what `convert` makes of it
    // (transliteration): one undoable change, or none when nothing differs.
    // Neither text is copied whole on the way.
    void ConvertText(const std::function<std::string(std::string_view text)>& convert);
    // Lets `read` look at the whole text without copying it; the view is
    // valid only during the call.
    void ReadText(const std::function<void(std::string_view text)>& read) const;
    // The whole text as one piece, without copying it, for work that reads
    // it on another thread: valid until the text next changes, so nothing
    // may change it meanwhile.
    std::string_view HeldText();
    // Whether the text is held as one piece, which HeldText then gives
    // without copying; after edits it is held in several.
    bool HeldWhole() const;
    // The text of a snapshot joined into one piece, with its line index:
    // on any thread, for TakeJoined, so that a long text's join never holds
    // the window.
    static engine::TextBuffer Joined(const engine::TextBuffer& snapshot) { return snapshot.Joined(); }
    // Takes the joined text in place of its pieces, when the text has not
    // changed since the snapshot; nothing else changes.
    void TakeJoined(engine::TextBuffer&& joined);
    // Lets `read` look at the whole text piece by piece, in order, as it is
    // held: nothing is joined or copied.
    void ReadPieces(const std::function<void(std::string_view piece)>& read) const;
    MemoLines Lines() { return MemoLines(*this); }
    void Clear();
    // The text's length in bytes, without copying it.
    size_t TextLength() const;
    // [pos, pos + length) of the text, copied.
    std::string TextAt(size_t pos, size_t length) const;
    // The text as it is now, for a reader on another thread: nothing is
    // copied, whatever its size, and later edits leave it as it is.
    std::shared_ptr<const engine::TextBuffer> Snapshot() const;
    // Told of every change of the text as it happens, undo, redo and
    // conversions included: the span [pos, pos + removed) now holds the
    // `inserted` bytes at pos (TextAt copies them when they are wanted).
    // Loading or clearing the whole text is not an edit.
    using EditObserver = std::function<void(size_t pos, size_t removed, size_t inserted)>;
    void SetEditObserver(EditObserver observer);

    std::string SelText() const;
    void SetSelText(std::string_view text);
    // Inserts one byte as if typed: replaces the selection and joins the
    // typing run for undo. No key mapping applies.
    void TypeCharacter(unsigned char code);
    int SelStart() const;                  // in bytes of Text()
    int SelLength() const;
    void SetSelStart(int start);           // collapses the selection
    void SetSelLength(int length);         // from SelStart
    void SelectAll();

    void CutToClipboard();
    void CopyToClipboard();
    void PasteFromClipboard();
    void Undo();
    void Redo();

    // Whether the text differs from what was opened or saved; an undo or
    // redo back to that text clears it. Clearing it marks the text as saved
    // (and ends the typing run); setting it says the file does not hold the
    // text, whatever the history says.
    bool Modified() const;
    void SetModified(bool modified);
    // The text as it stands, as a number: each edit gives a new one, and an
    // undo or redo gives back the one the text had then. Equal numbers are
    // the same text.
    uint64_t TextState() const;
    // Ends the typing run: what is typed next is undone on its own.
    void EndTypingRun();
    QPoint CaretPos() const;               // x column, y line; both from 0
    bool WordWrap() const;
    void SetWordWrap(bool wrap);
    QFont Font() const;
    void SetFont(const QFont& font);

    // Looks for pattern (Windows-1251, one line) from the end of the
    // selection down to the end of the text, without wrapping round; selects
    // the first match and scrolls to it. Tells whether there was one; when
    // there is none, nothing changes. A space and a no-break space find
    // each other.
    bool FindNext(std::string_view pattern, bool matchCase, bool wholeWord);
    // How Find looks: up or down from the selection, and whether it goes on
    // from the other end of the text once it reaches one.
    using SearchOptions = engine::FindOptions;
    // Looks for pattern down from the end of the selection (or up from its
    // start: a match that ends there at the latest); with wrapping, on from
    // the other end. Selects the match and scrolls to it; tells whether
    // there was one. When there is none, nothing changes.
    bool Find(std::string_view pattern, const SearchOptions& options);
    // The same search from the selection, made to be searched a stretch at
    // a time: here by FindStep, or beside the window in a Snapshot.
    engine::FindSteps StartFind(std::string_view pattern, const SearchOptions& options) const;
    // Searches up to `bytes` more of the text; true once the search is over.
    bool FindStep(engine::FindSteps& steps, size_t bytes) const;
    // Selects the match `steps` found and scrolls to it; false when it found
    // none, when nothing changes.
    bool SelectFound(const engine::FindSteps& steps);
    // Whether the selection is exactly a match of pattern.
    bool SelectionMatches(std::string_view pattern, bool matchCase, bool wholeWord) const;
    // Replaces every match in the whole text, as one undoable step; tells
    // how many. The caret keeps its offset. Raises Error "Text exceeds memo
    // capacity" when the result would not fit, leaving the text as it was.
    int ReplaceAll(std::string_view pattern, std::string_view replacement, bool matchCase, bool wholeWord);
    // Readies a whole new text made from `held` (what HeldText gave, while
    // the text stays as it was) for PutWholeText: its line breaks are put
    // under the rule, and where it differs is found, and its line index
    // built, on the calling thread, which may be a worker's. Raises Error
    // "Text exceeds memo capacity" when it would not fit. `breaks`, when
    // known, says that `text` follows the rule already with so many line
    // breaks, which spares a pass over it.
    static engine::WholeText ReadyWholeText(std::string_view held, std::string text,
                                            size_t breaks = engine::WholeText::kUncounted);
    // Puts in a readied text as one undoable step (none when nothing
    // differs), at next to no cost; the caret keeps its offset.
    void PutWholeText(engine::WholeText&& text);

    // Lines, numbered from 0 here.
    int LineCount() const;
    // Puts the caret at the start of the line and scrolls it into view.
    void GoToLine(int line);

    bool CanUndo() const;
    bool CanRedo() const;
    // Drops what could be redone, as the next change would.
    void DropRedo();

    // The text's size on screen, in steps from the font's own size (the
    // font stays what SetFont gave). Not remembered, like the font.
    void ZoomIn();
    void ZoomOut();
    void ResetZoom();
    int ZoomPercent() const;
    // Prints the whole text in the editor's font inside the printer's page
    // margins, long lines wrapped at the page width; honours the printer's
    // page ranges. Raises Error when the printer cannot start.
    void Print(QPrinter* printer) const;

    // The context menu shown on a right click. On a misspelt word it comes
    // after the word's suggestions, each replacing the word as one undoable
    // step, "Ignore", which leaves the word unmarked for the rest of the
    // run, and "Add to Dictionary", which keeps it in the checker's personal
    // dictionary.
    void SetPopupMenu(QMenu* menu);

    // Spell checking: the misspelt words of the rows on screen get a red
    // wavy underline. The checker stays the caller's and must outlive its
    // use here (null: none). Checking is off until turned on.
    void SetSpellChecker(spelling::SpellChecker* checker);
    void SetSpellChecking(bool on);
    bool SpellChecking() const;
    // Key combinations that belong to the window's commands: the editor never
    // acts on them, even while the command is disabled.
    void SetReservedKeys(const QList<QKeySequence>& keys);

signals:
    void changed();                         // after every change of the text
    void keyDown(int key, Qt::KeyboardModifiers modifiers);
    // Before a typed character goes in: key is its keyboard code (see
    // Win1251::inputCode), typed the character itself.
    void keyPress(unsigned char& key, QChar typed);
    void caretMoved();
    void selectionChanged();
    // An edit the editor refused (typing, a paste or a drop beyond its
    // capacity), with the reason; the text is unchanged.
    void failed(const QString& message);
    // Typing, a paste or a drop just put in '?' for characters that
    // Windows-1251 lacks: these, in order. Comes after the edit's changed().
    void lacked(const QString& characters);
    // The zoom changed, to this percentage of the font's own size.
    void zoomChanged(int percent);

public:
    // The input method's questions, answered by the view underneath.
    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;

protected:
    bool event(QEvent* event) override;

private:
    friend class MemoLines;
    friend class TextView;
    // Returns the number of line breaks the text then has.
    static size_t normalizeWithin(std::string& text);
    std::string typed(const QString& text);
    bool isReserved(const QKeyEvent* event) const;
    void forward(QEvent* event);

    void zoomBy(int steps);
    void showZoomedFont();

    TextView* m_view;
    QFont m_font;      // as SetFont gave it
    int m_zoomStep = 0; // index into the zoom steps, from their 100 %
    QList<QKeySequence> m_reserved;
    QMenu* m_popup = nullptr;
    bool m_forwarding = false;
    QString m_lacked; // by the characters being typed, until they go in
    EditObserver m_observer;
};

} // namespace editor
