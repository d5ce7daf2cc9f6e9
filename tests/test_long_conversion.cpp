// Whole-text work on a long text, through the real window (Convert To
// Russian, Replace All): it runs beside the window with progress and
// Cancel, the text stays as it is while it runs and when it is cancelled,
// and finished work is one undo step.

#include "MainUnit.h"
#include "TestSupport.h"
#include "WindowSupport.h"
#include "editor/Memo.h"
#include "platform/FindDialog.h"
#include "platform/LongWork.h"
#include "platform/ReplaceDialog.h"
#include "platform/StatusBar.h"
#include "text/cyrillic.h"
#include "text/forms.h"
#include "text/recoding.h"

#include <QAction>
#include <QMenuBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <string>

using testsupport::ShownWindow;

namespace {

// The window works on 64 KiB at once here, as on a megabyte in use: the
// roads are the same, the texts a sixteenth of the size.
constexpr WorkSizes kSizesHere{64 * 1024, 256 * 1024, 512 * 1024};
// Long enough to be converted beside the window.
constexpr std::size_t kLongText = 80 * 1024;
// Farther than Find Next looks at once, so that it goes on beside the window.
constexpr std::size_t kFarAway = 3 * kSizesHere.searchedAtOnce / 2;
// Long enough to convert for a while, that the progress may be seen to move
// before the work is cancelled.
constexpr std::size_t kSlowText = 1200 * 1024;

// Latin words each met once, which the converter must read one by one: a
// conversion of this takes seconds.
std::string DistinctWords(std::size_t size)
{
    const char* const syllables[] = {"ba", "ko", "shu", "zhi", "ya", "tse", "chu", "ve", "ni", "lo",
                                     "pra", "sky", "tel", "y", "e", "kh", "mo", "gu", "di", "ra"};
    std::string text;
    for (std::size_t k = 1; text.size() < size; ++k) {
        for (std::size_t n = k; n > 0; n /= std::size(syllables))
            text += syllables[n % std::size(syllables)];
        text += k % 12 == 0 ? "\r\n" : " ";
    }
    return text;
}

// A phrase again and again: quick to convert, however long.
std::string Repeated(std::string_view phrase, std::size_t size)
{
    std::string text;
    while (text.size() < size)
        text += phrase;
    return text;
}

// `text` with every `pattern` replaced, the plain way.
std::string ReplacedEverywhere(std::string text, std::string_view pattern, std::string_view replacement,
                               std::size_t& count)
{
    count = 0;
    for (std::size_t at = text.find(pattern); at != std::string::npos;
         at = text.find(pattern, at + replacement.size())) {
        text.replace(at, pattern.size(), replacement);
        ++count;
    }
    return text;
}

void StartReplaceAll(ShownWindow& w, const QString& find, const QString& replacement)
{
    w->ReplaceDialog->SetFindText(find);
    w->ReplaceDialog->SetReplaceText(replacement);
    w->ReplaceDialog->SetMatchCase(true);
    w->ReplaceDialog->SetWholeWord(false);
    w->ReplaceDialogReplaceAll();
}

} // namespace

class TestLongConversion : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { TMainForm::Sizes = kSizesHere; }
    void progressShowsAndCancelLeavesTheText_data();
    void progressShowsAndCancelLeavesTheText();
    void inputMeanwhileComesAfterTheWork();
    void saveDuringARecodingSavesItsOutcome();
    void aFinishedConversionIsOneUndoStep();
    void aLongSelectionIsConvertedAndStaysSelected();
    void closingCancelsTheConversion();
    void replaceAllBesideTheWindow_data();
    void replaceAllBesideTheWindow();
    void replaceAllThatFindsNothing();
    void aLongCommandDropsTheRedoAsItBegins_data();
    void aLongCommandDropsTheRedoAsItBegins();
    void conversionsBesideTheWindow_data();
    void conversionsBesideTheWindow();
    void utf8ToWindowsTellsWhatEverySliceLacked();
    void aFarFindRunsBesideTheWindow_data();
    void aFarFindRunsBesideTheWindow();
};

void TestLongConversion::progressShowsAndCancelLeavesTheText_data()
{
    QTest::addColumn<QString>("cancel");
    QTest::addColumn<bool>("selection");
    QTest::newRow("Esc, whole text") << "Esc" << false;
    QTest::newRow("Cancel button, whole text") << "button" << false;
    QTest::newRow("Esc, selection") << "Esc" << true;
    QTest::newRow("Cancel button, selection") << "button" << true;
}

void TestLongConversion::progressShowsAndCancelLeavesTheText()
{
    QFETCH(QString, cancel);
    QFETCH(bool, selection);
    ShownWindow w;
    const QByteArray latin = QByteArray::fromStdString(DistinctWords(kSlowText));
    w.setText(latin.toStdString());
    const bool couldUndo = w->Edit->CanUndo();
    if (selection)
        w.select(10, int(kSlowText) - 1024);
    const int selStart = w->Edit->SelStart();
    const int selLength = w->Edit->SelLength();

    w->ToRussianItem->trigger();
    QVERIFY(w->Work->Running());
    QVERIFY(w->Work->ProgressShown());
    QVERIFY(w->Work->CancelButton()->isVisible());
    QCOMPARE(w->Work->Message(), QStringLiteral("Converting to Russian"));
    // The progress moves while the window goes on.
    QTRY_VERIFY_WITH_TIMEOUT(w->Work->ProgressValue() > 0, 60000);
    QVERIFY(w->Work->Running());

    QSignalSpy finished(w->Work, &platform::LongWork::finished);
    if (cancel == QLatin1String("Esc"))
        QTest::keyClick(w->Edit, Qt::Key_Escape);
    else
        QTest::mouseClick(w->Work->CancelButton(), Qt::LeftButton);
    QVERIFY(finished.wait(30000) || finished.count() == 1);
    QVERIFY(!w->Work->Running());
    QVERIFY(!w->Work->ProgressShown());
    QVERIFY(w.text() == latin);
    QVERIFY(!w->Edit->Modified());
    QCOMPARE(w->Edit->CanUndo(), couldUndo);
    QCOMPARE(w->Edit->SelStart(), selStart);
    QCOMPARE(w->Edit->SelLength(), selLength);
}

// Keys typed while a conversion runs never reach the text meanwhile; the
// window still paints. Once it has ended, cancelled by Esc here, they come
// in order, the ones after Esc too, exactly as in a window where nothing
// ran.
void TestLongConversion::inputMeanwhileComesAfterTheWork()
{
    const std::string latin = DistinctWords(kLongText);
    const auto typeAll = [](ShownWindow& w, bool withEsc) {
        QTest::keyClick(w->Edit, Qt::Key_End, Qt::ControlModifier);
        QTest::keyClicks(w->Edit, QStringLiteral("abc"));
        QTest::keyClick(w->Edit, Qt::Key_Left);
        QTest::keyClick(w->Edit, Qt::Key_Delete);
        if (withEsc)
            QTest::keyClick(w->Edit, Qt::Key_Escape);
        QTest::keyClick(w->Edit, Qt::Key_Home);
        QTest::keyClicks(w->Edit, QStringLiteral("d"));
    };
    ShownWindow nothingRan;
    nothingRan.setText(latin);
    typeAll(nothingRan, false);

    ShownWindow w;
    w.setText(latin);
    w->ToRussianItem->trigger();
    QVERIFY(w->Work->Running());
    typeAll(w, true);
    QVERIFY(!w->Edit->grab().isNull());
    QVERIFY(w.text().toStdString() == latin);
    QVERIFY(!w->Edit->Modified());
    QVERIFY(testsupport::waitUntil([&] { return !w->Work->Running(); }));
    QVERIFY(testsupport::waitUntil([&] { return !w->Work->KeepingInput(); }));
    QVERIFY(w.text() == nothingRan.text());
    QCOMPARE(w->Edit->SelStart(), nothingRan->Edit->SelStart());
    QVERIFY(w->Edit->Modified());
}

// Save pressed while a recoding runs saves the recoded text, the letter
// typed before it included.
void TestLongConversion::saveDuringARecodingSavesItsOutcome()
{
    QTemporaryDir dir;
    const QString name = dir.filePath(QStringLiteral("long.txt"));
    // «мир» in Windows-1251 and in DOS 866.
    const std::string windows = Repeated("\xEC\xE8\xF0 \r\n", kLongText);
    const std::string dos = Repeated("\xAC\xA8\xE0 \r\n", kLongText) + "x";
    QVERIFY(testsupport::writeBytes(name, windows));
    ShownWindow w({name});
    w->EnglishItem->trigger();
    QTest::keyClick(w->Edit, Qt::Key_End, Qt::ControlModifier);
    QTest::keyClicks(w->Edit, QStringLiteral("x"));
    w->ToDosItem->trigger();
    QVERIFY(w->Work->Running());
    QTest::keyClick(w->Edit, Qt::Key_S, Qt::ControlModifier);
    QVERIFY(testsupport::readBytes(name) == windows);
    QVERIFY(testsupport::waitUntil([&] { return !w->Work->Running() && !w->Work->KeepingInput(); }));
    QVERIFY(!w->Edit->Modified());
    QVERIFY(testsupport::readBytes(name) == dos);
}

void TestLongConversion::aFinishedConversionIsOneUndoStep()
{
    ShownWindow w;
    const std::string latin = Repeated("privet mir, kak dela?\r\n", kLongText);
    const std::string russian = Repeated(cyrillic::Utf8ToWindows("привет мир, как дела?\r\n"), kLongText);
    w.setText(latin);
    w->ToRussianItem->trigger();
    QVERIFY(w->Work->Running());
    w->Work->Wait();
    QVERIFY(!w->Work->ProgressShown());
    QVERIFY(w.text().toStdString() == russian);
    QVERIFY(w.marked());
    w->UndoItem->trigger();
    QVERIFY(w.text().toStdString() == latin);
    QVERIFY(!w->Edit->Modified());
    w->RedoItem->trigger();
    QVERIFY(w.text().toStdString() == russian);
}

void TestLongConversion::aLongSelectionIsConvertedAndStaysSelected()
{
    ShownWindow w;
    const std::string latin = "kto tam\r\n" + Repeated("privet mir, kak dela?\r\n", kLongText) + "kto tam";
    w.setText(latin);
    const std::string selected = latin.substr(9, latin.size() - 16);
    w.select(9, int(selected.size()));
    w->ToRussianItem->trigger();
    QVERIFY(w->Work->Running());
    QSignalSpy finished(w->Work, &platform::LongWork::finished);
    QVERIFY(finished.wait(60000));
    const std::string russian = Repeated(cyrillic::Utf8ToWindows("привет мир, как дела?\r\n"), kLongText);
    QVERIFY(w.text().toStdString() == "kto tam\r\n" + russian + "kto tam");
    QCOMPARE(w->Edit->SelStart(), 9);
    QCOMPARE(w->Edit->SelLength(), int(russian.size()));
    w->UndoItem->trigger();
    QVERIFY(w.text().toStdString() == latin);
}

// Closing the window while a conversion runs cancels it; the question
// about saving is then about the text as it was.
void TestLongConversion::closingCancelsTheConversion()
{
    ShownWindow w;
    const QByteArray latin = QByteArray::fromStdString(DistinctWords(kLongText));
    w.setText(latin.toStdString());
    w->ToRussianItem->trigger();
    QVERIFY(w->Work->Running());
    QVERIFY(w->close());
    QVERIFY(!w->Work->Running());
    QVERIFY(w.text() == latin);
}

void TestLongConversion::replaceAllBesideTheWindow_data()
{
    QTest::addColumn<QString>("end");
    QTest::newRow("runs to its end") << "end";
    QTest::newRow("Esc") << "Esc";
    QTest::newRow("Cancel button") << "button";
    QTest::newRow("window closed") << "close";
}

// A long Replace All runs beside the window; keys typed meanwhile never
// reach the text, whole or half replaced, and come after it in order;
// a cancelled one leaves the text as it was, with nothing to undo; a
// finished one is one undo step.
void TestLongConversion::replaceAllBesideTheWindow()
{
    QFETCH(QString, end);
    ShownWindow w;
    const std::string text = Repeated("cat and dog, dog and cat\r\n", kLongText) + "the last cat";
    std::size_t count = 0;
    const std::string replaced = ReplacedEverywhere(text, "cat", "tiger", count);
    w.setText(text);
    const bool couldUndo = w->Edit->CanUndo();
    w.select(4, 3);
    w->EnglishItem->trigger();

    StartReplaceAll(w, QStringLiteral("cat"), QStringLiteral("tiger"));
    QVERIFY(w->Work->Running());
    QVERIFY(w->Work->ProgressShown());
    QCOMPARE(w->Work->Message(), QStringLiteral("Replacing"));
    QTest::keyClicks(w->Edit, QStringLiteral("xyz"));
    QCOMPARE(w->Work->Message(), QStringLiteral("Replacing"));

    if (end == QLatin1String("end")) {
        w->Work->Wait();
        QVERIFY(w.text().toStdString() == replaced);
        QCOMPARE(w->ReplaceDialog->Outcome(), QStringLiteral("Replaced: %1").arg(QLocale::system().toString(qulonglong(count))));
        QVERIFY(w.marked());
        // The keys typed meanwhile come after it, in order.
        QVERIFY(testsupport::waitUntil([&] { return !w->Work->KeepingInput(); }));
        const std::string typed = w.text().toStdString();
        const std::size_t at = typed.find("xyz");
        QVERIFY(at != std::string::npos);
        QVERIFY(typed.substr(0, at) + typed.substr(at + 3) == replaced);
        for (int step = 0; step < 3 && w.text().toStdString() != replaced; ++step)
            w->UndoItem->trigger();
        QVERIFY(w.text().toStdString() == replaced);
        w->UndoItem->trigger();
        QVERIFY(w.text().toStdString() == text);
        QVERIFY(!w->Edit->Modified());
        QCOMPARE(w->Edit->CanUndo(), couldUndo);
        w->RedoItem->trigger();
        QVERIFY(w.text().toStdString() == replaced);
        return;
    }
    // Cancelled before the work could have reported its first slice.
    if (end == QLatin1String("Esc"))
        QTest::keyClick(w->Edit, Qt::Key_Escape);
    else if (end == QLatin1String("button"))
        QTest::mouseClick(w->Work->CancelButton(), Qt::LeftButton);
    else
        QVERIFY(w->close());
    w->Work->Wait();
    QVERIFY(!w->Work->ProgressShown());
    QVERIFY(w.text().toStdString() == text);
    QVERIFY(!w->Edit->Modified());
    QCOMPARE(w->Edit->CanUndo(), couldUndo);
    QCOMPARE(w->ReplaceDialog->Outcome(), QString());
    QCOMPARE(w->Edit->SelStart(), 4);
    QCOMPARE(w->Edit->SelLength(), 3);
    // The keys typed meanwhile come after it, over the selection; closing
    // the window forgets them.
    QVERIFY(testsupport::waitUntil([&] { return !w->Work->KeepingInput(); }));
    if (end == QLatin1String("close"))
        QVERIFY(w.text().toStdString() == text);
    else
        QVERIFY(w.text().toStdString() == text.substr(0, 4) + "xyz" + text.substr(7));
}

void TestLongConversion::replaceAllThatFindsNothing()
{
    ShownWindow w;
    const std::string text = Repeated("cat and dog\r\n", kLongText);
    w.setText(text);
    const bool couldUndo = w->Edit->CanUndo();
    StartReplaceAll(w, QStringLiteral("mouse"), QStringLiteral("rat"));
    QVERIFY(w->Work->Running());
    w->Work->Wait();
    QVERIFY(w.text().toStdString() == text);
    QCOMPARE(w->ReplaceDialog->Outcome(), QStringLiteral("Cannot find \"mouse\""));
    QVERIFY(!w->Edit->Modified());
    QCOMPARE(w->Edit->CanUndo(), couldUndo);
}

void TestLongConversion::aLongCommandDropsTheRedoAsItBegins_data()
{
    QTest::addColumn<QString>("end");
    QTest::newRow("runs to its end") << "end";
    QTest::newRow("cancelled") << "Esc";
}

// After an Undo, a long Replace All drops what could be redone as it
// begins, so that a whole text held for redo is never kept beside the text
// and the one being made; the undo steps stay, and a cancel leaves the text.
void TestLongConversion::aLongCommandDropsTheRedoAsItBegins()
{
    QFETCH(QString, end);
    ShownWindow w;
    const std::string text = Repeated("cat and dog, dog and cat\r\n", kLongText);
    w.setText(text);
    w.select(0, 0);
    QTest::keyClicks(w->Edit, QStringLiteral("x"));
    w->EnglishItem->trigger();
    QTest::keyClicks(w->Edit, QStringLiteral("y"));
    const std::string typed = w.text().toStdString();
    w->UndoItem->trigger();
    const std::string undone = w.text().toStdString();
    QVERIFY(undone != typed);
    QVERIFY(w->RedoItem->isEnabled());

    StartReplaceAll(w, QStringLiteral("dog"), QStringLiteral("wolf"));
    QVERIFY(w->Work->Running());
    QVERIFY(!w->RedoItem->isEnabled());
    QVERIFY(!w->Edit->CanRedo());
    if (end == QLatin1String("Esc"))
        QTest::keyClick(w->Edit, Qt::Key_Escape);
    w->Work->Wait();
    std::size_t count = 0;
    QVERIFY(w.text().toStdString() == (end == QLatin1String("end") ? ReplacedEverywhere(undone, "dog", "wolf", count) : undone));
    QVERIFY(!w->Edit->CanRedo());
    QVERIFY(!w->RedoItem->isEnabled());
    if (end == QLatin1String("end"))
        w->UndoItem->trigger(); // the Replace All
    QVERIFY(w.text().toStdString() == undone);
    QVERIFY(w->UndoItem->isEnabled());
    w->UndoItem->trigger(); // what was typed before
    QVERIFY(w.text().toStdString() == text);
}

void TestLongConversion::conversionsBesideTheWindow_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("converted");
    QTest::addColumn<bool>("keepsSelection");
    // Long lines and short ones, so that slices end within a line's reach.
    const std::string russian = Repeated(cyrillic::Utf8ToWindows("Щука в реке, ёж в лесу.\r\n")
                                             + std::string(300, 'x') + cyrillic::Utf8ToWindows("ЖЁЛТЫЙ\r\n"),
                                         kLongText);
    std::string dos = russian;
    cyrillic::Recode(dos, true);
    std::string koi;
    QVERIFY(cyrillic::AppendEncoded({cyrillic::Encoding::Koi8R, cyrillic::LineBreaks::CrLf}, russian, koi));
    const std::string utf8 = cyrillic::WindowsToUtf8(russian);
    const auto bytes = [](const std::string& s) { return QByteArray::fromStdString(s); };
    QTest::newRow("Windows To DOS") << "ToDos" << "Recoding" << bytes(russian) << bytes(dos) << true;
    QTest::newRow("DOS To Windows") << "ToWin" << "Recoding" << bytes(dos) << bytes(russian) << true;
    QTest::newRow("KOI8-R To Windows") << "KoiToWin" << "Recoding" << bytes(koi) << bytes(russian) << true;
    QTest::newRow("Windows To UTF-8") << "WinToUtf" << "Converting" << bytes(russian) << bytes(utf8) << false;
    QTest::newRow("UTF-8 To Windows") << "UtfToWin" << "Converting" << bytes(utf8) << bytes(russian) << false;
    QTest::newRow("Repair Russian Text") << "Repair" << "Repairing" << bytes(utf8) << bytes(russian) << false;
    QTest::newRow("Convert To Latin") << "ToLatin" << "Converting to Latin" << bytes(russian)
                                      << bytes(cyrillic::Transliterate(russian)) << false;
}

// Each whole-text conversion of a long text runs beside the window; its
// result is the conversion of the whole text at once, one undo step; a
// recoding keeps the selection. Cancelled, nothing changes.
void TestLongConversion::conversionsBesideTheWindow()
{
    QFETCH(QString, command);
    QFETCH(QString, message);
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, converted);
    QFETCH(bool, keepsSelection);
    ShownWindow w;
    QAction* item = command == "ToDos" ? w->ToDosItem
                  : command == "ToWin" ? w->ToWinItem
                  : command == "KoiToWin" ? w->KoiToWinItem
                  : command == "WinToUtf" ? w->WinToUtfItem
                  : command == "UtfToWin" ? w->UtfToWinItem
                  : command == "Repair" ? w->RepairItem
                                          : w->ToLatinItem;
    for (const bool cancel : {true, false}) {
        w.setText(text.toStdString());
        const bool couldUndo = w->Edit->CanUndo();
        w.select(5, 7);
        item->trigger();
        QVERIFY(w->Work->Running());
        QCOMPARE(w->Work->Message(), message);
        if (cancel) {
            QTest::keyClick(w->Edit, Qt::Key_Escape);
            w->Work->Wait();
            QVERIFY(w.text() == text);
            QCOMPARE(w->Edit->CanUndo(), couldUndo);
            continue;
        }
        w->Work->Wait();
        QVERIFY(w.text() == converted);
        QVERIFY(w.marked());
        if (keepsSelection) {
            QCOMPARE(w->Edit->SelStart(), 5);
            QCOMPARE(w->Edit->SelLength(), 7);
        }
        w->UndoItem->trigger();
        QVERIFY(w.text() == text);
    }
}

// The characters Windows-1251 lacks are told from every slice of a long
// text, not only the last one's.
void TestLongConversion::utf8ToWindowsTellsWhatEverySliceLacked()
{
    ShownWindow w;
    const std::string text = "caf\xc3\xa9\r\n" + Repeated("plain line\r\n", 6 * 1024 * 1024) + "\xe4\xb8\xad\r\n";
    w.setText(text);
    w->UtfToWinItem->trigger();
    QVERIFY(w->Work->Running());
    w->Work->Wait();
    const QString shown = w->StatusBar->PanelText(TMainForm::MessagePanel);
    QVERIFY2(shown.startsWith(QStringLiteral("2 characters")), qPrintable(shown));
    QVERIFY2(shown.contains(QStringLiteral("é")) && shown.contains(QStringLiteral("中")), qPrintable(shown));
}

QTEST_MAIN(TestLongConversion)
#include "test_long_conversion.moc"

void TestLongConversion::aFarFindRunsBesideTheWindow_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<bool>("up");
    QTest::addColumn<int>("caret");
    QTest::addColumn<QString>("end");
    QTest::addColumn<QString>("shown"); // what the status bar or the message says after
    const int needle = int(kFarAway);
    QTest::newRow("down, far") << "needle" << false << 0 << "end" << "";
    QTest::newRow("up, far, on from the end")
        << "needle" << true << 0 << "end" << "Passed the start of the text; searched on from the end";
    QTest::newRow("down, near: at once") << "needle" << false << needle - 1000 << "at once" << "";
    QTest::newRow("cancelled by Esc") << "needle" << false << 0 << "Esc" << "";
    QTest::newRow("cancelled by the button") << "needle" << true << 0 << "button" << "";
    QTest::newRow("none anywhere") << "absent" << false << 0 << "end" << "Cannot find \"absent\"";
}

// Find Next over a long text: a match near the selection is selected at
// once; one far away is looked for beside the window, with progress and
// Cancel, while the text cannot change. Cancelled, the selection stays.
void TestLongConversion::aFarFindRunsBesideTheWindow()
{
    QFETCH(QString, pattern);
    QFETCH(bool, up);
    QFETCH(int, caret);
    QFETCH(QString, end);
    QFETCH(QString, shown);
    ShownWindow w;
    std::string text = Repeated("cat and dog\r\n", kFarAway);
    const std::size_t needle = text.size();
    text += "needle";
    text += Repeated("\r\ndog and cat", kFarAway);
    w.setText(text);
    w.select(caret, 0);
    w->EnglishItem->trigger();
    w->FindDialog->SetFindText(pattern);
    w->FindDialog->SetSearchUp(up);
    w->FindDialog->SetWrapAround(true);

    testsupport::MessageSeen seen;
    if (end == QLatin1String("at once")) {
        w->SearchAgainItem->trigger();
        QVERIFY(!w->Work->Running());
    } else if (end == QLatin1String("end")) {
        seen = testsupport::answerMessage(QMessageBox::Ok, [&] {
            w->SearchAgainItem->trigger();
            QVERIFY(w->Work->Running());
            QVERIFY(w->Work->ProgressShown());
            QCOMPARE(w->Work->Message(), QStringLiteral("Finding"));
            // Typed meanwhile, over what is found once it is; without a
            // match they would go to the message.
            if (pattern == QLatin1String("needle"))
                QTest::keyClicks(w->Edit, QStringLiteral("xyz"));
            w->Work->Wait();
        });
    } else {
        w->SearchAgainItem->trigger();
        QVERIFY(w->Work->Running());
        if (end == QLatin1String("Esc"))
            QTest::keyClick(w->Edit, Qt::Key_Escape);
        else
            QTest::mouseClick(w->Work->CancelButton(), Qt::LeftButton);
        w->Work->Wait();
    }
    QVERIFY(!w->Work->ProgressShown());
    QVERIFY(w.text().toStdString() == text);
    QVERIFY(!w->Edit->Modified());
    const bool found = pattern == QLatin1String("needle") && end != QLatin1String("Esc") && end != QLatin1String("button");
    QCOMPARE(w->Edit->SelStart(), found ? int(needle) : caret);
    QCOMPARE(w->Edit->SelLength(), found ? 6 : 0);
    QCOMPARE(seen.shown, !found && end == QLatin1String("end"));
    if (seen.shown)
        QCOMPARE(seen.text, shown);
    else
        QCOMPARE(w->StatusBar->PanelText(TMainForm::MessagePanel), shown);
    if (found && end == QLatin1String("end")) {
        QVERIFY(testsupport::waitUntil([&] { return !w->Work->KeepingInput(); }));
        QVERIFY(w.text().toStdString() == text.substr(0, needle) + "xyz" + text.substr(needle + 6));
    }
}
