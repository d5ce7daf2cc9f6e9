// The editor's view seen from outside, through the control: what is
// painted, where the caret goes, and what the mouse, the wheel, drops and
// input methods do. Expected places come from the ink in rendered images,
// never from the layout that placed it.

#include "MemoSupport.h"
#include "editor/Memo.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QImage>
#include <QInputMethodEvent>
#include <QMimeData>
#include <QPaintEvent>
#include <QRegion>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <QWindow>

#include <random>
#include <QWheelEvent>

#include <algorithm>
#include <climits>
#include <cmath>
#include <functional>
#include <string>

using editor::Memo;
using testsupport::equalLines;
using testsupport::showMemo;

namespace {

// The font size of every memo shown here: large enough to measure ink in.
constexpr int kFontPixels = 14;

// Two renders differing by at least this much grey at a pixel differ there
// for sure; an antialiased stroke a pixel wide always does.
constexpr int kClearDifference = 96;
// Darker than this is ink: the text is dark on a light base.
constexpr int kDark = 128;

// Ink found in a rendered image, in the memo's coordinates: its extent,
// and its centre weighted by how strongly each pixel is inked.
struct Ink {
    int left = INT_MAX;
    int right = -1;
    int top = INT_MAX;
    int bottom = -1;
    double weight = 0;
    double sumX = 0;
    double sumY = 0;

    bool found() const { return right >= 0; }
    double centreX() const { return sumX / weight; }
    double centreY() const { return sumY / weight; }
    // A point inside the ink's extent, `fraction` of the way from its left.
    QPoint at(double fraction) const
    {
        return QPoint(int(std::floor(left + fraction * (right + 1 - left))), int(std::lround(centreY())));
    }
};

QString describe(const Ink& ink)
{
    if (!ink.found())
        return QStringLiteral("no ink");
    return QStringLiteral("ink x %1..%2 y %3..%4").arg(ink.left).arg(ink.right).arg(ink.top).arg(ink.bottom);
}

// Where two renders of the memo differ within area. Faint differences
// count towards the centre only: the extent is what clearly changed.
Ink difference(const QImage& a, const QImage& b, const QRect& area)
{
    Ink ink;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const int d = std::abs(qGray(a.pixel(x, y)) - qGray(b.pixel(x, y)));
            if (d == 0)
                continue;
            ink.weight += d;
            ink.sumX += d * (x + 0.5);
            ink.sumY += d * (y + 0.5);
            if (d >= kClearDifference) {
                ink.left = std::min(ink.left, x);
                ink.right = std::max(ink.right, x);
                ink.top = std::min(ink.top, y);
                ink.bottom = std::max(ink.bottom, y);
            }
        }
    }
    return ink;
}

// The dark pixels of one render within area.
Ink darkIn(const QImage& image, const QRect& area)
{
    Ink ink;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const int g = qGray(image.pixel(x, y));
            if (g >= kDark)
                continue;
            ink.weight += 255 - g;
            ink.sumX += (255 - g) * (x + 0.5);
            ink.sumY += (255 - g) * (y + 0.5);
            ink.left = std::min(ink.left, x);
            ink.right = std::max(ink.right, x);
            ink.top = std::min(ink.top, y);
            ink.bottom = std::max(ink.bottom, y);
        }
    }
    return ink;
}

QAbstractScrollArea* viewOf(Memo& memo)
{
    return memo.findChild<QAbstractScrollArea*>();
}

QWidget* viewportOf(Memo& memo)
{
    return viewOf(memo)->viewport();
}

// The viewport's rectangle in the memo's coordinates.
QRect viewportRect(Memo& memo)
{
    QWidget* viewport = viewportOf(memo);
    return QRect(viewport->mapTo(&memo, QPoint(0, 0)), viewport->size());
}

QScrollBar* scrollBar(Memo& memo, Qt::Orientation orientation)
{
    return orientation == Qt::Vertical ? viewOf(memo)->verticalScrollBar() : viewOf(memo)->horizontalScrollBar();
}

QRect caretRect(const Memo& memo)
{
    return memo.inputMethodQuery(Qt::ImCursorRectangle).toRectF().toRect();
}

QRect caretAt(Memo& memo, int pos)
{
    memo.SetSelStart(pos);
    return caretRect(memo);
}

QImage render(Memo& memo)
{
    return memo.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// The memo painted without its caret, which would otherwise add ink of
// its own (and blink).
QImage renderWithoutCaret(Memo& memo)
{
    viewOf(memo)->clearFocus();
    return render(memo);
}

// The ink that `after` adds to `before`, both shown from their start.
Ink addedInk(Memo& memo, const std::string& before, const std::string& after, const QRect& area)
{
    memo.SetText(before);
    memo.SetSelStart(0);
    const QImage a = renderWithoutCaret(memo);
    memo.SetText(after);
    memo.SetSelStart(0);
    const QImage b = renderWithoutCaret(memo);
    return difference(a, b, area);
}

// The ink of the byte at pos: what it adds to its line cut just before it.
// The memo holds `text` again afterwards.
Ink glyphInk(Memo& memo, const std::string& text, int pos)
{
    const size_t lineEnd = std::min(text.find('\r', size_t(pos)), text.size());
    const std::string with = text.substr(0, size_t(pos) + 1) + text.substr(lineEnd);
    const std::string without = text.substr(0, size_t(pos)) + text.substr(lineEnd);
    const Ink ink = addedInk(memo, without, with, viewportRect(memo));
    memo.SetText(text);
    memo.SetSelStart(0);
    return ink;
}

QPoint toViewport(Memo& memo, const QPoint& memoPoint)
{
    return viewportOf(memo)->mapFrom(&memo, memoPoint);
}

void clickAt(Memo& memo, const QPoint& memoPoint, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QTest::mouseClick(viewportOf(memo), Qt::LeftButton, modifiers, toViewport(memo, memoPoint));
}

// A double click as the window system delivers it: a click, then a second
// press that is a double click, then its release.
void doubleClickAt(Memo& memo, const QPoint& memoPoint)
{
    QWidget* viewport = viewportOf(memo);
    const QPoint at = toViewport(memo, memoPoint);
    QTest::mouseClick(viewport, Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseDClick(viewport, Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, at);
}

// Presses at `from`, moves in a few steps with the button held and lets go
// at `to`.
void dragFromTo(Memo& memo, const QPoint& from, const QPoint& to)
{
    QWidget* viewport = viewportOf(memo);
    QTest::mousePress(viewport, Qt::LeftButton, Qt::NoModifier, toViewport(memo, from));
    for (int step = 1; step <= 4; ++step)
        QTest::mouseMove(viewport, toViewport(memo, from + (to - from) * step / 4));
    QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, toViewport(memo, to));
}

void wheel(Memo& memo, const QPoint& angle, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QWidget* viewport = viewportOf(memo);
    const QPointF at = viewport->rect().center();
    QWheelEvent event(at, viewport->mapToGlobal(at), QPoint(), angle, Qt::NoButton, modifiers, Qt::NoScrollPhase,
                      false);
    QCoreApplication::sendEvent(viewport, &event);
}

// Pixels of `after` that differ from `before` moved by (dx, dy), over the
// part of area that both show.
int pixelsNotShifted(const QImage& before, const QImage& after, const QRect& area, int dx, int dy)
{
    int differing = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (area.contains(x + dx, y + dy) && after.pixel(x, y) != before.pixel(x + dx, y + dy))
                ++differing;
    return differing;
}

QString hexByte(int b)
{
    return QStringLiteral("byte %1").arg(b, 2, 16, QLatin1Char('0'));
}

bool boxed(int b)
{
    return (b < 0x20 && b != '\t') || b == 0x7F || b == 0x98;
}

// Words of different lengths, separated by single spaces.
std::string words(int count)
{
    static const char* const kWords[] = {"alpha", "be", "gamma", "delta", "epsilonic", "zeta", "eta", "theta"};
    std::string text;
    for (int i = 0; i < count; ++i) {
        if (i > 0)
            text += ' ';
        text += kWords[i % 8];
    }
    return text;
}

// One line of about two megabytes: words and spaces, ending with "end".
std::string longLineOfWords()
{
    std::string text;
    text.reserve(2 * 1024 * 1024 + 8);
    while (text.size() < 2 * 1024 * 1024)
        text += "abcdefg ";
    return text + "end";
}

// The rows that hold ink, each row `pitch` high from `top`.
int inkedRows(const QImage& image, const QRect& view, int top, int pitch)
{
    int rows = 0;
    for (int y = top; y + pitch <= view.bottom() + 1; y += pitch)
        if (darkIn(image, QRect(view.left(), y, view.width(), pitch)).found())
            ++rows;
    return rows;
}

} // namespace

class TestView : public QObject {
    Q_OBJECT

private slots:
    void caretAndInkAgreeForEveryByte();
    void caretAndInkAgreeAlongRowsOfBytes();
    void clickGoesToTheNearerSideOfAGlyph_data();
    void clickGoesToTheNearerSideOfAGlyph();
    void clickPastALinesEndGoesToItsEnd();
    void shiftClickExtendsTheSelection();
    void doubleClickSelectsAWord_data();
    void doubleClickSelectsAWord();
    void dragSelectsFromPressToRelease();
    void selectionIsPaintedInThePalettesColours_data();
    void selectionIsPaintedInThePalettesColours();
    void twoMegabyteLine();
    void twoMegabyteLineWrapped();
    void wheelScrollsRows();
    void wheelScrollsSideways();
    void typingAtTheEndOfALongLineScrollsByThirds();
    void dropInsertsAtThePoint_data();
    void dropInsertsAtThePoint();
    void preeditIsShownButNotInserted();
    void commitGoesThroughTheKeyPressHandler();
    void surroundingTextIsTheCaretsLine();
    void wrappedRowsFollowTheWidth_data();
    void wrappedRowsFollowTheWidth();
    void wrappedRowsFollowEdits_data();
    void wrappedRowsFollowEdits();
    void changedRowsAreRepainted_data();
    void changedRowsAreRepainted();
    void theCaretLeavesNoBarBehind();
    void noGhostCaretStaysOnTheScreen();
    void theCaretIsPaintedWhereItIsReported();
    void convertingToShorterLinesNarrowsTheScrollRange();
    void longWrappedLineBreaksBetweenWords();
};

// Every byte's caret place agrees with where the next glyph is painted:
// the bar after the byte starts as far right of the caret after the byte as
// the bar alone starts right of the caret at the line's start.
void TestView::caretAndInkAgreeForEveryByte()
{
    Memo memo;
    QVERIFY(showMemo(memo, QSize(300, 100), kFontPixels));
    const QRect view = viewportRect(memo);
    memo.SetText("|");
    const QRect start = caretAt(memo, 0);
    const QRect band(view.left(), start.top(), view.width(), start.height());
    const Ink bar = addedInk(memo, "", "|", band);
    QVERIFY2(bar.found(), qPrintable(describe(bar)));
    const int offset = bar.left - start.x();
    QVERIFY2(offset >= 0 && offset < 8, qPrintable(QString::number(offset)));

    for (int b = 0; b < 256; ++b) {
        if (b == '\r' || b == '\n')
            continue;
        const std::string byte(1, char(b));
        memo.SetText(byte + "|");
        const int after = caretAt(memo, 1).x();
        QVERIFY2(after > start.x(), qPrintable(hexByte(b) + QStringLiteral(": no width")));
        const Ink next = addedInk(memo, byte, byte + "|", band);
        QVERIFY2(next.found(), qPrintable(hexByte(b) + QStringLiteral(": no bar after it")));
        QVERIFY2(std::abs(next.left - (after + offset)) <= 1,
                 qPrintable(hexByte(b) + QStringLiteral(": caret after it at %1, bar ink from %2, expected %3")
                                             .arg(after).arg(next.left).arg(after + offset)));
        if (boxed(b)) {
            const Ink box = addedInk(memo, "", byte, band);
            QVERIFY2(box.found() && box.left >= start.x() && box.right < after,
                     qPrintable(hexByte(b) + QStringLiteral(": %1 between carets %2 and %3")
                                                 .arg(describe(box)).arg(start.x()).arg(after)));
        }
    }
}

// Caret and ink still agree after many glyphs of every kind: each line
// holds 32 consecutive bytes and ends with a bar.
void TestView::caretAndInkAgreeAlongRowsOfBytes()
{
    Memo memo;
    QVERIFY(showMemo(memo, QSize(520, 260), kFontPixels));
    const QRect view = viewportRect(memo);
    memo.SetText("|");
    const QRect start = caretAt(memo, 0);
    const Ink bar = addedInk(memo, "", "|", QRect(view.left(), start.top(), view.width(), start.height()));
    QVERIFY2(bar.found(), qPrintable(describe(bar)));
    const int offset = bar.left - start.x();

    std::string bare;
    std::string barred;
    for (int b = 0; b < 256; ++b) {
        if (b != '\r' && b != '\n') {
            bare += char(b);
            barred += char(b);
        }
        if (b % 32 == 31) {
            barred += '|';
            if (b < 255) {
                bare += "\r\n";
                barred += "\r\n";
            }
        }
    }
    memo.SetText(barred);
    memo.SetSelStart(0);
    const QImage withBars = renderWithoutCaret(memo);
    memo.SetText(bare);
    memo.SetSelStart(0);
    const QImage withoutBars = renderWithoutCaret(memo);

    size_t lineStart = 0;
    for (int line = 0; line < 8; ++line) {
        const size_t lineEnd = std::min(bare.find('\r', lineStart), bare.size());
        const QRect lineCaret = caretAt(memo, int(lineStart));
        const int end = caretAt(memo, int(lineEnd)).x();
        QVERIFY2(end < view.right() - 10, qPrintable(QStringLiteral("line %1 is wider than the view").arg(line)));
        const QRect band(view.left(), lineCaret.top(), view.width(), lineCaret.height());
        const Ink next = difference(withoutBars, withBars, band);
        QVERIFY2(std::abs(next.left - (end + offset)) <= 1,
                 qPrintable(QStringLiteral("bytes %1..%2: caret at the end %3, bar ink from %4, expected %5")
                                .arg(line * 32, 2, 16, QLatin1Char('0')).arg(line * 32 + 31, 2, 16, QLatin1Char('0'))
                                .arg(end).arg(next.left).arg(end + offset)));
        lineStart = lineEnd + 2;
    }
}

void TestView::clickGoesToTheNearerSideOfAGlyph_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("pos");
    QTest::newRow("W alone") << QByteArray("W") << 0;
    QTest::newRow("Zhe alone") << QByteArray("\xC6") << 0;
    QTest::newRow("W after narrow glyphs") << QByteArray("iiW") << 2;
    QTest::newRow("Zhe between Sha") << QByteArray("\xD8\xC6\xD8") << 1;
    QTest::newRow("Zhe on the second line") << QByteArray("ab\r\n\xC6\xC6\xC6") << 5;
    QTest::newRow("W after a tab") << QByteArray("\tW") << 1;
    QTest::newRow("W after a box") << QByteArray("\x01W") << 1;
}

// A click left of a glyph's middle puts the caret before it, right of the
// middle after it; the middle is that of the glyph's ink (W and Zhe are
// symmetric).
void TestView::clickGoesToTheNearerSideOfAGlyph()
{
    QFETCH(QByteArray, text);
    QFETCH(int, pos);
    Memo memo;
    QVERIFY(showMemo(memo, QSize(300, 120), kFontPixels));
    const Ink glyph = glyphInk(memo, text.toStdString(), pos);
    QVERIFY2(glyph.found(), qPrintable(describe(glyph)));
    const int y = int(std::lround(glyph.centreY()));
    const double middle = glyph.centreX();

    clickAt(memo, QPoint(int(std::floor(middle)) - 1, y));
    QCOMPARE(memo.SelStart(), pos);
    QCOMPARE(memo.SelLength(), 0);
    clickAt(memo, QPoint(int(std::ceil(middle)) + 1, y));
    QCOMPARE(memo.SelStart(), pos + 1);
    QCOMPARE(memo.SelLength(), 0);
}

void TestView::clickPastALinesEndGoesToItsEnd()
{
    const std::string text = "short\r\nlonger line\r\nend";
    Memo memo;
    QVERIFY(showMemo(memo, QSize(300, 150), kFontPixels));
    const QRect view = viewportRect(memo);
    const int lineStarts[] = {0, 7, 20};
    const int lengths[] = {5, 11, 3};
    int lastY = 0;
    for (int line = 0; line < 3; ++line) {
        const Ink first = glyphInk(memo, text, lineStarts[line]);
        QVERIFY2(first.found(), qPrintable(describe(first)));
        lastY = int(std::lround(first.centreY()));
        clickAt(memo, QPoint(view.right() - 3, lastY));
        QCOMPARE(memo.CaretPos(), QPoint(lengths[line], line));
    }
    // Below the last line, past its end: the end of the text.
    QVERIFY(lastY + 30 < view.bottom());
    clickAt(memo, QPoint(view.right() - 3, view.bottom() - 3));
    QCOMPARE(memo.SelStart(), int(text.size()));
}

void TestView::shiftClickExtendsTheSelection()
{
    // W at 0..3, Zhe at 6..9.
    const std::string text = "WWWW\r\n\xC6\xC6\xC6\xC6";
    Memo memo;
    QVERIFY(showMemo(memo, QSize(300, 120), kFontPixels));
    const Ink zhe = glyphInk(memo, text, 7);
    const Ink w = glyphInk(memo, text, 0);
    QVERIFY(zhe.found() && w.found());

    memo.SetSelStart(1);
    clickAt(memo, zhe.at(0.75), Qt::ShiftModifier);
    QCOMPARE(memo.SelStart(), 1);
    QCOMPARE(memo.SelLength(), 7);
    // The selection still grows from where it began.
    clickAt(memo, w.at(0.25), Qt::ShiftModifier);
    QCOMPARE(memo.SelStart(), 0);
    QCOMPARE(memo.SelLength(), 1);
    // A plain click drops it.
    clickAt(memo, zhe.at(0.25));
    QCOMPARE(memo.SelStart(), 7);
    QCOMPARE(memo.SelLength(), 0);
}

void TestView::doubleClickSelectsAWord_data()
{
    // "one привет two" and "ёжик, ok".
    const QByteArray text("one \xEF\xF0\xE8\xE2\xE5\xF2 two\r\n\xB8\xE6\xE8\xEA, ok");
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("pos");
    QTest::addColumn<QByteArray>("word");
    QTest::newRow("Latin") << text << 1 << QByteArray("one");
    QTest::newRow("Cyrillic") << text << 6 << QByteArray("\xEF\xF0\xE8\xE2\xE5\xF2");
    QTest::newRow("Latin after Cyrillic") << text << 12 << QByteArray("two");
    QTest::newRow("Cyrillic from its yo") << text << 16 << QByteArray("\xB8\xE6\xE8\xEA");
    QTest::newRow("Cyrillic on the second line") << text << 18 << QByteArray("\xB8\xE6\xE8\xEA");
    QTest::newRow("Latin at the end") << text << 23 << QByteArray("ok");
    // «привет»: the guillemets are no part of the word.
    const QByteArray quoted("\xAB\xEF\xF0\xE8\xE2\xE5\xF2\xBB");
    QTest::newRow("Cyrillic in guillemets") << quoted << 3 << QByteArray("\xEF\xF0\xE8\xE2\xE5\xF2");
}

void TestView::doubleClickSelectsAWord()
{
    QFETCH(QByteArray, text);
    QFETCH(int, pos);
    QFETCH(QByteArray, word);
    Memo memo;
    QVERIFY(showMemo(memo, QSize(300, 120), kFontPixels));
    const Ink glyph = glyphInk(memo, text.toStdString(), pos);
    QVERIFY2(glyph.found(), qPrintable(describe(glyph)));
    doubleClickAt(memo, glyph.at(0.25));
    QCOMPARE(QByteArray::fromStdString(memo.SelText()), word);
}

void TestView::dragSelectsFromPressToRelease()
{
    // W at 0..3, Zhe at 6..9.
    const std::string text = "WWWW\r\n\xC6\xC6\xC6\xC6";
    Memo memo;
    QVERIFY(showMemo(memo, QSize(300, 120), kFontPixels));
    const Ink w = glyphInk(memo, text, 1);
    const Ink zhe = glyphInk(memo, text, 8);
    QVERIFY(w.found() && zhe.found());

    // Down and to the right: before the second W to after the third Zhe.
    dragFromTo(memo, w.at(0.25), zhe.at(0.75));
    QCOMPARE(memo.SelStart(), 1);
    QCOMPARE(memo.SelLength(), 8);
    QCOMPARE(memo.SelText(), std::string("WWW\r\n\xC6\xC6\xC6"));

    // Back up to the left: the same span.
    memo.SetSelStart(0);
    dragFromTo(memo, zhe.at(0.75), w.at(0.25));
    QCOMPARE(memo.SelStart(), 1);
    QCOMPARE(memo.SelLength(), 8);

    // Within one line.
    memo.SetSelStart(0);
    const Ink lastZhe = glyphInk(memo, text, 9);
    dragFromTo(memo, zhe.at(0.25), lastZhe.at(0.75));
    QCOMPARE(memo.SelStart(), 8);
    QCOMPARE(memo.SelLength(), 2);
}

void TestView::selectionIsPaintedInThePalettesColours_data()
{
    QTest::addColumn<bool>("ownPalette");
    QTest::addColumn<int>("selStart");
    QTest::addColumn<int>("selLength");
    QTest::newRow("all, the style's palette") << false << 0 << 10;
    QTest::newRow("all, a palette of its own") << true << 0 << 10;
    QTest::newRow("the middle of a line") << true << 1 << 2;
    QTest::newRow("over a line break") << true << 3 << 4;
}

// Each glyph's cell (the space between the caret places around it) has the
// Highlight background when the glyph is selected and the Base one when it
// is not; selected glyphs are drawn in HighlightedText.
void TestView::selectionIsPaintedInThePalettesColours()
{
    QFETCH(bool, ownPalette);
    QFETCH(int, selStart);
    QFETCH(int, selLength);
    // W at 0..3, Zhe at 6..9.
    const std::string text = "WWWW\r\n\xC6\xC6\xC6\xC6";
    Memo memo;
    if (ownPalette) {
        QPalette palette = memo.palette();
        palette.setColor(QPalette::Base, QColor(0xFF, 0xFF, 0xE0));
        palette.setColor(QPalette::Text, QColor(0x20, 0x10, 0x00));
        palette.setColor(QPalette::Highlight, QColor(0x10, 0x60, 0x30));
        palette.setColor(QPalette::HighlightedText, QColor(0xFF, 0xFF, 0xFF));
        memo.setPalette(palette);
    }
    QVERIFY(showMemo(memo, QSize(300, 120), kFontPixels));
    memo.SetText(text);
    memo.SetSelStart(selStart);
    memo.SetSelLength(selLength);
    const QImage image = render(memo);
    const QPalette& palette = memo.palette();
    const QRgb highlight = palette.color(QPalette::Highlight).rgb();
    const QRgb base = palette.color(QPalette::Base).rgb();
    const QRgb highlightedText = palette.color(QPalette::HighlightedText).rgb();
    QVERIFY(highlight != base);

    for (const int pos : {0, 1, 2, 3, 6, 7, 8, 9}) {
        const bool selected = pos >= selStart && pos < selStart + selLength;
        const QRect from = caretAt(memo, pos);
        const QRect to = caretAt(memo, pos + 1);
        // The row's top pixels lie above the capitals' ink.
        const QPoint background((from.x() + to.x()) / 2, from.top() + 1);
        const QString where = QStringLiteral("byte %1 at (%2, %3)").arg(pos).arg(background.x()).arg(background.y());
        QCOMPARE(QColor(image.pixel(background)), QColor(selected ? highlight : base));
        int highlighted = 0;
        int plain = 0;
        int inkedLikeSelection = 0;
        for (int y = from.top(); y <= from.bottom(); ++y) {
            for (int x = from.x() + 1; x < to.x() - 1; ++x) {
                const QRgb pixel = image.pixel(x, y);
                highlighted += pixel == highlight;
                plain += pixel == base;
                inkedLikeSelection += pixel == highlightedText;
            }
        }
        if (selected) {
            // Where the selected text's colour is the base colour, its ink
            // shows as base-coloured pixels.
            QVERIFY2(highlighted > 0 && (plain == 0 || base == highlightedText), qPrintable(where));
            QVERIFY2(inkedLikeSelection > 0, qPrintable(where + QStringLiteral(": no glyph in HighlightedText")));
        } else {
            QVERIFY2(plain > 0 && highlighted == 0, qPrintable(where));
        }
    }
}

// A line of two megabytes: End reaches its end with the caret in view, Home
// comes back, and typing at the end appends.
void TestView::twoMegabyteLine()
{
    const std::string text = longLineOfWords();
    const int size = int(text.size());
    Memo memo;
    QVERIFY(showMemo(memo, QSize(400, 150), kFontPixels));
    const QRect view = viewportRect(memo);
    memo.SetText(text);
    memo.SetSelStart(0);
    const int left = caretRect(memo).x();

    QTest::keyClick(&memo, Qt::Key_End);
    QCOMPARE(memo.SelStart(), size);
    QCOMPARE(memo.SelLength(), 0);
    QRect caret = caretRect(memo);
    QVERIFY2(view.contains(caret), qPrintable(QStringLiteral("caret at %1,%2").arg(caret.x()).arg(caret.y())));
    // The line's last word is painted just left of the caret.
    Ink end = darkIn(renderWithoutCaret(memo), QRect(view.left(), caret.top(), view.width(), caret.height()));
    QVERIFY2(end.found() && end.right <= caret.x() && end.right > caret.x() - 10,
             qPrintable(describe(end) + QStringLiteral(", caret at %1").arg(caret.x())));

    QTest::keyClick(&memo, Qt::Key_Home);
    QCOMPARE(memo.SelStart(), 0);
    caret = caretRect(memo);
    QCOMPARE(caret.x(), left);
    QVERIFY(caret.x() - view.left() >= 0 && caret.x() - view.left() < 10);
    QCOMPARE(scrollBar(memo, Qt::Horizontal)->value(), 0);
    const Ink start = darkIn(renderWithoutCaret(memo), QRect(view.left(), caret.top(), view.width(), caret.height()));
    QVERIFY2(start.found() && start.left >= caret.x() && start.left < caret.x() + 4, qPrintable(describe(start)));

    QTest::keyClick(&memo, Qt::Key_End);
    QTest::keyClick(&memo, Qt::Key_Z, Qt::NoModifier);
    const std::string typed = memo.Text();
    QCOMPARE(int(typed.size()), size + 1);
    QCOMPARE(typed.back(), 'z');
    QCOMPARE(memo.SelStart(), size + 1);
    QVERIFY(view.contains(caretRect(memo)));
}

// The same line wrapped: Home and End keep to the caret's row, which breaks
// after a blank (or where a long line's chunk ends); Ctrl+End reaches the
// end of the text.
void TestView::twoMegabyteLineWrapped()
{
    const std::string text = longLineOfWords();
    const int size = int(text.size());
    Memo memo;
    memo.SetWordWrap(true);
    QVERIFY(showMemo(memo, QSize(400, 150), kFontPixels));
    const QRect view = viewportRect(memo);
    memo.SetText(text);
    memo.SetSelStart(0);
    const int left = caretRect(memo).x();

    QTest::keyClick(&memo, Qt::Key_End);
    const QPoint rowEnd = memo.CaretPos();
    QCOMPARE(rowEnd.y(), 0);
    QVERIFY2(rowEnd.x() > 8 && rowEnd.x() < 100, qPrintable(QString::number(rowEnd.x())));
    QCOMPARE(text[size_t(rowEnd.x())], ' ');
    QVERIFY(view.contains(caretRect(memo)));

    QTest::keyClick(&memo, Qt::Key_End, Qt::ControlModifier);
    QCOMPARE(memo.SelStart(), size);
    QRect caret = caretRect(memo);
    QVERIFY2(view.contains(caret), qPrintable(QStringLiteral("caret at %1,%2").arg(caret.x()).arg(caret.y())));
    const Ink end = darkIn(renderWithoutCaret(memo), QRect(view.left(), caret.top(), view.width(), caret.height()));
    QVERIFY2(end.found() && end.right <= caret.x() && end.right > caret.x() - 10,
             qPrintable(describe(end) + QStringLiteral(", caret at %1").arg(caret.x())));
    QTest::keyClick(&memo, Qt::Key_End);
    QCOMPARE(memo.SelStart(), size);

    QTest::keyClick(&memo, Qt::Key_Home);
    const int rowStart = memo.SelStart();
    QVERIFY2(rowStart > size - 100 && rowStart < size, qPrintable(QString::number(rowStart)));
    QVERIFY2(text[size_t(rowStart) - 1] == ' ' || rowStart % 65536 == 0, qPrintable(QString::number(rowStart)));
    caret = caretRect(memo);
    QCOMPARE(caret.x(), left);
    QVERIFY(view.contains(caret));

    QTest::keyClick(&memo, Qt::Key_End, Qt::ControlModifier);
    QTest::keyClick(&memo, Qt::Key_Q, Qt::NoModifier);
    const std::string typed = memo.Text();
    QCOMPARE(int(typed.size()), size + 1);
    QCOMPARE(typed.back(), 'q');
    QVERIFY(view.contains(caretRect(memo)));
}

// A wheel notch down scrolls the configured number of rows: what was on
// row k shows on row k - n, pixel for pixel; a notch up scrolls back.
void TestView::wheelScrollsRows()
{
    Memo memo;
    QVERIFY(showMemo(memo, QSize(300, 240), kFontPixels));
    const QRect view = viewportRect(memo);
    memo.SetText(equalLines(500));
    memo.SetSelStart(0);
    const QRect caret = caretRect(memo);
    const int rows = QApplication::wheelScrollLines();
    QVERIFY(rows > 0);
    QScrollBar* vertical = scrollBar(memo, Qt::Vertical);
    QCOMPARE(vertical->value(), 0);
    const QImage top = renderWithoutCaret(memo);

    wheel(memo, QPoint(0, -120));
    QCOMPARE(vertical->value(), rows);
    QCOMPARE(memo.SelStart(), 0); // the wheel moves the view, not the caret
    QVERIFY(caretRect(memo).bottom() < view.top());
    const QImage scrolled = renderWithoutCaret(memo);
    QVERIFY(scrolled != top);
    const QRect shown(view.left(), view.top(), view.width(), view.height());
    QCOMPARE(pixelsNotShifted(top, scrolled, shown, 0, rows * caret.height()), 0);

    wheel(memo, QPoint(0, 120));
    QCOMPARE(vertical->value(), 0);
    QVERIFY(renderWithoutCaret(memo) == top);
}

// Shift with the wheel, or a sideways wheel, scrolls long lines sideways.
void TestView::wheelScrollsSideways()
{
    std::string text;
    for (int line = 0; line < 5; ++line) {
        if (line > 0)
            text += "\r\n";
        for (int i = 0; i < 30; ++i)
            text += "0123456789";
    }
    Memo memo;
    QVERIFY(showMemo(memo, QSize(300, 160), kFontPixels));
    const QRect view = viewportRect(memo);
    memo.SetText(text);
    memo.SetSelStart(0);
    QScrollBar* horizontal = scrollBar(memo, Qt::Horizontal);
    const QImage start = renderWithoutCaret(memo);
    QTRY_VERIFY(horizontal->maximum() > 0);
    QCOMPARE(horizontal->value(), 0);

    wheel(memo, QPoint(0, -120), Qt::ShiftModifier);
    const int shifted = horizontal->value();
    QVERIFY2(shifted > 0, qPrintable(QString::number(shifted)));
    QCOMPARE(pixelsNotShifted(start, renderWithoutCaret(memo), view, shifted, 0), 0);

    wheel(memo, QPoint(-120, 0));
    QVERIFY2(horizontal->value() > shifted, qPrintable(QString::number(horizontal->value())));
    QCOMPARE(pixelsNotShifted(start, renderWithoutCaret(memo), view, horizontal->value(), 0), 0);

    wheel(memo, QPoint(120, 0));
    wheel(memo, QPoint(0, 120), Qt::ShiftModifier);
    QCOMPARE(horizontal->value(), 0);
}

// Typing past the right edge scrolls the view so that a third of it lies
// after the caret, even beyond the widest row: the keys after that repaint
// the row alone, until the caret reaches the edge again.
void TestView::typingAtTheEndOfALongLineScrollsByThirds()
{
    Memo memo;
    QVERIFY(showMemo(memo, QSize(300, 160), kFontPixels));
    memo.SetText(std::string(200, '0'));
    memo.SetSelStart(200);
    memo.setFocus();
    QScrollBar* horizontal = scrollBar(memo, Qt::Horizontal);
    QTest::keyClick(&memo, Qt::Key_A);
    const int scrolled = horizontal->value();
    QVERIFY2(scrolled > 0, qPrintable(QString::number(scrolled)));
    int scrolls = 0;
    int last = scrolled;
    for (int key = 0; key < 20; ++key) {
        QTest::keyClick(&memo, Qt::Key_A);
        if (horizontal->value() != last)
            ++scrolls;
        last = horizontal->value();
        QVERIFY2(memo.CaretPos().x() == 202 + key, "each key went in");
    }
    // Twenty letters fill a third of a 300-pixel view at most twice; a
    // scroll at every key would make twenty.
    QVERIFY2(scrolls <= 2, qPrintable(QString::number(scrolls)));
    QVERIFY2(horizontal->value() > scrolled, "the view followed the caret");
}

void TestView::dropInsertsAtThePoint_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("pos"); // dropped just before this byte
    QTest::addColumn<QString>("dropped");
    QTest::addColumn<QByteArray>("result");
    const QByteArray text("ab\r\ncd");
    QTest::newRow("Cyrillic and a line break") << text << 5 << QString::fromUtf8("Привет\nworld")
                                               << QByteArray("ab\r\nc\xCF\xF0\xE8\xE2\xE5\xF2\r\nworldd");
    QTest::newRow("on the first line") << text << 1 << QStringLiteral("x") << QByteArray("axb\r\ncd");
    QTest::newRow("CR LF stays one break") << text << 1 << QStringLiteral("1\r\n2")
                                           << QByteArray("a1\r\n2b\r\ncd");
    QTest::newRow("Windows-1251 extras") << text << 1 << QString::fromUtf8("€—№")
                                         << QByteArray("a\x88\x97\xB9" "b\r\ncd");
    QTest::newRow("Chinese becomes ?") << text << 1 << QString::fromUtf8("1中2") << QByteArray("a1?2b\r\ncd");
    QTest::newRow("a umlaut becomes ?") << text << 1 << QString::fromUtf8("ä") << QByteArray("a?b\r\ncd");
    QTest::newRow("an emoji is one ?") << text << 1 << QString::fromUtf8("1\xF0\x9F\x98\x80" "2")
                                       << QByteArray("a1?2b\r\ncd");
}

// Text dragged in from elsewhere goes in where it is dropped, as
// Windows-1251 with CR LF breaks.
void TestView::dropInsertsAtThePoint()
{
    QFETCH(QByteArray, text);
    QFETCH(int, pos);
    QFETCH(QString, dropped);
    QFETCH(QByteArray, result);
    Memo memo;
    QVERIFY(showMemo(memo, QSize(300, 120), kFontPixels));
    const Ink glyph = glyphInk(memo, text.toStdString(), pos);
    QVERIFY2(glyph.found(), qPrintable(describe(glyph)));
    const QPoint at = toViewport(memo, glyph.at(0.25));

    QMimeData data;
    data.setText(dropped);
    QWidget* viewport = viewportOf(memo);
    QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(viewport, &enter);
    QVERIFY(enter.isAccepted());
    QDragMoveEvent move(at, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(viewport, &move);
    QVERIFY(move.isAccepted());
    QDropEvent drop(at, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(viewport, &drop);
    QVERIFY(drop.isAccepted());
    QCOMPARE(QByteArray::fromStdString(memo.Text()), result);
}

// Text being composed is shown at the caret but is not in the text until
// the input method commits it.
void TestView::preeditIsShownButNotInserted()
{
    Memo memo;
    QVERIFY(showMemo(memo, QSize(300, 120), kFontPixels));
    const QRect view = viewportRect(memo);
    const std::string text = "ab\r\ncd";
    memo.SetText(text);
    memo.SetSelStart(2);
    const QRect caret = caretRect(memo);
    const QRect rightOfCaret(caret.x() + 2, caret.top(), view.right() - caret.x() - 2, caret.height());
    QVERIFY(!darkIn(renderWithoutCaret(memo), rightOfCaret).found());

    QInputMethodEvent compose(QString::fromUtf8("при"), {});
    QCoreApplication::sendEvent(&memo, &compose);
    QCOMPARE(memo.Text(), text);
    QCOMPARE(memo.SelStart(), 2);
    const Ink shown = darkIn(render(memo), rightOfCaret);
    QVERIFY2(shown.found() && shown.right - shown.left > 10, qPrintable(describe(shown)));

    QInputMethodEvent cancel;
    QCoreApplication::sendEvent(&memo, &cancel);
    QCOMPARE(memo.Text(), text);
    QVERIFY(!darkIn(renderWithoutCaret(memo), rightOfCaret).found());
}

// Committed text is typed: each character passes the key-press handler as
// its Windows-1251 code, and what the handler leaves goes in.
void TestView::commitGoesThroughTheKeyPressHandler()
{
    Memo memo;
    QVERIFY(showMemo(memo, QSize(300, 120), kFontPixels));
    memo.SetText("ab\r\ncd");
    memo.SetSelStart(1);
    QList<int> seen;
    connect(&memo, &Memo::keyPress, &memo, [&seen](unsigned char& key) {
        seen.append(key);
        if (key == 'x')
            key = 0;
    });

    QInputMethodEvent compose(QString::fromUtf8("жи"), {});
    QCoreApplication::sendEvent(&memo, &compose);
    QVERIFY(seen.isEmpty());
    QInputMethodEvent commit;
    commit.setCommitString(QString::fromUtf8("жиx1"));
    QCoreApplication::sendEvent(&memo, &commit);
    QCOMPARE(seen, (QList<int>{0xE6, 0xE8, 'x', '1'}));
    QCOMPARE(memo.Text(), std::string("a\xE6\xE8" "1b\r\ncd"));
    QCOMPARE(memo.SelStart(), 4);
}

// The input method sees the caret's line (a bounded stretch of a long one)
// with the caret's place in it, and the selected text.
void TestView::surroundingTextIsTheCaretsLine()
{
    Memo memo;
    QVERIFY(showMemo(memo, QSize(300, 120), kFontPixels));
    // "first", "second line" in Russian and "third".
    memo.SetText("first\r\n\xE2\xF2\xEE\xF0\xE0\xFF \xF1\xF2\xF0\xEE\xEA\xE0\r\nthird");
    memo.SetSelStart(10);
    QCOMPARE(memo.inputMethodQuery(Qt::ImSurroundingText).toString(), QString::fromUtf8("вторая строка"));
    QCOMPARE(memo.inputMethodQuery(Qt::ImCursorPosition).toInt(), 3);
    QCOMPARE(memo.inputMethodQuery(Qt::ImCurrentSelection).toString(), QString());

    memo.SetSelLength(6);
    QCOMPARE(memo.inputMethodQuery(Qt::ImCurrentSelection).toString(), QString::fromUtf8("рая ст"));
    memo.SetSelStart(26);
    QCOMPARE(memo.inputMethodQuery(Qt::ImSurroundingText).toString(), QStringLiteral("third"));
    QCOMPARE(memo.inputMethodQuery(Qt::ImCursorPosition).toInt(), 4);

    // A long line of numbered fields, each different: the stretch given is
    // a piece of the line, bounded, around the caret.
    QString line;
    for (int i = 0; i < 20000; ++i)
        line += QStringLiteral("%1,").arg(i, 5, 10, QLatin1Char('0'));
    memo.SetText(line.toStdString());
    const int caret = 60003;
    memo.SetSelStart(caret);
    const QString around = memo.inputMethodQuery(Qt::ImSurroundingText).toString();
    const int at = memo.inputMethodQuery(Qt::ImCursorPosition).toInt();
    QVERIFY2(around.size() < 20000, qPrintable(QString::number(around.size())));
    QVERIFY2(at > 0 && at < around.size(), qPrintable(QStringLiteral("%1 of %2").arg(at).arg(around.size())));
    QCOMPARE(around, line.mid(caret - at, around.size()));
}

void TestView::wrappedRowsFollowTheWidth_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("filledRows"); // every row but the last reaches the edge
    QTest::newRow("words") << QByteArray::fromStdString(words(44)) << false;
    QTest::newRow("one long word") << QByteArray(120, 'm') << true;
    QTest::newRow("Cyrillic words") << QByteArray("\xD1\xFA\xE5\xF8\xFC \xE6\xE5 \xE5\xF9\xB8 \xFD\xF2\xE8\xF5 "
                                                   "\xEC\xFF\xE3\xEA\xE8\xF5 \xF4\xF0\xE0\xED\xF6\xF3\xE7\xF1\xEA\xE8\xF5 "
                                                   "\xE1\xF3\xEB\xEE\xEA, \xE4\xE0 \xE2\xFB\xEF\xE5\xE9 \xE6\xE5 "
                                                   "\xF7\xE0\xFE \xD1\xFA\xE5\xF8\xFC \xE6\xE5 \xE5\xF9\xB8 "
                                                   "\xFD\xF2\xE8\xF5 \xEC\xFF\xE3\xEA\xE8\xF5")
                                    << false;
}

// With word wrap the rows follow the memo's width: a narrower memo gives
// more rows, and no row's ink goes past the right margin.
void TestView::wrappedRowsFollowTheWidth()
{
    QFETCH(QByteArray, text);
    QFETCH(bool, filledRows);
    Memo memo;
    memo.SetWordWrap(true);
    QVERIFY(showMemo(memo, QSize(480, 420), kFontPixels));
    memo.SetText(text.toStdString() + "\r\nx");
    int previousRows = 0;
    int previousEnd = 0;
    for (const int width : {480, 300, 180}) {
        memo.resize(width, 420);
        QTRY_COMPARE(memo.width(), width);
        const QRect view = viewportRect(memo);
        const QRect start = caretAt(memo, 0);
        const int margin = start.x() - view.left();
        const QImage image = renderWithoutCaret(memo);
        const QString at = QStringLiteral("width %1").arg(width);

        // The last row is the short line "x".
        const int rows = inkedRows(image, view, start.top(), start.height()) - 1;
        QVERIFY2(rows > previousRows, qPrintable(at + QStringLiteral(": %1 rows").arg(rows)));
        QVERIFY2(start.top() + (rows + 2) * start.height() < view.bottom(), qPrintable(at));
        const Ink past = darkIn(image, QRect(view.right() - margin + 1, view.top(), margin, view.height()));
        QVERIFY2(!past.found(), qPrintable(at + QStringLiteral(": ") + describe(past)));
        if (filledRows) {
            for (int row = 0; row + 1 < rows; ++row) {
                const Ink ink = darkIn(image, QRect(view.left(), start.top() + row * start.height(), view.width(),
                                                    start.height()));
                QVERIFY2(ink.right > view.right() - margin - 16,
                         qPrintable(at + QStringLiteral(", row %1: ").arg(row) + describe(ink)));
            }
        }

        memo.SetSelStart(0);
        QTest::keyClick(&memo, Qt::Key_End);
        const QPoint end = memo.CaretPos();
        QCOMPARE(end.y(), 0);
        if (previousEnd > 0)
            QVERIFY2(end.x() < previousEnd, qPrintable(at + QStringLiteral(": End at %1").arg(end.x())));
        previousEnd = end.x();
        previousRows = rows;
    }
}

// Rows found before an edit and kept by the view must be the rows a view
// meeting the text fresh finds: End from many places agrees in both.
void TestView::wrappedRowsFollowEdits_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("around"); // edits and checks near multiples of this; 0: anywhere
    QByteArray paragraph;
    for (int i = 0; i < 300; ++i)
        paragraph += (i % 7 == 0) ? "\xF1\xEB\xEE\xE2\xEE " : "word ";
    QTest::newRow("a paragraph") << paragraph + "\r\nsecond line" << 0;
    // Long enough to be laid out in parts, edited where the parts meet.
    QByteArray line;
    for (int i = 0; line.size() < 140000; ++i)
        line += (i % 5 == 0) ? "longerword " : "word ";
    QTest::newRow("a line laid out in parts") << line + "\r\nsecond line" << 65536;
}

// After random edits, End finds the same row ends as in a fresh view of
// the same text: the rows kept from before an edit are still right.
void TestView::wrappedRowsFollowEdits()
{
    QFETCH(QByteArray, text);
    QFETCH(int, around);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(14);
    Memo edited;
    Memo fresh;
    for (Memo* memo : {&edited, &fresh}) {
        memo->SetFont(font);
        QVERIFY(showMemo(*memo, QSize(220, 300), kFontPixels));
        memo->SetWordWrap(true);
    }
    edited.SetText(text.toStdString());
    const std::uint32_t start = 12345;
    std::mt19937 random(start);
    // Near a multiple of `around` (within 400 bytes), or anywhere.
    const auto somewhere = [&](int size) {
        if (around == 0)
            return int(random() % unsigned(size + 1));
        const int centre = around * int(1 + random() % unsigned(size / around));
        return std::clamp(centre - 400 + int(random() % 800), 0, size);
    };
    const char* const typings[] = {"x", " ", "longerword ", "a b"};
    for (int step = 0; step < 40; ++step) {
        const int size = int(edited.Text().size());
        edited.SetSelStart(somewhere(size));
        if (random() % 3 == 0)
            QTest::keyClick(&edited, Qt::Key_Backspace);
        else
            QTest::keyClicks(&edited, QString::fromLatin1(typings[random() % 4]));
        fresh.SetText(edited.Text());
        const int now = int(edited.Text().size());
        QList<int> checked;
        if (around == 0) {
            for (int pos = 0; pos <= now; pos += 29)
                checked << pos;
        } else {
            for (int centre = around; centre < now; centre += around)
                for (int pos = std::max(0, centre - 600); pos < std::min(now, centre + 600); pos += 13)
                    checked << pos;
        }
        for (int pos : checked) {
            edited.SetSelStart(pos);
            fresh.SetSelStart(pos);
            QTest::keyClick(&edited, Qt::Key_End);
            QTest::keyClick(&fresh, Qt::Key_End);
            QVERIFY2(edited.SelStart() == fresh.SelStart(),
                     qPrintable(QStringLiteral("start value %1, step %2, End from %3: %4 after edits, %5 fresh")
                                    .arg(start).arg(step).arg(pos).arg(edited.SelStart()).arg(fresh.SelStart())));
        }
    }
}

// Collects what the viewport repaints.
class PaintRecorder : public QObject {
public:
    explicit PaintRecorder(QWidget* viewport) { viewport->installEventFilter(this); }
    QRegion painted;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            painted += static_cast<QPaintEvent*>(event)->region();
        return false;
    }
};

using Change = std::function<void(Memo&)>;

// Bytes [from, to) of one row of the text after a change: what the screen
// must show afresh there.
struct RowSpan {
    int from;
    int to;
};

namespace {

// The base text of most rows below: four short lines, the caret parked at
// the start of the first.
//   "zero" 0..4, "one" 6..9, "two" 11..14, "three" 16..21
const char kFourLines[] = "zero\r\none\r\ntwo\r\nthree";

// A line of short words that wraps into several rows at 300 pixels, after
// a line "zero": the caret is parked at its start.
std::string wrappingLines()
{
    std::string text = "zero\r\n";
    for (int i = 0; i < 24; ++i)
        text += "word" + std::to_string(i % 10) + " ";
    return text + "end";
}

} // namespace

void TestView::changedRowsAreRepainted_data()
{
    QTest::addColumn<std::string>("text");
    QTest::addColumn<bool>("wrap");
    QTest::addColumn<int>("caret"); // parked here before the change
    QTest::addColumn<Change>("change");
    QTest::addColumn<QList<RowSpan>>("changed"); // in the text after the change
    const auto upperCase = [](char* bytes, size_t length) {
        for (size_t i = 0; i < length; ++i)
            if (bytes[i] >= 'a' && bytes[i] <= 'z')
                bytes[i] = char(bytes[i] - 'a' + 'A');
    };
    const QList<RowSpan> everyLine{{0, 4}, {6, 9}, {11, 14}, {16, 21}};
    QTest::newRow("recoded in place") << std::string(kFourLines) << false << 0
        << Change([upperCase](Memo& memo) { memo.TransformText(upperCase); }) << everyLine;
    QTest::newRow("converted") << std::string(kFourLines) << false << 0 << Change([upperCase](Memo& memo) {
        memo.ConvertText([upperCase](std::string_view text) {
            std::string converted(text);
            upperCase(converted.data(), converted.size());
            return converted;
        });
    }) << everyLine;
    // As many lines as before, but the change spans two of them.
    QTest::newRow("replaced across a line break") << std::string(kFourLines) << false << 0
        << Change([](Memo& memo) { memo.SetText("zero\r\noNE\r\nTWo\r\nthree"); })
        << QList<RowSpan>{{7, 9}, {11, 13}};
    QTest::newRow("changed within one line") << std::string(kFourLines) << false << 0
        << Change([](Memo& memo) { memo.SetText("zero\r\none\r\ntwo\r\nthrEE"); })
        << QList<RowSpan>{{19, 21}};
    // The caret stays on the first row of the line; the rows below reflow.
    const std::string wrapped = wrappingLines();
    const int end = int(wrapped.size());
    QTest::newRow("typed on a wrapped line") << wrapped << true << 6
        << Change([](Memo& memo) { QTest::keyClicks(&memo, QStringLiteral("WWWWWWWW ")); })
        << QList<RowSpan>{{end + 9 - 3, end + 9}};
}

// Whatever the edit, every changed row on the screen is painted again,
// including edits that keep the number of lines. The caret is parked away
// from the change first, so that its own repaint cannot stand in for the
// change's.
void TestView::changedRowsAreRepainted()
{
    QFETCH(std::string, text);
    QFETCH(bool, wrap);
    QFETCH(int, caret);
    QFETCH(Change, change);
    QFETCH(QList<RowSpan>, changed);
    Memo memo;
    QVERIFY(showMemo(memo, QSize(300, 200), kFontPixels));
    memo.SetWordWrap(wrap);
    memo.SetText(text);
    memo.SetSelStart(caret);
    QTest::qWait(20);
    QRegion painted;
    {
        PaintRecorder recorder(viewportOf(memo));
        change(memo);
        QTest::qWait(20);
        painted = recorder.painted;
    }
    QVERIFY(memo.Text() != text);
    for (const RowSpan& span : changed) {
        const QRect from = caretAt(memo, span.from);
        const QRect to = caretAt(memo, span.to);
        QCOMPARE(to.y(), from.y()); // one row
        for (int x = from.x() + 1; x < to.x(); ++x) {
            const QPoint point = toViewport(memo, QPoint(x, from.center().y()));
            QVERIFY2(painted.contains(point), qPrintable(QStringLiteral("bytes %1..%2 not repainted at x %3")
                                                              .arg(span.from).arg(span.to).arg(x)));
        }
    }
}

// Undo moves the caret from where its bar is drawn to an offset of another
// text: the bar's old place is painted again, so that no second caret stays.
void TestView::theCaretLeavesNoBarBehind()
{
    Memo memo;
    QVERIFY(showMemo(memo, QSize(300, 200), kFontPixels));
    memo.SetText("aaaa\r\nbb\r\ncccc");
    memo.SetSelStart(0);
    QTest::keyClicks(&memo, QStringLiteral("QQQ"));
    const QRect bar = caretAt(memo, 11); // after "bb"
    const QPoint barCentre = toViewport(memo, bar.center());
    QTest::qWait(20);
    PaintRecorder recorder(viewportOf(memo));
    QTest::keyClick(&memo, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(memo.Text(), std::string("aaaa\r\nbb\r\ncccc"));
    QTest::qWait(20);
    QVERIFY2(recorder.painted.contains(barCentre), "the caret's old place after \"bb\" was not painted again");
}

// The same seen on the screen: after Ctrl+Z, what the window shows on the
// row of "bb" is that row painted afresh, with no caret bar after "bb".
void TestView::noGhostCaretStaysOnTheScreen()
{
    Memo memo;
    QVERIFY(showMemo(memo, QSize(300, 200), kFontPixels));
    memo.activateWindow();
    (void)QTest::qWaitForWindowActive(&memo);
    viewOf(memo)->setFocus();
    if (!viewOf(memo)->hasFocus())
        QSKIP("The editor cannot take the focus here, so no caret is painted.");
    memo.SetText("aaaa\r\nbb\r\ncccc");
    memo.SetSelStart(0);
    QTest::keyClicks(&memo, QStringLiteral("QQQ"));
    const QRect bar = caretAt(memo, 11); // after "bb"
    const QRect row(viewportRect(memo).left(), bar.top(), viewportRect(memo).width(), bar.height());
    QTest::qWait(20);
    const auto onScreen = [&memo] {
        return memo.windowHandle()->screen()->grabWindow(memo.winId()).toImage().convertToFormat(QImage::Format_RGB32);
    };
    // The bar is on the screen before the undo; Ctrl+Z comes before it blinks.
    const QImage before = onScreen();
    QTest::keyClick(&memo, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(memo.Text(), std::string("aaaa\r\nbb\r\ncccc"));
    QCOMPARE(memo.SelStart(), 0);
    QTest::qWait(20);
    const QImage after = onScreen();
    const QImage fresh = renderWithoutCaret(memo);
    QVERIFY2(difference(fresh, before, row).found(), "no caret bar was drawn after \"bb\" to begin with");
    const Ink ghost = difference(fresh, after, row);
    QVERIFY2(!ghost.found(), qPrintable(QStringLiteral("a caret bar stays on the row of \"bb\": ") + describe(ghost)));
}

// The caret's bar stands at the x that input methods and screen readers are
// told, at every offset of a line whose advances are not whole pixels.
void TestView::theCaretIsPaintedWhereItIsReported()
{
    Memo memo;
    QVERIFY(showMemo(memo, QSize(400, 120), kFontPixels));
    memo.activateWindow();
    (void)QTest::qWaitForWindowActive(&memo);
    const std::string text = "Wilf iii mmm \xC6\xE8\xEB\xFC";
    memo.SetText(text);
    int checked = 0;
    for (int pos = 0; pos <= int(text.size()); ++pos) {
        memo.SetSelStart(pos);
        viewOf(memo)->setFocus();
        if (!viewOf(memo)->hasFocus())
            QSKIP("The editor cannot take the focus here, so no caret is painted.");
        const QImage withCaret = render(memo);
        const QImage without = renderWithoutCaret(memo);
        const Ink bar = difference(without, withCaret, viewportRect(memo));
        QVERIFY2(bar.found(), qPrintable(QStringLiteral("no caret at %1").arg(pos)));
        QCOMPARE(bar.left, caretRect(memo).x());
        ++checked;
    }
    QCOMPARE(checked, int(text.size()) + 1);
}

// After most of the text changed, the sideways scroll range follows the new
// lines rather than the widest line that was there before.
void TestView::convertingToShorterLinesNarrowsTheScrollRange()
{
    Memo memo;
    QVERIFY(showMemo(memo, QSize(300, 200), kFontPixels));
    memo.SetText(std::string(200, 'W') + "\r\nshort");
    QTest::qWait(20);
    QScrollBar* sideways = scrollBar(memo, Qt::Horizontal);
    QVERIFY(sideways->maximum() > 0);
    memo.ConvertText([](std::string_view) { return std::string("a\r\nb"); });
    QTest::qWait(20);
    QCOMPARE(sideways->maximum(), 0);
}

// A wrapped line far longer than any screen is laid out in parts; its rows
// still break only between words, wherever the parts meet.
void TestView::longWrappedLineBreaksBetweenWords()
{
    Memo memo;
    QVERIFY(showMemo(memo, QSize(300, 200), kFontPixels));
    memo.SetWordWrap(true);
    std::string line;
    const char* const words[] = {"a", "word", "longer", "words", "x", "wrapping", "\xF1\xEB\xEE\xE2\xEE"};
    for (int i = 0; line.size() < 300000; ++i)
        line += std::string(words[(i * 7 + i / 3) % 7]) + ' ';
    memo.SetText(line);
    for (size_t part = 65536; part < line.size(); part += 65536) {
        for (size_t pos = part - 200; pos < part + 200; pos += 7) {
            memo.SetSelStart(int(pos));
            QTest::keyClick(&memo, Qt::Key_End);
            const size_t end = size_t(memo.SelStart());
            QVERIFY2(line[end] == ' ' || line[end - 1] == ' ',
                     qPrintable(QStringLiteral("End from %1 stops at %2, inside a word").arg(pos).arg(end)));
        }
    }
}

QTEST_MAIN(TestView)
#include "test_view.moc"
