// The editor as assistive technology sees it: its text, caret and selection
// through the toolkit's text interfaces, edits made through them, character
// geometry, and what is announced when the text or the caret changes.

#include "MemoSupport.h"
#include "TestSupport.h"
#include "editor/Memo.h"
#include "editor/TextAccessible.h"
#include "editor/TextView.h"

#include <QAbstractScrollArea>
#include <QAccessible>
#include <QApplication>
#include <QFile>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <string>

using editor::Memo;
using testsupport::showMemo;

namespace {

// Three lines of Russian and a last one in Latin letters, Windows-1251:
//   0  "Привет, мир!"                  bytes  0..11, CR LF at 12
//   1  "Ёжик 42 бежал. Он спал."        bytes 14..36, CR LF at 37
//   2  ""                               CR LF at 39
//   3  "end"                            bytes 41..43; 44 bytes in all
const std::string kFixture = "\xCF\xF0\xE8\xE2\xE5\xF2, \xEC\xE8\xF0!\r\n"
                             "\xA8\xE6\xE8\xEA 42 \xE1\xE5\xE6\xE0\xEB. \xCE\xED \xF1\xEF\xE0\xEB.\r\n"
                             "\r\n"
                             "end";

// The expected texts are written in this source as UTF-8, while the memo holds Windows-1251 bytes.
// Comparing them therefore tests the conversion as well.
QString u(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

// Works in place and keeps the length, as a TransformText() callback gets a buffer and no way to
// resize it. Bytes outside a to z, the Cyrillic ones included, stay as they are: "end" becomes
// "END".
void upperCaseLatin(char* bytes, size_t length)
{
    for (size_t i = 0; i < length; ++i)
        if (bytes[i] >= 'a' && bytes[i] <= 'z')
            bytes[i] = char(bytes[i] - 'a' + 'A');
}

QAbstractScrollArea* viewOf(Memo& memo)
{
    return memo.findChild<QAbstractScrollArea*>();
}

// The toolkit caches the interface per object and owns it, so callers don't delete it. It belongs
// to the inner scroll area and not to the Memo around it.
QAccessibleInterface* accessibleOf(Memo& memo)
{
    return QAccessible::queryAccessibleInterface(viewOf(memo));
}

// Null when there is no interface at all or it offers no text, so the tests check the result
// before use.
QAccessibleTextInterface* textOf(Memo& memo)
{
    QAccessibleInterface* accessible = accessibleOf(memo);
    return accessible ? accessible->textInterface() : nullptr;
}

// In screen coordinates, because characterRect() and offsetAtPoint() work in those and not in the
// widget's own.
QRect globalViewport(Memo& memo)
{
    const QWidget* viewport = viewOf(memo)->viewport();
    return QRect(viewport->mapToGlobal(QPoint(0, 0)), viewport->size());
}

// Keeps, in a line each, what the editor announces: the view's notifications
// are chained to this interface exactly as the view passes them on while a
// screen reader listens, and what would go to the toolkit is written down.
class RecordingAccessible : public editor::TextAccessible {
public:
    // Takes copies of the view's three handlers before replacing them. The copies are called
    // without a check, and calling an empty std::function throws, so the view must have set all
    // three by now.
    explicit RecordingAccessible(editor::TextView* view)
        : TextAccessible(view), m_editor(view->Document()), m_replaced(m_editor.onReplaced),
          m_reset(m_editor.onReset), m_moved(m_editor.onSelection)
    {
        // The view's own handler runs first, here and in the two below, so the view is up to date
        // when the announcement is worked out.
        m_editor.onReset = [this] {
            m_reset();
            textReset();
        };
        m_editor.onReplaced = [this](size_t pos, size_t removed, size_t inserted) {
            m_replaced(pos, removed, inserted);
            textReplaced(pos, removed, inserted);
        };
        m_editor.onSelection = [this] {
            m_moved();
            selectionMoved();
        };
    }

    // Puts the view's handlers back. The lambdas hold this object's address, so an editor still
    // calling them after its end would use freed memory. The recorder therefore has to go before
    // the memo, as it does when declared after it.
    ~RecordingAccessible() override
    {
        m_editor.onReplaced = m_replaced;
        m_editor.onReset = m_reset;
        m_editor.onSelection = m_moved;
    }

    // Announcements in the order they were made. Tests clear it between steps and compare whole
    // lists where the order matters.
    QStringList told;

protected:
    // Takes the place of the last step to the toolkit: the event is written down and passed no
    // further, so the tests don't depend on a screen reader running.
    void send(QAccessibleEvent& event) override
    {
        switch (event.type()) {
        case QAccessible::TextInserted: {
            const auto& e = static_cast<QAccessibleTextInsertEvent&>(event);
            told << QStringLiteral("insert %1 %2").arg(e.changePosition()).arg(e.textInserted());
            break;
        }
        case QAccessible::TextRemoved: {
            const auto& e = static_cast<QAccessibleTextRemoveEvent&>(event);
            told << QStringLiteral("remove %1 %2").arg(e.changePosition()).arg(e.textRemoved());
            break;
        }
        case QAccessible::TextUpdated: {
            const auto& e = static_cast<QAccessibleTextUpdateEvent&>(event);
            // Both texts go into one arg() call. Chained calls would search the removed text for
            // place marks too, and a "%3" in it would be filled in by mistake.
            told << QStringLiteral("update %1 %2>%3").arg(e.changePosition()).arg(e.textRemoved(), e.textInserted());
            break;
        }
        case QAccessible::TextCaretMoved:
            told << QStringLiteral("caret %1").arg(static_cast<QAccessibleTextCursorEvent&>(event).cursorPosition());
            break;
        case QAccessible::TextSelectionChanged: {
            const auto& e = static_cast<QAccessibleTextSelectionEvent&>(event);
            told << QStringLiteral("selection %1 %2").arg(e.selectionStart()).arg(e.selectionEnd());
            break;
        }
        // Unexpected kinds are written down as well, so that an exact comparison fails on them and
        // doesn't pass over them in silence.
        default:
            told << QStringLiteral("event %1").arg(int(event.type()));
        }
    }

private:
    // Has to stay the first of these members: they are initialised in the order of declaration,
    // and the three below are copied out of it.
    engine::Editor& m_editor;
    const std::function<void(size_t, size_t, size_t)> m_replaced;
    const std::function<void()> m_reset;
    const std::function<void()> m_moved;
};

} // namespace

class TestAccessible : public QObject {
    Q_OBJECT

private slots:
    void offersTextInterfaces();
    void readsBytesAsCharacters();
    void followsCaretAndSelection();
    void textAtOffset_data();
    void textAtOffset();
    void textAroundOffset_data();
    void textAroundOffset();
    void finalLineBreakStartsAnEmptyLine();
    void editsAreUndoableChanges();
    void characterGeometry();
    void longLinesComeInPieces();
    void scrollsToSubstring();
    void announcesChanges();
    void boundsWhatIsAnnounced();
    void announcesANewText();
};

void TestAccessible::offersTextInterfaces()
{
    Memo memo;
    memo.SetText(kFixture);
    QVERIFY(showMemo(memo, QSize(400, 300)));
    memo.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&memo));
    memo.setFocus();
    // The focus was given to the memo but has to arrive at the inner view, since that is the
    // widget the interface speaks for.
    QVERIFY(viewOf(memo)->hasFocus());

    QAccessibleInterface* accessible = accessibleOf(memo);
    QVERIFY(accessible);
    QVERIFY(accessible->isValid());
    QCOMPARE(accessible->role(), QAccessible::EditableText);
    QVERIFY(accessible->textInterface());
    QVERIFY(accessible->editableTextInterface());
    const QAccessible::State state = accessible->state();
    QVERIFY(state.multiLine);
    QVERIFY(state.editable);
    QVERIFY(state.focusable);
    QVERIFY(state.focused);
    QVERIFY(!state.readOnly);

    // The interface is kept: asking again gives the same one.
    QCOMPARE(accessibleOf(memo), accessible);
}

void TestAccessible::readsBytesAsCharacters()
{
    Memo memo;
    memo.SetText(kFixture);
    QAccessibleTextInterface* text = textOf(memo);
    QVERIFY(text);

    // Offsets count bytes of the text, so CR and LF are two characters: 14 + 25 + 2 + 3 = 44.
    QCOMPARE(text->characterCount(), 44);
    QCOMPARE(text->text(0, 44), u("Привет, мир!\r\nЁжик 42 бежал. Он спал.\r\n\r\nend"));
    QCOMPARE(text->text(8, 11), u("мир"));
    QCOMPARE(text->text(10, 16), u("р!\r\nЁж"));
    // The end is exclusive and is cut to the text, so 1000 acts as 44. The two lines below hold an
    // empty range and a reversed one to an empty answer.
    QCOMPARE(text->text(41, 1000), u("end"));
    QCOMPARE(text->text(20, 20), QString());
    QCOMPARE(text->text(30, 20), QString());

    // Every byte has a character of its own, so none is lost on the way.
    std::string everyByte;
    for (int b = 1; b < 256; ++b)
        if (b != '\r' && b != '\n')
            everyByte += char(b);
    // The interface fetched above is used on after the text is replaced: it reads the current text
    // and holds no copy.
    memo.SetText(everyByte);
    QCOMPARE(text->characterCount(), int(everyByte.size()));
    const QString all = text->text(0, text->characterCount());
    QCOMPARE(all.size(), qsizetype(everyByte.size()));
    // The bytes start at 1, so a byte's place is its value less one, less the two that were
    // skipped. 0xA8 is 168 and sits at 165, and 0xFF sits at 252, the last of 253.
    QCOMPARE(all.at(0xA8 - 1 - 2), u("Ё").at(0)); // 0xA8 less the skipped CR and LF
    QCOMPARE(all.at(0xFF - 1 - 2), u("я").at(0));
}

void TestAccessible::followsCaretAndSelection()
{
    Memo memo;
    memo.SetText(kFixture);
    QAccessibleTextInterface* text = textOf(memo);
    QVERIFY(text);

    memo.SetSelStart(16);
    QCOMPARE(text->cursorPosition(), 16);
    QCOMPARE(text->selectionCount(), 0);

    memo.SetSelStart(8);
    // Setting the length moves the caret to the far end of the selection, 8 + 3 = 11, which
    // cursorPosition() reports below.
    memo.SetSelLength(3);
    QCOMPARE(text->selectionCount(), 1);
    int start = -1, end = -1;
    text->selection(0, &start, &end);
    QCOMPARE(start, 8);
    QCOMPARE(end, 11);
    QCOMPARE(text->text(start, end), u("мир"));
    QCOMPARE(text->cursorPosition(), 11);

    // This interface takes a start and an exclusive end while the memo takes a start and a length,
    // so 14 to 18 becomes 14 and 4.
    text->setSelection(0, 14, 18);
    QCOMPARE(memo.SelStart(), 14);
    QCOMPARE(memo.SelLength(), 4);
    QCOMPARE(memo.SelText(), std::string("\xA8\xE6\xE8\xEA"));

    // Takes away the marking and not the text. The caret stays at the end of the former selection,
    // 18.
    text->removeSelection(0);
    QCOMPARE(text->selectionCount(), 0);
    QCOMPARE(memo.SelLength(), 0);
    QCOMPARE(memo.SelStart(), 18);

    text->addSelection(0, 6);
    QCOMPARE(memo.SelText(), std::string("\xCF\xF0\xE8\xE2\xE5\xF2"));

    text->setCursorPosition(41);
    QCOMPARE(memo.SelStart(), 41);
    QCOMPARE(memo.SelLength(), 0);

    // Out of range: clipped to the text.
    text->setCursorPosition(1000);
    QCOMPARE(text->cursorPosition(), 44);
    // A start before the text is moved to 0 and the end is kept, so the length comes out as 6 and
    // not 11.
    text->setSelection(0, -5, 6);
    QCOMPARE(memo.SelStart(), 0);
    QCOMPARE(memo.SelLength(), 6);
}

// The boundary kinds travel as plain ints and are cast back in textAtOffset(). Start and end are
// the range reported with the text, the end exclusive.
void TestAccessible::textAtOffset_data()
{
    QTest::addColumn<int>("boundary");
    QTest::addColumn<int>("offset");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("end");

    const int chr = QAccessible::CharBoundary;
    const int word = QAccessible::WordBoundary;
    const int sentence = QAccessible::SentenceBoundary;
    const int paragraph = QAccessible::ParagraphBoundary;
    const int line = QAccessible::LineBoundary;

    QTest::newRow("char") << chr << 1 << u("р") << 1 << 2;
    // A line break is one unit though it is two characters: asked at 12 or at 13, the answer is 12
    // to 14. A reader stepping by character never stops between CR and LF.
    QTest::newRow("char line break at CR") << chr << 12 << u("\r\n") << 12 << 14;
    QTest::newRow("char line break at LF") << chr << 13 << u("\r\n") << 12 << 14;
    // Past the last character there is no unit to give, so the answer is empty at 44. Words and
    // lines differ: at the same offset they give back the last one, "end".
    QTest::newRow("char at the end") << chr << 44 << QString() << 44 << 44;

    QTest::newRow("word start") << word << 0 << u("Привет") << 0 << 6;
    QTest::newRow("word middle") << word << 3 << u("Привет") << 0 << 6;
    QTest::newRow("word comma") << word << 6 << u(",") << 6 << 7;
    // The blank is a unit of its own and is not joined to the word before it, so the words of a
    // line cover it without gaps.
    QTest::newRow("word blank") << word << 7 << u(" ") << 7 << 8;
    QTest::newRow("word after blank") << word << 9 << u("мир") << 8 << 11;
    QTest::newRow("word with Yo") << word << 14 << u("Ёжик") << 14 << 18;
    QTest::newRow("word digits") << word << 19 << u("42") << 19 << 21;
    QTest::newRow("word line break") << word << 13 << u("\r\n") << 12 << 14;
    QTest::newRow("word full stop") << word << 27 << u(".") << 27 << 28;
    QTest::newRow("word at the end") << word << 44 << u("end") << 41 << 44;

    QTest::newRow("line first") << line << 0 << u("Привет, мир!\r\n") << 0 << 14;
    QTest::newRow("line at its LF") << line << 13 << u("Привет, мир!\r\n") << 0 << 14;
    QTest::newRow("line second") << line << 14 << u("Ёжик 42 бежал. Он спал.\r\n") << 14 << 39;
    QTest::newRow("line empty") << line << 39 << u("\r\n") << 39 << 41;
    QTest::newRow("line last") << line << 42 << u("end") << 41 << 44;
    QTest::newRow("line at the end") << line << 44 << u("end") << 41 << 44;
    // Paragraphs follow the line breaks of the text, so this gives the same range as a line.
    QTest::newRow("paragraph") << paragraph << 20 << u("Ёжик 42 бежал. Он спал.\r\n") << 14 << 39;

    // The blank after the full stop belongs to the sentence before it: the stop is at 27, the
    // blank at 28, and the next sentence starts at 29.
    QTest::newRow("sentence first") << sentence << 16 << u("Ёжик 42 бежал. ") << 14 << 29;
    QTest::newRow("sentence second") << sentence << 30 << u("Он спал.\r\n") << 29 << 39;
    // A sentence also ends with its line and takes the line break along, so it reaches 14 and does
    // not stop behind the mark at 12.
    QTest::newRow("sentence of a line") << sentence << 3 << u("Привет, мир!\r\n") << 0 << 14;
}

void TestAccessible::textAtOffset()
{
    QFETCH(int, boundary);
    QFETCH(int, offset);
    QFETCH(QString, expected);
    QFETCH(int, start);
    QFETCH(int, end);

    Memo memo;
    memo.SetText(kFixture);
    QAccessibleTextInterface* text = textOf(memo);
    QVERIFY(text);
    // -2 is neither an offset nor the -1 that means "none", so a result that was never written
    // shows up in the comparison.
    int gotStart = -2, gotEnd = -2;
    QCOMPARE(text->textAtOffset(offset, QAccessible::TextBoundaryType(boundary), &gotStart, &gotEnd), expected);
    QCOMPARE(gotStart, start);
    QCOMPARE(gotEnd, end);
}

void TestAccessible::textAroundOffset_data()
{
    QTest::addColumn<bool>("after");
    QTest::addColumn<int>("boundary");
    QTest::addColumn<int>("offset");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("end");

    const int chr = QAccessible::CharBoundary;
    const int word = QAccessible::WordBoundary;
    const int sentence = QAccessible::SentenceBoundary;
    const int line = QAccessible::LineBoundary;

    // Before and after are counted from the whole unit around the offset. Offset 9 is inside the
    // word at 8 to 11, so the unit before it is the blank at 7 and the one after is the mark at
    // 11.
    QTest::newRow("word before") << false << word << 9 << u(" ") << 7 << 8;
    QTest::newRow("word after") << true << word << 9 << u("!") << 11 << 12;
    QTest::newRow("word after the line's last") << true << word << 11 << u("\r\n") << 12 << 14;
    QTest::newRow("char before a line start") << false << chr << 14 << u("\r\n") << 12 << 14;
    QTest::newRow("char after") << true << chr << 11 << u("\r\n") << 12 << 14;
    QTest::newRow("char before the end") << false << chr << 44 << u("d") << 43 << 44;
    // No unit follows, which is told as -1 and -1. That differs from asking at the end itself,
    // where textAtOffset() answers with an empty range at 44.
    QTest::newRow("char after the last") << true << chr << 43 << QString() << -1 << -1;
    QTest::newRow("line before") << false << line << 20 << u("Привет, мир!\r\n") << 0 << 14;
    QTest::newRow("line after") << true << line << 20 << u("\r\n") << 39 << 41;
    QTest::newRow("no line before the first") << false << line << 5 << QString() << -1 << -1;
    QTest::newRow("no line after the last") << true << line << 42 << QString() << -1 << -1;
    QTest::newRow("sentence after") << true << sentence << 16 << u("Он спал.\r\n") << 29 << 39;
    QTest::newRow("sentence before") << false << sentence << 30 << u("Ёжик 42 бежал. ") << 14 << 29;
}

void TestAccessible::textAroundOffset()
{
    QFETCH(bool, after);
    QFETCH(int, boundary);
    QFETCH(int, offset);
    QFETCH(QString, expected);
    QFETCH(int, start);
    QFETCH(int, end);

    Memo memo;
    memo.SetText(kFixture);
    QAccessibleTextInterface* text = textOf(memo);
    QVERIFY(text);
    const auto type = QAccessible::TextBoundaryType(boundary);
    int gotStart = -2, gotEnd = -2;
    const QString got = after ? text->textAfterOffset(offset, type, &gotStart, &gotEnd)
                              : text->textBeforeOffset(offset, type, &gotStart, &gotEnd);
    QCOMPARE(got, expected);
    QCOMPARE(gotStart, start);
    QCOMPARE(gotEnd, end);
}

void TestAccessible::finalLineBreakStartsAnEmptyLine()
{
    Memo memo;
    // Four characters that make two lines: the first covers 0 to 4 with its break, the second is
    // empty at 4.
    memo.SetText("ab\r\n");
    QAccessibleTextInterface* text = textOf(memo);
    QVERIFY(text);
    int start = -2, end = -2;
    QCOMPARE(text->textAtOffset(4, QAccessible::LineBoundary, &start, &end), QString());
    QCOMPARE(start, 4);
    QCOMPARE(end, 4);
    // The empty last line counts as a line, so it is reported at 4 to 4 and not as -1, the answer
    // for no line at all.
    QCOMPARE(text->textAfterOffset(0, QAccessible::LineBoundary, &start, &end), QString());
    QCOMPARE(start, 4);
    QCOMPARE(end, 4);
    QCOMPARE(text->textBeforeOffset(4, QAccessible::LineBoundary, &start, &end), u("ab\r\n"));
    QCOMPARE(start, 0);
    QCOMPARE(end, 4);
    // The caret stands on an empty line, so the word before the break is not given back. At the
    // end of a line with text, as in the fixture, it would be.
    QCOMPARE(text->textAtOffset(4, QAccessible::WordBoundary, &start, &end), QString());
    QCOMPARE(start, 4);
    QCOMPARE(end, 4);
}

void TestAccessible::editsAreUndoableChanges()
{
    struct Case {
        const char* name;
        std::function<void(QAccessibleEditableTextInterface*)> edit;
        std::string expected;
    };
    const std::string rest = kFixture.substr(12); // from line 0's break on
    // In the first row the dash has a Windows-1251 byte, 0x97, while the Greek letter has none and
    // becomes a question mark. A lone LF or a lone CR is stored as CR LF, so the last row's three
    // characters become four.
    const Case cases[] = {
        {"insert, unrepresentable as ?, LF as CR LF",
         [](QAccessibleEditableTextInterface* e) { e->insertText(12, u(" — Ω\n")); },
         "\xCF\xF0\xE8\xE2\xE5\xF2, \xEC\xE8\xF0! \x97 ?\r\n" + rest},
        {"insert at the start", [](QAccessibleEditableTextInterface* e) { e->insertText(0, u("«")); },
         "\xAB" + kFixture},
        {"delete a word", [](QAccessibleEditableTextInterface* e) { e->deleteText(6, 12); },
         "\xCF\xF0\xE8\xE2\xE5\xF2" + rest},
        {"delete a line break", [](QAccessibleEditableTextInterface* e) { e->deleteText(12, 14); },
         kFixture.substr(0, 12) + kFixture.substr(14)},
        {"replace a word", [](QAccessibleEditableTextInterface* e) { e->replaceText(8, 11, u("Земля")); },
         "\xCF\xF0\xE8\xE2\xE5\xF2, \xC7\xE5\xEC\xEB\xFF!" + rest},
        {"replace with lines", [](QAccessibleEditableTextInterface* e) { e->replaceText(41, 44, u("a\rb")); },
         kFixture.substr(0, 41) + "a\r\nb"},
    };
    for (const Case& c : cases) {
        Memo memo;
        memo.SetText(kFixture);
        // Cleared so that the flag checked after the edit can come from that edit alone.
        memo.SetModified(false);
        QAccessibleInterface* accessible = accessibleOf(memo);
        QVERIFY(accessible);
        QVERIFY(accessible->editableTextInterface());
        QSignalSpy changed(&memo, &Memo::changed);

        c.edit(accessible->editableTextInterface());
        QVERIFY2(memo.Text() == c.expected, c.name);
        QVERIFY2(memo.Modified(), c.name);
        QVERIFY2(!changed.isEmpty(), c.name);
        // The expected strings are bytes, and one byte is one character here, so their size is
        // also the character count.
        QCOMPARE(accessible->textInterface()->characterCount(), int(c.expected.size()));

        // A single Ctrl+Z has to bring the whole text back. A replacement made of a deletion and
        // an insertion that were undone one by one would fail here.
        QTest::keyClick(viewOf(memo), Qt::Key_Z, Qt::ControlModifier);
        QVERIFY2(memo.Text() == kFixture, c.name);
    }
}

void TestAccessible::characterGeometry()
{
    struct Layout {
        bool wrap;
        int width;
    };
    // The narrow one wraps line 1 after "бежал. ".
    for (const Layout layout : {Layout{false, 400}, Layout{true, 400}, Layout{true, 140}}) {
        const QByteArray name = QByteArray("wrap ") + (layout.wrap ? "on" : "off") + ", width "
                                + QByteArray::number(layout.width);
        Memo memo;
        memo.SetText(kFixture);
        memo.SetWordWrap(layout.wrap);
        QVERIFY(showMemo(memo, QSize(layout.width, 300)));
        QAccessibleTextInterface* text = textOf(memo);
        QVERIFY(text);
        // Taken after the memo is shown, since the viewport has no final place on the screen
        // before that.
        const QRect view = globalViewport(memo);

        // Neighbours sit side by side on one row.
        for (const auto& [a, b] : {std::pair{0, 1}, std::pair{22, 23}, std::pair{41, 42}}) {
            const QRect left = text->characterRect(a);
            const QRect right = text->characterRect(b);
            QVERIFY2(left.width() > 0 && left.height() > 0, name);
            // QRect::right() is the last pixel inside the box, left + width - 1, so a neighbour
            // that touches it starts one further on.
            QCOMPARE(left.right() + 1, right.left());
            QCOMPARE(left.top(), right.top());
            QCOMPARE(left.height(), right.height());
            QVERIFY2(view.contains(left), name);
        }
        // Lines go down the screen.
        QVERIFY2(text->characterRect(14).top() > text->characterRect(0).bottom(), name);
        QVERIFY2(text->characterRect(41).top() > text->characterRect(39).bottom(), name);
        QCOMPARE(text->characterRect(14).left(), text->characterRect(0).left());
        const bool wrapped = text->characterRect(29).top() > text->characterRect(14).bottom();
        QCOMPARE(wrapped, layout.width < 200);

        // A point over a character's box finds that character again, line
        // breaks included (at their CR: the LF shares its box).
        for (int offset = 0; offset < 44; ++offset) {
            if (kFixture[size_t(offset)] == '\n')
                continue;
            const QRect box = text->characterRect(offset);
            const QByteArray where = name + ", offset " + QByteArray::number(offset);
            QVERIFY2(view.contains(box.center()), where);
            QVERIFY2(text->offsetAtPoint(box.center()) == offset, where);
            // The right edge still belongs to the character. An answer rounded to the nearest
            // caret position, as for a mouse click, would give the next offset here.
            QVERIFY2(text->offsetAtPoint(QPoint(box.right(), box.center().y())) == offset, where);
        }
        // A point outside the text area is told as -1 and is not moved to the nearest character.
        QCOMPARE(text->offsetAtPoint(view.topLeft() - QPoint(50, 50)), -1);
    }
}

void TestAccessible::longLinesComeInPieces()
{
    // Around the lengths where a piece could end between a CR and its LF.
    for (const size_t length : {size_t(16383), size_t(16384), size_t(32767), size_t(40000)}) {
        const std::string line = std::string(length, 'a') + "\r\n";
        Memo memo;
        // A line follows the long one, so the walk below has to stop at the line's own end and not
        // at the end of the text.
        memo.SetText(line + "b");
        QAccessibleTextInterface* text = textOf(memo);
        QVERIFY(text);

        // Walking the line piece by piece gives it back whole, and no piece
        // is larger than a bounded answer.
        QString walked;
        int pieces = 0;
        int at = 0;
        // Starts the next round where the last piece ended. The check that end is greater than
        // start keeps this from looping for ever on an empty piece.
        while (at < int(line.size())) {
            int start = -1, end = -1;
            const QString piece = text->textAtOffset(at, QAccessible::LineBoundary, &start, &end);
            QCOMPARE(start, at);
            QVERIFY(end > start);
            QCOMPARE(piece.size(), qsizetype(end - start));
            QVERIFY2(!piece.startsWith(QLatin1Char('\n')), "a piece never starts inside a line break");
            QVERIFY(piece.size() <= 20000);
            // The same piece is found from its end and from the next one.
            int lastStart = -1, lastEnd = -1;
            // The last character of a piece has to lead to the same piece, so the cuts depend on
            // the line and not on the offset asked about.
            QCOMPARE(text->textAtOffset(end - 1, QAccessible::LineBoundary, &lastStart, &lastEnd), piece);
            // Skipped for the last piece, as what comes after it is the next line and not a piece
            // of this one.
            if (end < int(line.size())) {
                int nextStart = -1, nextEnd = -1;
                text->textAfterOffset(at, QAccessible::LineBoundary, &nextStart, &nextEnd);
                QCOMPARE(nextStart, end);
                int backStart = -1, backEnd = -1;
                QCOMPARE(text->textBeforeOffset(nextStart, QAccessible::LineBoundary, &backStart, &backEnd), piece);
            }
            walked += piece;
            at = end;
            ++pieces;
        }
        QCOMPARE(walked, QString::fromLatin1(line.data(), qsizetype(line.size())));
        // No piece exceeds 20000 characters, so the two longer lines must take several. The two
        // shorter ones may come in one.
        QVERIFY(pieces > 1 || length < 20000);

        // A word as long as the line is bounded the same way.
        int start = -1, end = -1;
        const QString word = text->textAtOffset(int(length / 2), QAccessible::WordBoundary, &start, &end);
        QVERIFY(start <= int(length / 2) && int(length / 2) < end);
        QVERIFY(word.size() <= 20000);
        // The whole line is one word of equal letters, so comparing with as many letters as the
        // range is long shows that text and range agree and that no CR slipped in.
        QCOMPARE(word, QString(end - start, QLatin1Char('a')));
    }
}

void TestAccessible::scrollsToSubstring()
{
    std::string text;
    for (int i = 0; i < 300; ++i)
        text += "line " + std::to_string(i) + "\r\n";
    // The last line is far wider than the window, so its end can be reached by scrolling sideways
    // only.
    text += std::string(3000, 'x') + "END";
    Memo memo;
    memo.SetText(text);
    QVERIFY(showMemo(memo, QSize(300, 200)));
    QAccessibleTextInterface* accessible = textOf(memo);
    QVERIFY(accessible);
    const QRect view = globalViewport(memo);

    const int line250 = int(text.find("line 250"));
    // Makes sure the line is out of sight to begin with. Otherwise the checks after the scroll
    // would prove nothing.
    QVERIFY(!view.contains(accessible->characterRect(line250)));
    accessible->scrollToSubstring(line250, line250 + 8);
    QVERIFY(view.contains(accessible->characterRect(line250)));
    // The end passed above is exclusive, so the last of the eight characters is at +7, and it has
    // to be visible too.
    QVERIFY(view.contains(accessible->characterRect(line250 + 7)));

    // Far along a long line: the view scrolls sideways too.
    const int end = int(text.find("END"));
    accessible->scrollToSubstring(end, end + 3);
    QVERIFY(view.contains(accessible->characterRect(end)));
    QVERIFY(view.contains(accessible->characterRect(end + 2)));

    // Back to the top; the caret never moved.
    accessible->scrollToSubstring(0, 4);
    QVERIFY(view.contains(accessible->characterRect(0)));
    QCOMPARE(memo.SelStart(), 0);
    QCOMPARE(memo.SelLength(), 0);
}

void TestAccessible::announcesChanges()
{
    Memo memo;
    memo.SetText(kFixture);
    auto* view = memo.findChild<editor::TextView*>();
    QVERIFY(view);
    // An interface of its own next to the one the toolkit keeps. It is built after the first text
    // is set, so that isn't recorded, and declared after the memo, so it unhooks itself first.
    RecordingAccessible recorder(view);
    QAccessibleEditableTextInterface* editable = recorder.editableTextInterface();
    QVERIFY(editable);

    memo.SetSelStart(11);
    QCOMPARE(recorder.told, QStringList{u("caret 11")});

    recorder.told.clear();
    testsupport::typeText(view, u("ы"));
    // The text comes before the caret. A listener that keeps its own copy needs the new character
    // before it is told of a place behind it.
    QCOMPARE(recorder.told, (QStringList{u("insert 11 ы"), u("caret 12")}));

    recorder.told.clear();
    QTest::keyClick(view, Qt::Key_Backspace);
    QCOMPARE(recorder.told, (QStringList{u("remove 11 ы"), u("caret 11")}));

    // Deleting forward leaves the caret where it was.
    recorder.told.clear();
    QTest::keyClick(view, Qt::Key_Delete);
    QCOMPARE(recorder.told, QStringList{u("remove 11 !")});

    // A line break goes as two characters.
    recorder.told.clear();
    QTest::keyClick(view, Qt::Key_Delete);
    QCOMPARE(recorder.told, QStringList{u("remove 11 \r\n")});

    recorder.told.clear();
    memo.SetSelStart(8);
    memo.SetSelLength(3);
    // Setting the start announces a caret alone, since nothing is selected yet. Setting the length
    // then moves the caret to 11 and announces the selection.
    QCOMPARE(recorder.told, (QStringList{u("caret 8"), u("caret 11"), u("selection 8 11")}));

    recorder.told.clear();
    testsupport::typeText(view, u("Я"));
    // Typing over a selection is told as one replacement and not as a removal and an insertion.
    // The empty selection at 9 tells the listener that the old one is gone.
    QCOMPARE(recorder.told, (QStringList{u("update 8 мир>Я"), u("caret 9"), u("selection 9 9")}));

    recorder.told.clear();
    editable->replaceText(0, 6, u("Ω"));
    // The replacement first selects the range it replaces, hence the caret and selection before
    // the update. The new text is announced as stored, with a question mark for the Greek letter.
    QCOMPARE(recorder.told, (QStringList{u("caret 6"), u("selection 0 6"), u("update 0 Привет>?"), u("caret 1"),
                                         u("selection 1 1")}));

    // Undo tells what it took away and what it put back.
    recorder.told.clear();
    QTest::keyClick(view, Qt::Key_Z, Qt::ControlModifier);
    // Filtered, because this step is about the text alone. The undo announces the replacement with
    // its two sides swapped.
    QCOMPARE(recorder.told.filter(u("update")), QStringList{u("update 0 ?>Привет")});

    // A change away from the caret, within the text kept near it.
    memo.SetSelStart(0);
    recorder.told.clear();
    // Looked up because the edits above moved it: one mark, two characters of line break and two
    // from the replaced word are gone, so 41 has become 36.
    const int end = int(memo.Text().rfind("end"));
    memo.TransformText(upperCaseLatin);
    // The callback was given the whole text, yet the announcement covers just the bytes that
    // differ.
    QCOMPARE(recorder.told, QStringList{QStringLiteral("update %1 end>END").arg(end)});
}

void TestAccessible::boundsWhatIsAnnounced()
{
    Memo memo;
    memo.SetText(kFixture);
    auto* view = memo.findChild<editor::TextView*>();
    QVERIFY(view);
    RecordingAccessible recorder(view);
    QAccessibleEditableTextInterface* editable = recorder.editableTextInterface();

    // A large insertion tells only its start...
    const QString big(100000, QLatin1Char('a'));
    // The memo must take all 100000 characters while the announcement stays short, so the text and
    // what is told of it are checked separately.
    editable->insertText(0, big);
    QCOMPARE(memo.Text().size(), kFixture.size() + 100000);
    QVERIFY(!recorder.told.isEmpty());
    const QString inserted = recorder.told.first();
    QVERIFY(inserted.startsWith(u("insert 0 aaaa")));
    QVERIFY(inserted.size() < 10000);

    // ...and so does a large removal.
    recorder.told.clear();
    editable->deleteText(0, 100000);
    QVERIFY(memo.Text() == kFixture);
    QStringList removals = recorder.told.filter(u("remove 0 "));
    QCOMPARE(removals.size(), 1);
    QVERIFY(removals.first().startsWith(u("remove 0 aaaa")));
    QVERIFY(removals.first().size() < 10000);

    // A change far from the caret and the selection: what it removed was
    // not kept, and it is told without that rather than with a wrong text.
    memo.SetText(kFixture + std::string(5000, '-') + "end");
    // Puts the caret at the far end from the change, so that the removed text lies outside what is
    // kept around it.
    memo.SetSelStart(0);
    recorder.told.clear();
    // Changes the last three bytes and leaves the fixture's own "end" at 41 alone. Changing both
    // would stretch the announced range over all the dashes between.
    memo.TransformText([](char* bytes, size_t length) { upperCaseLatin(bytes + length - 3, 3); });
    QVERIFY(memo.Text() == kFixture + std::string(5000, '-') + "END");
    // The fixture's 44 bytes and 5000 dashes put the change at 5044. Nothing stands before the
    // ">", as the removed text is left empty.
    QCOMPARE(recorder.told, QStringList{u("update 5044 >END")});
}

// Opening a file and clearing the editor replace the whole text: told as a
// change from the start, with the new text's start.
void TestAccessible::announcesANewText()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("new.txt"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("\xcd\xee\xe2\xfb\xe9 text"); // Новый text
    // Closing writes out what QFile still buffers. Without it the memo could load an empty file.
    file.close();

    Memo memo;
    memo.SetText("old");
    auto* view = memo.findChild<editor::TextView*>();
    QVERIFY(view);
    RecordingAccessible recorder(view);
    memo.Lines().LoadFromFile(path);
    // One update from offset 0 carries both the old and the new text, the new one already
    // converted from the file's bytes.
    QCOMPARE(recorder.told.filter(u("update")), QStringList{u("update 0 old>Новый text")});

    recorder.told.clear();
    memo.Clear();
    QCOMPARE(recorder.told.filter(u("remove")), QStringList{u("remove 0 Новый text")});

    // Nothing to tell when nothing was there and nothing came.
    recorder.told.clear();
    memo.Clear();
    // Looks at text changes alone, so a caret or selection announcement would not fail this check.
    QCOMPARE(recorder.told.filter(QRegularExpression(u("update|remove|insert"))), QStringList());
}

QTEST_MAIN(TestAccessible)
#include "test_accessible.moc"
