#pragma once
// The editor's view: paints the rows on screen and turns keys, the mouse,
// input methods, drags and the clipboard into edits of the document. Only
// the rows in view are ever laid out.

#include "TextLayout.h"
#include "engine/Editor.h"
#include "spelling/Words.h"

#include <QAbstractScrollArea>
#include <QBasicTimer>
#include <QPoint>
#include <QString>

#include <optional>
#include <string>
#include <vector>

class QMenu;

namespace spelling {
class SpellChecker;
} // namespace spelling

namespace editor {

class Memo;

class TextView : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit TextView(Memo* memo);

    engine::Editor& Document() { return m_editor; }
    const engine::Editor& Document() const { return m_editor; }
    const TextLayout& Layout() const { return m_layout; }

    void SetWordWrap(bool wrap);
    bool WordWrap() const { return m_wrap; }
    // Scrolls as little as needed to show the caret.
    void EnsureCaretVisible();
    // The caret's rectangle in viewport coordinates.
    QRect CaretRect() const;

    void Cut();
    void Copy() const;
    void Paste();
    // Inserts text from outside (clipboard, drops) as Windows-1251.
    void InsertForeign(const QString& text);
    void InsertTyped(const std::string& bytes);

    // For assistive technology
    // The box of the character at pos in viewport coordinates; a line break
    // and the end of the text get a space's width where the caret would be.
    QRect CharacterRect(size_t pos) const;
    // The character under a point of the viewport: the one whose box holds
    // it, or the row's end when the point lies past the row's text.
    size_t PositionAt(const QPoint& viewportPoint) const;
    // Scrolls to show [from, to), its start first when both do not fit.
    void ShowSpan(size_t from, size_t to);

    // Spell checking of the rows on screen (the checker is not owned).
    void SetSpellChecker(spelling::SpellChecker* checker);
    void SetSpellChecking(bool on);
    bool SpellChecking() const { return m_spellingOn; }

signals:
    void textChanged();
    void caretMoved();
    void selectionChanged();

protected:
    bool event(QEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void scrollContentsBy(int dx, int dy) override;
    void keyPressEvent(QKeyEvent* e) override;
    void inputMethodEvent(QInputMethodEvent* e) override;
    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;
    void contextMenuEvent(QContextMenuEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void timerEvent(QTimerEvent* e) override;
    void changeEvent(QEvent* e) override;
    void dragEnterEvent(QDragEnterEvent* e) override;
    void dragMoveEvent(QDragMoveEvent* e) override;
    void dragLeaveEvent(QDragLeaveEvent* e) override;
    void dropEvent(QDropEvent* e) override;

private:
    friend class Memo;
    bool standardKey(QKeyEvent* e);
    void controlKey(QKeyEvent* e, unsigned char code);
    bool fitsOrSays(std::string_view bytes);
    void moveTo(size_t pos, bool extend, bool keepColumn = false);
    void moveRows(int rows, bool extend);
    void movePage(int direction, bool extend);
    size_t rowHome(size_t pos) const;
    size_t rowEnd(size_t pos) const;
    size_t posAt(const QPoint& viewportPoint) const;
    int visibleRows() const;
    void scrollRows(int rows);
    void setTop(size_t rowStart);
    void updateScrollBars();
    // Where the row holding pos is shown: the row, and how many rows below
    // the top row it lies (negative above). shown: it lies among the rows
    // in view or the one just below them. Unwrapped the count is exact at
    // any distance; wrapped only the rows in view are walked, so for a row
    // out of view it tells no more than above or below.
    struct RowPlace {
        TextLayout::Row row;
        qint64 down = 0;
        bool shown = false;
    };
    RowPlace placeOf(size_t pos) const;
    QRect rowBand(size_t pos, bool below) const;
    void measureRowsInView();
    void textReplaced(size_t pos, size_t removed, size_t inserted);
    void textReset();
    void selectionMoved();
    void restartBlink();
    void exportPrimarySelection();
    void autoScroll();
    bool isTripleClick(const QMouseEvent* e) const;
    std::pair<size_t, size_t> lineAt(size_t pos) const;
    void handleKey(QKeyEvent* e);

    // Spelling (TextViewSpelling.cpp). The misspelt words of one row's
    // bytes [from, to), found by reading [readFrom, readTo) so that words
    // reaching past either end are whole.
    struct RowMarks {
        size_t from = 0;
        size_t to = 0;
        size_t readFrom = 0;
        size_t readTo = 0;
        bool provisional = false; // the word being typed was left for later
        quint64 painted = 0;      // the paint that last used it
        std::vector<spelling::WordSpan> words; // offsets in the text
    };
    struct Misspelt {
        size_t start = 0;
        std::string word;
    };
    bool checking() const { return m_spellingOn && m_speller != nullptr; }
    const RowMarks& marksOf(const TextLayout::Row& row);
    void paintMarks(QPainter& painter, const TextLayout::Row& row, qreal left, qreal top);
    void forgetUnpaintedMarks();
    void marksReplaced(size_t pos, size_t removed, size_t inserted);
    void forgetMarks();
    void typingPaused();
    bool isBeingTyped(size_t start, size_t end) const;
    std::optional<Misspelt> misspeltAt(size_t pos, bool orEndingThere) const;
    QMenu* spellingMenu(const Misspelt& misspelt);
    void replaceWord(const Misspelt& misspelt, const std::string& with);
    qreal m_tabStop = TextLayout::kTabStop; // for the next font
    void addToDictionary(const std::string& word);

    Memo* m_memo;
    engine::Editor m_editor;
    TextLayout m_layout;
    bool m_wrap = false;
    size_t m_top = 0;               // the start of the row at the top
    bool m_settingScroll = false;
    qreal m_column = -1;            // remembered x for Up and Down; < 0: none
    qreal m_widest = 0;             // the widest row seen, for the scroll range
    bool m_caretShown = true;
    QBasicTimer m_blink;
    QBasicTimer m_scrollTimer;
    QBasicTimer m_widthTimer;      // measures long rows once typing pauses
    QPoint m_lastMouse;
    bool m_selecting = false;
    bool m_wordSelecting = false;
    std::pair<size_t, size_t> m_wordAnchor;
    // A press soon after a double click, near it, selects the whole line.
    bool m_lineSelecting = false;
    std::pair<size_t, size_t> m_lineAnchor;
    quint64 m_doubleClickTime = 0;
    QPoint m_doubleClickAt;
    bool m_doubleClicked = false;
    int m_zoomAngle = 0; // Ctrl+wheel turning not yet a whole zoom step
    QPoint m_dragStart;
    bool m_maybeDrag = false;
    size_t m_dropCaret = SIZE_MAX;
    QString m_preedit;
    size_t m_lastSelStart = 0;
    size_t m_lastSelEnd = 0;
    // Where the caret's bar was last painted: after an edit its old offset
    // may stand elsewhere, but the bar is still on the screen here.
    QRect m_lastCaretArea;
    size_t m_lineCount = 1;

    spelling::SpellChecker* m_speller = nullptr;
    bool m_spellingOn = false;
    std::vector<RowMarks> m_marks; // for rows on screen, a few more at most
    quint64 m_paints = 0;
    quint64 m_edits = 0;
    // The word at the caret is checked once typing pauses, not on every key:
    // once typing stops this long.
    QBasicTimer m_typingPause;
    static constexpr int kTypingPauseMs = 400;
};

} // namespace editor
