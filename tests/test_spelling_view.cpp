// Spell checking as the user sees it, against the dictionaries Debian
// installs: the red wavy line under exactly the misspelt words, where the
// glyphs are (found from their ink, never from the layout), following
// edits; the suggestions and "Ignore" of the context menu; and View > Check
// Spelling in the window, with and without the dictionaries.

#include "MainUnit.h"
#include "MemoSupport.h"
#include "Translations.h"
#include "WindowSupport.h"
#include "editor/Memo.h"
#include "platform/AccessKeys.h"
#include "platform/StatusBar.h"
#include "spelling/SpellChecker.h"
#include "text/recoding.h"

#include <QAbstractScrollArea>
#include <QAction>
#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLocale>
#include <QMap>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <climits>
#include <memory>
#include <string>

using editor::Memo;
using testsupport::showMemo;

namespace {

constexpr int kFontPixels = 16;
// Two renders differing by this much grey at a pixel differ there for sure.
constexpr int kClearDifference = 96;
// The mark may reach this far past the ink of the word's outer glyphs.
constexpr int kSlack = 3;

std::string W(const QString& text) { return cyrillic::Utf8ToWindows(text.toStdString()); }

QAbstractScrollArea* viewOf(Memo& memo) { return memo.findChild<QAbstractScrollArea*>(); }
QWidget* viewportOf(Memo& memo) { return viewOf(memo)->viewport(); }

QImage render(Memo& memo)
{
    viewOf(memo)->clearFocus(); // no caret in the picture
    return memo.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

bool isRed(QRgb pixel) { return qRed(pixel) >= 200 && qGreen(pixel) <= 60 && qBlue(pixel) <= 60; }

// The red pixels of a render inside [left, right] (all of it by default),
// and their extent.
struct Red {
    int count = 0;
    int left = INT_MAX;
    int right = -1;
    int top = INT_MAX;
    int bottom = -1;
};

Red redIn(const QImage& image, int fromX = 0, int toX = INT_MAX)
{
    Red red;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = std::max(0, fromX); x <= std::min(toX, image.width() - 1); ++x) {
            if (!isRed(image.pixel(x, y)))
                continue;
            ++red.count;
            red.left = std::min(red.left, x);
            red.right = std::max(red.right, x);
            red.top = std::min(red.top, y);
            red.bottom = std::max(red.bottom, y);
        }
    }
    return red;
}

// The extent of the ink of bytes [start, start + length) of a one-line
// text: what they add to the text before them, painted without marks. The
// memo holds the whole text afterwards, checking as it was.
struct Span {
    int left = INT_MAX;
    int right = -1;
    int top = INT_MAX;
    int bottom = -1;
};

Span inkOf(Memo& memo, const std::string& text, size_t start, size_t length)
{
    const bool checking = memo.SpellChecking();
    memo.SetSpellChecking(false);
    const auto renderOf = [&memo](const std::string& shown) {
        memo.SetText(shown);
        memo.SetSelStart(0);
        return render(memo);
    };
    const QImage without = renderOf(text.substr(0, start));
    const QImage with = renderOf(text.substr(0, start + length));
    memo.SetText(text);
    memo.SetSelStart(0);
    memo.SetSpellChecking(checking);
    Span span;
    for (int y = 0; y < with.height(); ++y) {
        for (int x = 0; x < with.width(); ++x) {
            if (std::abs(qGray(with.pixel(x, y)) - qGray(without.pixel(x, y))) < kClearDifference)
                continue;
            span.left = std::min(span.left, x);
            span.right = std::max(span.right, x);
            span.top = std::min(span.top, y);
            span.bottom = std::max(span.bottom, y);
        }
    }
    return span;
}

// Checks that the marks of a render lie under exactly one word: along its
// whole ink, in the band below its glyphs' middle, and nowhere else.
void expectMarkUnder(const QImage& image, const Span& word, const char* what)
{
    const Red all = redIn(image);
    QVERIFY2(all.count > 0, what);
    const Red outside = [&] {
        Red left = redIn(image, 0, word.left - kSlack - 1);
        const Red right = redIn(image, word.right + kSlack + 1);
        left.count += right.count;
        return left;
    }();
    QVERIFY2(outside.count == 0, qPrintable(QStringLiteral("%1: %2 red pixels beside the word").arg(what).arg(outside.count)));
    QVERIFY2(all.left <= word.left + kSlack && all.right >= word.right - kSlack,
             qPrintable(QStringLiteral("%1: red x %2..%3, the word's ink %4..%5")
                            .arg(what).arg(all.left).arg(all.right).arg(word.left).arg(word.right)));
    const int middle = (word.top + word.bottom) / 2;
    QVERIFY2(all.top > middle && all.bottom <= word.bottom + 8,
             qPrintable(QStringLiteral("%1: red y %2..%3, the word's ink y %4..%5")
                            .arg(what).arg(all.top).arg(all.bottom).arg(word.top).arg(word.bottom)));
}

// Types text as the keyboard would, a key for each character.
void type(Memo& memo, const QString& text)
{
    memo.setFocus();
    for (const QChar c : text)
        QTest::sendKeyEvent(QTest::Click, viewOf(memo), Qt::Key_unknown, QString(c), Qt::NoModifier);
}

QPoint centreOf(Memo& memo, const Span& word)
{
    return viewportOf(memo)->mapFrom(&memo, QPoint((word.left + word.right) / 2, (word.top + word.bottom) / 2));
}

// Right-clicks the viewport there; the menu that opens.
QMenu* contextMenuAt(Memo& memo, const QPoint& viewportPoint)
{
    QWidget* viewport = viewportOf(memo);
    QContextMenuEvent event(QContextMenuEvent::Mouse, viewportPoint, viewport->mapToGlobal(viewportPoint));
    QCoreApplication::sendEvent(viewport, &event);
    return qobject_cast<QMenu*>(QApplication::activePopupWidget());
}

QStringList textsOf(const QMenu* menu)
{
    QStringList texts;
    for (const QAction* action : menu->actions())
        texts << (action->isSeparator() ? QStringLiteral("|") : action->text());
    return texts;
}

} // namespace

class TestSpellingView : public QObject {
    Q_OBJECT

    std::unique_ptr<spelling::SpellChecker> m_checker;
    QTemporaryDir m_data; // the personal dictionary between tests

    // A memo on screen checking with the shared checker.
    void prepare(Memo& memo, spelling::SpellChecker* checker = nullptr)
    {
        memo.SetSpellChecker(checker ? checker : m_checker.get());
        memo.SetSpellChecking(true);
        QVERIFY(showMemo(memo, QSize(520, 160), kFontPixels));
    }

private slots:
    void initTestCase()
    {
        qputenv("XDG_DATA_HOME", m_data.path().toLocal8Bit());
        m_checker = std::make_unique<spelling::SpellChecker>();
        QVERIFY2(m_checker->HasRussian(), "install hunspell-ru");
        QVERIFY2(m_checker->HasEnglish(), "install hunspell-en-us");
    }

    void cleanup()
    {
        if (QWidget* popup = QApplication::activePopupWidget())
            popup->close();
    }

    void marksExactlyTheMisspeltWords_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("word");
        QTest::addColumn<bool>("marked");
        QTest::newRow("a Russian word") << QStringLiteral("хлеб и молоко") << QStringLiteral("молоко") << false;
        QTest::newRow("a vowel slip") << QStringLiteral("хлеб и малако") << QStringLiteral("малако") << true;
        QTest::newRow("ш for щ") << QStringLiteral("новая шетка") << QStringLiteral("шетка") << true;
        QTest::newRow("е for э") << QStringLiteral("етот дом") << QStringLiteral("етот") << true;
        QTest::newRow("an English word") << QStringLiteral("my house") << QStringLiteral("house") << false;
        QTest::newRow("an English slip") << QStringLiteral("my houze") << QStringLiteral("houze") << true;
        QTest::newRow("a Latin o among Cyrillic") << QStringLiteral("мoлоко") << QStringLiteral("мoлоко") << true;
        QTest::newRow("an abbreviation") << QStringLiteral("в ЙЦУКЕН") << QStringLiteral("ЙЦУКЕН") << false;
        QTest::newRow("digits") << QStringLiteral("код ыв12") << QStringLiteral("ыв12") << false;
        QTest::newRow("a single letter") << QStringLiteral("дом ж дом") << QStringLiteral("ж") << false;
        QTest::newRow("a capitalised name") << QStringLiteral("в Москва") << QStringLiteral("Москва") << false;
    }

    void marksExactlyTheMisspeltWords()
    {
        QFETCH(QString, line);
        QFETCH(QString, word);
        QFETCH(bool, marked);
        Memo memo;
        prepare(memo);
        const std::string text = W(line);
        const std::string bytes = W(word);
        const Span ink = inkOf(memo, text, text.find(bytes), bytes.size());
        QVERIFY(ink.right >= 0);
        const QImage image = render(memo);
        if (marked) {
            expectMarkUnder(image, ink, "the misspelt word");
        } else {
            QCOMPARE(redIn(image).count, 0);
        }
    }

    void underlineUnderExactlyTheWord()
    {
        Memo memo;
        prepare(memo);
        const std::string text = W(QStringLiteral("молоко малако молоко"));
        const size_t at = text.find(W(QStringLiteral("малако")));
        const Span ink = inkOf(memo, text, at, 6);
        expectMarkUnder(render(memo), ink, "between two correct words");
    }

    void underlineMovesWithEdits()
    {
        Memo memo;
        prepare(memo);
        std::string text = W(QStringLiteral("молоко малако"));
        const Span before = inkOf(memo, text, text.find(W(QStringLiteral("малако"))), 6);
        expectMarkUnder(render(memo), before, "before typing");

        // Typed in front of it: the mark moves right with the word.
        memo.SetSelStart(0);
        type(memo, QStringLiteral("да "));
        QCOMPARE(memo.Text(), W(QStringLiteral("да молоко малако")));
        const QImage typed = render(memo);
        text = memo.Text();
        const Span after = inkOf(memo, text, text.find(W(QStringLiteral("малако"))), 6);
        QVERIFY(after.left > before.left);
        expectMarkUnder(typed, after, "after typing before it");

        // Corrected a letter at a time, each seen on screen: while the word
        // is still wrong it stays marked; once right, the mark is gone.
        expectMarkUnder(render(memo), after, "before correcting");
        const int word = int(text.find(W(QStringLiteral("малако"))));
        memo.SetSelStart(word + 1);
        memo.SetSelLength(1);
        type(memo, QStringLiteral("о"));
        QTRY_VERIFY(redIn(render(memo)).count > 0);
        expectMarkUnder(render(memo), after, "half corrected");
        memo.SetSelStart(word + 3);
        memo.SetSelLength(1);
        type(memo, QStringLiteral("о"));
        QCOMPARE(memo.Text(), W(QStringLiteral("да молоко молоко")));
        QTRY_COMPARE(redIn(render(memo)).count, 0);
    }

    // A line far wider than the screen is checked where the screen shows
    // it: nothing marked at its start, the misspelt word at its far end
    // marked once the view is there, wrapped or not.
    void aLongLineIsCheckedWhereItIsShown_data()
    {
        QTest::addColumn<bool>("wrap");
        QTest::newRow("unwrapped") << false;
        QTest::newRow("wrapped") << true;
    }

    void aLongLineIsCheckedWhereItIsShown()
    {
        QFETCH(bool, wrap);
        Memo memo;
        prepare(memo);
        memo.SetWordWrap(wrap);
        std::string text;
        while (text.size() < 30000)
            text += W(QStringLiteral("молоко хлеб "));
        const std::string misspelt = W(QStringLiteral("малако"));
        text += misspelt;
        memo.SetText(text);
        memo.SetSelStart(0);
        QCOMPARE(redIn(render(memo)).count, 0);

        memo.SetSelStart(int(text.size()));
        const QRect caret = memo.inputMethodQuery(Qt::ImCursorRectangle).toRect();
        const Red red = redIn(render(memo));
        QVERIFY2(red.count > 0, "the word at the far end is not marked");
        // The mark ends at the caret, after the last word, and is no wider
        // than that word.
        QVERIFY2(red.right <= caret.x() + kSlack && red.right >= caret.x() - 2 * kSlack,
                 qPrintable(QStringLiteral("red x %1..%2, caret at %3").arg(red.left).arg(red.right).arg(caret.x())));
        QVERIFY2(red.right - red.left < 8 * kFontPixels, qPrintable(QStringLiteral("red x %1..%2").arg(red.left).arg(red.right)));
        QVERIFY(red.top >= caret.top() && red.bottom <= caret.bottom() + kSlack);
    }

    // The selection is painted over the mark, as the caret is.
    void theSelectionCoversTheMark()
    {
        Memo memo;
        prepare(memo);
        memo.SetText(W(QStringLiteral("малако")));
        memo.SetSelStart(0);
        QVERIFY(redIn(render(memo)).count > 0);
        memo.SelectAll();
        QCOMPARE(redIn(render(memo)).count, 0);
    }

    // Typing is checked when it pauses, or at once for a word it has left;
    // keys and characters typed from outside the keyboard (the hint panel)
    // alike.
    void theWordBeingTypedWaitsForAPause_data()
    {
        QTest::addColumn<bool>("keys");
        QTest::newRow("keys") << true;
        QTest::newRow("typed characters") << false;
    }

    void theWordBeingTypedWaitsForAPause()
    {
        QFETCH(bool, keys);
        Memo memo;
        prepare(memo);
        if (keys) {
            type(memo, QStringLiteral("малако"));
        } else {
            for (const char c : W(QStringLiteral("малако")))
                memo.TypeCharacter(static_cast<unsigned char>(c));
        }
        QCOMPARE(redIn(render(memo)).count, 0);
        QTRY_VERIFY(redIn(render(memo)).count > 0);

        memo.Clear();
        type(memo, QStringLiteral("малако "));
        QVERIFY2(redIn(render(memo)).count > 0, "a word followed by a space is no longer being typed");
    }

    void suggestionsReplaceTheWordAsOneUndoStep()
    {
        Memo memo;
        QMenu usual;
        usual.addAction(QStringLiteral("Usual"));
        memo.SetPopupMenu(&usual);
        prepare(memo);
        const std::string text = W(QStringLiteral("новая шетка тут"));
        const size_t at = text.find(W(QStringLiteral("шетка")));
        const Span ink = inkOf(memo, text, at, 5);
        QMenu* menu = contextMenuAt(memo, centreOf(memo, ink));
        QVERIFY(menu != nullptr);
        QVERIFY(menu != &usual);
        const QStringList texts = textsOf(menu);
        const qsizetype ignore = texts.indexOf(QStringLiteral("&Ignore"));
        QVERIFY2(ignore >= 1 && ignore <= 5, qPrintable(texts.join(QLatin1Char(','))));
        QCOMPARE(texts.first(), QStringLiteral("щетка"));
        QCOMPARE(texts.mid(ignore + 1),
                 QStringList({QStringLiteral("Add &to Dictionary"), QStringLiteral("|"), QStringLiteral("Usual")}));

        menu->actions().first()->trigger();
        menu->close();
        QCOMPARE(memo.Text(), W(QStringLiteral("новая щетка тут")));
        QTRY_COMPARE(redIn(render(memo)).count, 0);

        memo.setFocus();
        QTest::keyClick(viewOf(memo), Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(memo.Text(), text);
        memo.SetSelStart(0); // the selection the undo gives back covers the mark
        QTRY_VERIFY(redIn(render(memo)).count > 0);
    }

    void aCorrectWordGetsTheUsualMenu()
    {
        Memo memo;
        QMenu usual;
        usual.addAction(QStringLiteral("Usual"));
        memo.SetPopupMenu(&usual);
        prepare(memo);
        const std::string text = W(QStringLiteral("хлеб малако"));
        const Span ink = inkOf(memo, text, 0, 4);
        QCOMPARE(contextMenuAt(memo, centreOf(memo, ink)), &usual);
    }

    // From the keyboard the menu is about the word at the caret.
    void theMenuKeyAsksAboutTheWordAtTheCaret()
    {
        Memo memo;
        prepare(memo);
        memo.SetText(W(QStringLiteral("хлеб малако")));
        memo.SetSelStart(int(memo.Text().size()));
        QWidget* viewport = viewportOf(memo);
        QContextMenuEvent event(QContextMenuEvent::Keyboard, QPoint(5, 5), viewport->mapToGlobal(QPoint(5, 5)));
        QCoreApplication::sendEvent(viewport, &event);
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        QVERIFY(menu != nullptr);
        QVERIFY(textsOf(menu).contains(QStringLiteral("&Ignore")));
    }

    void ignoreUnmarksTheWordEverywhere()
    {
        spelling::SpellChecker checker; // what is ignored stays in it
        Memo memo;
        prepare(memo, &checker);
        const std::string text = W(QStringLiteral("Талвекс и Талвекс"));
        const Span ink = inkOf(memo, text, 0, 7);
        QVERIFY(redIn(render(memo)).count > 0);
        QMenu* menu = contextMenuAt(memo, centreOf(memo, ink));
        QVERIFY(menu != nullptr);
        QAction* ignore = nullptr;
        for (QAction* action : menu->actions())
            if (action->text() == QStringLiteral("&Ignore"))
                ignore = action;
        QVERIFY(ignore != nullptr);
        ignore->trigger();
        menu->close();
        QCOMPARE(redIn(render(memo)).count, 0);
        QCOMPARE(memo.Text(), text);
    }

    void theMenuItemTurnsTheMarksOffAndOn()
    {
        const auto w = testsupport::ShownWindow::holding(W(QStringLiteral("хлеб и малако")));
        QVERIFY(w.shown());
        QVERIFY(w->SpellingItem->isEnabled());
        QVERIFY(w->SpellingItem->isChecked());
        QVERIFY(w->ViewMenu->actions().contains(w->SpellingItem));
        // The dictionaries load beside the window; the marks follow.
        QTRY_VERIFY(redIn(render(*w->Edit)).count > 0);
        w->SpellingItem->trigger();
        QVERIFY(!w->SpellingItem->isChecked());
        QCOMPARE(redIn(render(*w->Edit)).count, 0);
        w->SpellingItem->trigger();
        QVERIFY(w->SpellingItem->isChecked());
        QVERIFY(redIn(render(*w->Edit)).count > 0);
    }

    // An empty new document starts without the dictionaries: they are read
    // once it has words, and the marks follow when they are attached. Until
    // then a word is not judged: nothing is marked, nor offered as misspelt.
    void theDictionariesWaitForWordsToCheck()
    {
        testsupport::ShownWindow w;
        QVERIFY(w.shown());
        QCoreApplication::processEvents(); // what waits for the first paint runs
        QVERIFY(!w->SpellingStarted());
        QVERIFY(!w->SpellingReady());
        w.type(QStringLiteral("malako "));
        QVERIFY(w->SpellingStarted());
        QVERIFY(w.spellingReady());
        QVERIFY(redIn(render(*w->Edit)).count > 0);
    }

    // The menu of a misspelt word speaks the interface's language, and its
    // own items take access keys none of the usual items has: by the key of
    // a Latin keyboard that reaches each (through the phonetic key table for
    // a Russian letter). English keeps the command table's "&Cut" and "&Copy"
    // on one key.
    void theMenuOfAMisspeltWordHasItsOwnAccessKeys_data()
    {
        QTest::addColumn<bool>("russian");
        QTest::addColumn<QString>("ignore");
        QTest::newRow("Russian") << true << QStringLiteral("&Пропустить");
        QTest::newRow("English") << false << QStringLiteral("&Ignore");
    }

    void theMenuOfAMisspeltWordHasItsOwnAccessKeys()
    {
        QFETCH(bool, russian);
        QFETCH(QString, ignore);
        const Translations translations(russian ? QLocale(QLocale::Russian, QLocale::Russia) : QLocale(QLocale::English));
        QCOMPARE(translations.Translated(), russian);
        const auto w = testsupport::ShownWindow::holding(W(QStringLiteral("малако")));
        QVERIFY(w.shown());
        QTRY_VERIFY(redIn(render(*w->Edit)).count > 0);
        const std::string text = w->Edit->Text();
        const Span ink = inkOf(*w->Edit, text, 0, text.size());
        QMenu* menu = contextMenuAt(*w->Edit, centreOf(*w->Edit, ink));
        QVERIFY(menu != nullptr);
        const QStringList texts = textsOf(menu);
        QMap<int, QString> keys;
        for (const QString& item : texts) {
            const QKeySequence mnemonic = QKeySequence::mnemonic(item);
            if (mnemonic.isEmpty())
                continue;
            const int key = platform::LatinKeyOf(QChar(mnemonic[0].key()));
            QVERIFY2(key != 0, qPrintable(QStringLiteral("no Latin key reaches \"%1\"").arg(item)));
            const bool knownClash = !russian && item == QStringLiteral("&Copy");
            QVERIFY2(!keys.contains(key) || knownClash,
                     qPrintable(QStringLiteral("\"%1\" and \"%2\" share an access key").arg(keys[key], item)));
            keys.insert(key, item);
        }
        QVERIFY2(texts.contains(ignore), qPrintable(texts.join(QLatin1Char(','))));
        QVERIFY2(texts.contains(w->UndoPopupItem->text()), qPrintable(texts.join(QLatin1Char(','))));
        QVERIFY2(texts.contains(w->SelectAllPopupItem->text()), qPrintable(texts.join(QLatin1Char(','))));
        menu->close();
    }

    // Added words go to the personal dictionary, which the next start reads.
    void addToDictionarySurvivesARestart()
    {
        QTemporaryDir data;
        qputenv("XDG_DATA_HOME", data.path().toLocal8Bit());
        const std::string text = W(QStringLiteral("Талвекс малако"));
        Span name;
        {
            const auto w = testsupport::ShownWindow::holding(text);
            QVERIFY(w.shown());
            QTRY_VERIFY(redIn(render(*w->Edit)).count > 0);
            name = inkOf(*w->Edit, text, 0, 7);
            QVERIFY(redIn(render(*w->Edit), 0, name.right).count > 0);
            QMenu* menu = contextMenuAt(*w->Edit, centreOf(*w->Edit, name));
            QVERIFY(menu != nullptr);
            QAction* add = nullptr;
            for (QAction* action : menu->actions())
                if (action->text() == QStringLiteral("Add &to Dictionary"))
                    add = action;
            QVERIFY2(add != nullptr, qPrintable(textsOf(menu).join(QLatin1Char(','))));
            add->trigger();
            menu->close();
            QCOMPARE(redIn(render(*w->Edit), 0, name.right).count, 0);
            QVERIFY2(redIn(render(*w->Edit), name.right + 1).count > 0, "малако is still marked");
        }
        QFile words(data.path() + QStringLiteral("/talvex/words.txt"));
        QVERIFY(words.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(words.readAll()), QStringLiteral("Талвекс\n"));
        QCOMPARE(QFileInfo(data.path() + QStringLiteral("/talvex")).permissions() & 0x7777,
                 QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner | QFileDevice::ReadUser |
                     QFileDevice::WriteUser | QFileDevice::ExeUser);

        // Another personal dictionary: the word is unknown there...
        QTemporaryDir other;
        qputenv("XDG_DATA_HOME", other.path().toLocal8Bit());
        {
            const auto w = testsupport::ShownWindow::holding(text);
            QVERIFY(w.spellingReady());
            QVERIFY(redIn(render(*w->Edit), 0, name.right).count > 0);
        }
        // ...and a start with the first one reads it from the file.
        qputenv("XDG_DATA_HOME", data.path().toLocal8Bit());
        const auto w = testsupport::ShownWindow::holding(text);
        QVERIFY(w.spellingReady());
        QCOMPARE(redIn(render(*w->Edit), 0, name.right).count, 0);
        QVERIFY2(redIn(render(*w->Edit), name.right + 1).count > 0, "малако is still marked");
        qputenv("XDG_DATA_HOME", m_data.path().toLocal8Bit());
    }

    // A damaged or unreadable word file is told in the status bar once the
    // dictionaries are read; checking goes on with what could be read.
    void aDamagedWordFileIsReported_data()
    {
        QTest::addColumn<QByteArray>("content"); // empty: a folder stands in its place
        QTest::addColumn<QString>("told");
        QTest::addColumn<bool>("nameKnown");
        QTest::newRow("damaged") << QByteArray("Талвекс\n\xFF\xFE\n") << QStringLiteral("damaged at line 2") << true;
        QTest::newRow("unreadable") << QByteArray() << QStringLiteral("cannot be read") << false;
    }

    void aDamagedWordFileIsReported()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, told);
        QFETCH(bool, nameKnown);
        QTemporaryDir data;
        const QString file = data.path() + QStringLiteral("/talvex/words.txt");
        QVERIFY(QDir(data.path()).mkpath(content.isEmpty() ? file : data.path() + QStringLiteral("/talvex")));
        if (!content.isEmpty()) {
            QFile words(file);
            QVERIFY(words.open(QIODevice::WriteOnly));
            words.write(content);
        }
        qputenv("XDG_DATA_HOME", data.path().toLocal8Bit());
        // The dictionaries are read once there are words to check.
        const auto w = testsupport::ShownWindow::holding(W(QStringLiteral("малако")));
        QVERIFY(w.shown());
        QVERIFY(w.spellingReady());
        const QString message = w->StatusBar->PanelText(TMainForm::MessagePanel);
        QVERIFY2(message.contains(told) && message.contains(file), qPrintable(message));
        QCOMPARE(w->SpellChecker->IsMisspelt(W(QStringLiteral("Талвекс"))), !nameKnown);
        QVERIFY2(w->SpellChecker->IsMisspelt(W(QStringLiteral("малако"))), "checking goes on");
        // Told once: the next edit takes it away.
        w.type(QStringLiteral("a"));
        QVERIFY2(!w->StatusBar->PanelText(TMainForm::MessagePanel).contains(file),
                 qPrintable(w->StatusBar->PanelText(TMainForm::MessagePanel)));
        qputenv("XDG_DATA_HOME", m_data.path().toLocal8Bit());
    }

    void withoutDictionariesTheItemIsDisabledAndNamesThePackage()
    {
        QTemporaryDir empty;
        qputenv("TALVEX_DICTIONARIES", empty.path().toLocal8Bit());
        {
            const auto w = testsupport::ShownWindow::holding(W(QStringLiteral("хлеб и малако")));
            QVERIFY(w.shown());
            QVERIFY(!w->SpellingItem->isEnabled());
            QVERIFY(!w->SpellingItem->isChecked());
            QVERIFY2(w->SpellingItem->toolTip().contains(QStringLiteral("hunspell-ru")),
                     qPrintable(w->SpellingItem->toolTip()));
            QVERIFY(w->ViewMenu->toolTipsVisible());
            QCOMPARE(redIn(render(*w->Edit)).count, 0);
        }
        qunsetenv("TALVEX_DICTIONARIES");
        const auto w = testsupport::ShownWindow::holding(W(QStringLiteral("хлеб и малако")));
        QVERIFY(w->SpellingItem->isEnabled());
        QTRY_VERIFY(redIn(render(*w->Edit)).count > 0);
    }
};

QTEST_MAIN(TestSpellingView)
#include "test_spelling_view.moc"
