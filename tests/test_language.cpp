// Typing Russian on a Latin keyboard, the language switch, the two
// conversions and the keyboard hint panel, all through the real window.

#include "MainUnit.h"
#include "ByteStrings.h"
#include "TestSupport.h"
#include "WindowSupport.h"
#include "editor/Memo.h"
#include "platform/Application.h"
#include "platform/FindDialog.h"
#include "platform/StatusBar.h"

#include <QAction>
#include <QClipboard>
#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QToolButton>
#include <QToolTip>

using testsupport::ShownWindow;
using testsupport::typeText;

namespace {

// The letter of the shown hint panel with this text (the top row).
QLabel* hintLetter(TMainForm& form, const QString& letter)
{
    // Clicks need a visible panel, so a hidden one is shown first through its menu item. A panel
    // that is already shown is left alone, because triggering the item again would hide it, and a
    // test may click several letters in a row.
    if (!form.HintPanel->isVisible())
        form.ShowHintItem->trigger();
    // The panel's labels sit in two rows: letters at y 5 and their keys at y 20. The y check keeps
    // a key label from being taken for a letter. The letters are small, so the capital form finds
    // nothing.
    for (QLabel* label : form.HintPanel->findChildren<QLabel*>()) {
        if (label->y() == 5 && label->text() == letter)
            return label;
    }
    // Null means that no letter matches; clickHintLetter checks for it before using the label.
    return nullptr;
}

// Shift in the modifiers asks for the capital. QVERIFY2 needs a void function and returns from
// this helper alone, so after a failure here the calling test still runs on to its own
// comparisons.
void clickHintLetter(TMainForm& form, const QString& letter, Qt::KeyboardModifiers modifiers = {})
{
    QLabel* label = hintLetter(form, letter);
    QVERIFY2(label, qPrintable(letter));
    QTest::mouseClick(label, Qt::LeftButton, modifiers, label->rect().center());
}

// Bytes written as hex pairs; spaces between them are skipped.
QByteArray hexBytes(const char* pairs)
{
    // QByteArray::fromHex ignores characters that are not hex digits. Pairs also avoid a trap of
    // C++ literals, where a \x escape swallows following hex digits: "\xE0" with a plain "b"
    // behind it in the same literal would be read as one number.
    return QByteArray::fromHex(pairs);
}

// The status bar is asked where the panel lies, so the click still lands after a change of panel
// widths. The event goes to the status bar itself, since a panel is a rectangle in it here and not
// a widget.
void clickLanguagePanel(TMainForm& form)
{
    const QPoint centre = form.StatusBar->PanelRect(TMainForm::LanguagePanel).center();
    QTest::mouseClick(form.StatusBar, Qt::LeftButton, {}, centre);
}

} // namespace

// Each private slot is a test that Qt Test finds by name, and a slot with the _data suffix
// supplies the rows of its namesake. A test builds its own ShownWindow, so text, language and undo
// history start afresh; new windows start in Russian mode with the hint panel hidden.
class TestLanguage : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls init before each test function and again for each data row. The title set here
    // is what the window captions ("[no name] - Talvex") and the message box caption are compared
    // with.
    void init() { platform::Application::SetTitle(QStringLiteral("Talvex")); }
    void russianTyping_data();
    void russianTyping();
    void editingKeysKeepTheirEffect();
    void switchingTheLanguageEndsTheTypingRun();
    void englishPassesKeysUnchanged();
    void typedKeySavesItsByte_data();
    void typedKeySavesItsByte();
    void languageShortcutsSwitchWithoutTyping();
    void pastedTextIsNotMapped();
    void toRussianConvertsTheWholeText();
    void toRussianConvertsOnlyTheSelection();
    void recoding_data();
    void recoding();
    void conversionIsAnUndoableEdit();
    void unchangedTextIsNotReassigned_data();
    void unchangedTextIsNotReassigned();
    void transliteration_data();
    void transliteration();
    void codePageCommands_data();
    void codePageCommands();
    void repairLeavesReadableTextAlone_data();
    void repairLeavesReadableTextAlone();
    void repairSaysWhatItDid_data();
    void repairSaysWhatItDid();
    void openingGarbledTextSuggestsRepair_data();
    void openingGarbledTextSuggestsRepair();
    void hintPanelShowsTheKeyOfEachLetter();
    void hintPanelTakesItsRoomFromTheEditor();
    void hintLetterClickTypesIt_data();
    void hintLetterClickTypesIt();
    void hintLetterClickIsTyping();
    void hintLettersInviteClicks();
    void languagePanelClickSwitches();
    void languagePanelIgnoresOtherPanels();
};

// Typing maps one key to one byte with no look at its neighbours: "shuka" gives F1 F5 for s and h,
// two letters, where the transliteration commands treat "sh" as a unit. In the last row д has the
// Windows-1251 code E4, which in Windows-1252 is ä, and so gives FD; а has E0, à, which has no
// entry and gives a space.
void TestLanguage::russianTyping_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QByteArray>("inserted");
    QTest::newRow("Privet") << "Privet" << QByteArray("\xCF\xF0\xE8\xE2\xE5\xF2");
    QTest::newRow("shuka") << "shuka" << QByteArray("\xF1\xF5\xF3\xEA\xE0");
    QTest::newRow("Shuka") << "Shuka" << QByteArray("\xD1\xF5\xF3\xEA\xE0");
    QTest::newRow("sharp s") << QString::fromUtf8("\xC3\x9F") << QByteArray("\xF9");
    QTest::newRow("umlauts") << QString::fromUtf8("\xC3\xA4\xC3\xB6\xC3\xBC\xC3\x84\xC3\x96\xC3\x9C")
                             << QByteArray("\xFD\xFB\xFE\xDD\xDB\xDE");
    QTest::newRow("signs") << "\"'" << QByteArray("\xFA\xFC");
    QTest::newRow("grave accent") << "a`b" << QByteArray("\xE0 \xE1");
    QTest::newRow("digits and punctuation") << "1,2.(3)[4]!?" << QByteArray("1,2.(3)[4]!?");
    // A Russian layout delivers Windows-1251 codes: most become spaces.
    QTest::newRow("russian layout") << QString::fromUtf8("\xD0\xB4\xD1\x86\xD0\xB0\xD0\xAF")
                                    << QByteArray("\xFD\xFB \xF9");
}

// The window is left in its starting language, Russian, so the rows pass through the key table.
// The Modified panel is checked too, because mapped keys must count as edits just as plain ones
// do.
void TestLanguage::russianTyping()
{
    QFETCH(QString, typed);
    QFETCH(QByteArray, inserted);
    ShownWindow w;
    typeText(w->Edit, typed);
    QCOMPARE(w.text(), inserted);
    QCOMPARE(w->StatusBar->PanelText(TMainForm::ModifiedPanel), QStringLiteral("Modified"));
}

// Return, Tab and Backspace must act on the text and not go through the key table. "da" gives E4
// E0, Return adds CR LF, Tab adds 09, "net" gives ED E5 F2, and Backspace takes the F2 away again.
void TestLanguage::editingKeysKeepTheirEffect()
{
    ShownWindow w;
    QTest::keyClicks(w->Edit, QStringLiteral("da"));
    QTest::keyClick(w->Edit, Qt::Key_Return);
    QTest::keyClick(w->Edit, Qt::Key_Tab);
    QTest::keyClicks(w->Edit, QStringLiteral("net"));
    QTest::keyClick(w->Edit, Qt::Key_Backspace);
    QCOMPARE(w.text(), QByteArray("\xE4\xE0\r\n\t\xED\xE5"));
}

// What is typed in each language is undone on its own, by keys or menu.
void TestLanguage::switchingTheLanguageEndsTheTypingRun()
{
    // Three runs are typed: "da" in Russian, "ok" in English after Ctrl+E, and "net" in Russian
    // after the menu item. Both ways of switching are used, since each has to close the run before
    // it.
    ShownWindow w;
    QTest::keyClicks(w->Edit, QStringLiteral("da"));
    QTest::keyClick(w->Edit, Qt::Key_E, Qt::ControlModifier);
    QTest::keyClicks(w->Edit, QStringLiteral("ok"));
    w->RussianItem->trigger();
    QTest::keyClicks(w->Edit, QStringLiteral("net"));
    QCOMPARE(w.text(), QByteArray("\xE4\xE0ok\xED\xE5\xF2"));
    // Each Ctrl+Z takes back exactly one run, last first. If a switch left the run open, the first
    // undo would remove "ok" along with the Russian letters after it.
    QTest::keyClick(w->Edit, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(w.text(), QByteArray("\xE4\xE0ok"));
    QTest::keyClick(w->Edit, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(w.text(), QByteArray("\xE4\xE0"));
    QTest::keyClick(w->Edit, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(w.text(), QByteArray());
}

// The grave accent and both quotes are included because Russian mode turns them into a space, ъ
// and ь. The Cyrillic д keeps its own byte E4 here, while Russian mode would make it FD. The final
// "a" shows that the mapping is back after the switch.
void TestLanguage::englishPassesKeysUnchanged()
{
    ShownWindow w;
    w->EnglishItem->trigger();
    QTest::keyClicks(w->Edit, QStringLiteral("Privet`\"'"));
    typeText(w->Edit, QString::fromUtf8("\xD0\xB4")); // д from a Russian layout
    QCOMPARE(w.text(), QByteArray("Privet`\"'\xE4"));
    w->RussianItem->trigger();
    QTest::keyClicks(w->Edit, QStringLiteral("a"));
    QCOMPARE(w.text(), QByteArray("Privet`\"'\xE4\xE0"));
}

// For each key the table holds the byte expected in both languages. The euro sign shows how they
// differ: English keeps it as 88, its place in Windows-1251, while Russian looks it up by its
// Windows-1252 code, finds no letter and gives a space.
void TestLanguage::typedKeySavesItsByte_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<bool>("english");
    QTest::addColumn<QByteArray>("saved");
    // English: the character's own Windows-1251 byte, '?' where the code page
    // lacks it. Russian: the key table at its Windows-1252 code (a key of a
    // Russian layout arrives as its Windows-1251 code).
    const struct {
        const char* name;
        const char* key;
        const char* english;
        const char* russian;
    } cases[] = {
        {"a umlaut", "\xC3\xA4", "?", "\xFD"},   {"o umlaut", "\xC3\xB6", "?", "\xFB"},
        {"u umlaut", "\xC3\xBC", "?", "\xFE"},   {"sharp s", "\xC3\x9F", "?", "\xF9"},
        {"e acute", "\xC3\xA9", "?", " "},        {"euro", "\xE2\x82\xAC", "\x88", " "},
        {"grave accent", "`", "`", " "},           {"cyrillic de", "\xD0\xB4", "\xE4", "\xFD"},
        {"capital A umlaut", "\xC3\x84", "?", "\xDD"}, {"latin d", "d", "d", "\xE4"},
    };
    // Ten keys in two languages make twenty rows. The suffix ENG or RUS keeps the row names apart,
    // so one failing language can be told from the other and run alone.
    for (const auto& c : cases) {
        QTest::newRow(qPrintable(QStringLiteral("%1 ENG").arg(QLatin1String(c.name))))
            << QString::fromUtf8(c.key) << true << QByteArray(c.english);
        QTest::newRow(qPrintable(QStringLiteral("%1 RUS").arg(QLatin1String(c.name))))
            << QString::fromUtf8(c.key) << false << QByteArray(c.russian);
    }
}

// The byte a key leaves is the one the saved file holds.
void TestLanguage::typedKeySavesItsByte()
{
    // The same key takes two paths, through the editor into a file and through the find field, and
    // both are held against one expected byte.
    QFETCH(QString, key);
    QFETCH(bool, english);
    QFETCH(QByteArray, saved);
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("typed.txt"));
    {
        // The window is started on an existing empty file, so Save has a path to write to. The
        // inner block closes the file before the window opens it.
        QFile empty(path);
        QVERIFY(empty.open(QIODevice::WriteOnly));
    }
    ShownWindow w({path});
    if (english)
        w->EnglishItem->trigger();
    typeText(w->Edit, key);
    w->SaveItem->trigger();
    // A cleared modified flag shows that the save went through before the file is read back;
    // otherwise an empty file would look like a lost key.
    QVERIFY(!w->Edit->Modified());
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll().toHex(' '), saved.toHex(' '));

    // The find field types the same key the same way.
    w->FindItem->trigger();
    // The field is found by its object name, so renaming "FindWhat" in the dialog breaks this
    // test. The null check stops the test before typing into a missing widget.
    auto* findWhat = w->FindDialog->findChild<QLineEdit*>(QStringLiteral("FindWhat"));
    QVERIFY(findWhat);
    typeText(findWhat, key);
    // FindText is Unicode while the expected value is a Windows-1251 byte, so the byte is
    // converted first: E4 becomes д and 88 becomes €. The converter takes the target encoding
    // first, then the source.
    const testsupport::Converter toUnicode("UTF-8", "CP1251");
    QCOMPARE(w->FindDialog->FindText(), QString::fromStdString(toUnicode(saved.toStdString()).value()));
}

// Language is 1 for English and 0 for Russian. The number, the status bar panel and the two menu
// marks show the same state and must change together. The empty text at the end proves that the
// shortcuts put no character into the editor.
void TestLanguage::languageShortcutsSwitchWithoutTyping()
{
    ShownWindow w;
    QTest::keyClick(w->Edit, Qt::Key_E, Qt::ControlModifier);
    QCOMPARE(w->Language, 1);
    QCOMPARE(w->StatusBar->PanelText(TMainForm::LanguagePanel), QStringLiteral("ENG"));
    QVERIFY(w->EnglishItem->isChecked() && !w->RussianItem->isChecked());
    QTest::keyClick(w->Edit, Qt::Key_R, Qt::ControlModifier);
    QTest::keyClick(w->Edit, Qt::Key_R, Qt::ControlModifier); // again: same state
    QCOMPARE(w->Language, 0);
    QCOMPARE(w->StatusBar->PanelText(TMainForm::LanguagePanel), QStringLiteral("RUS"));
    QVERIFY(w->RussianItem->isChecked() && !w->EnglishItem->isChecked());
    QCOMPARE(w.text(), QByteArray());
}

// Typed in Russian mode, these keys would give Cyrillic, as the first row of russianTyping shows.
// Pasted text must skip the key table, or copied Latin text would change on its way in.
void TestLanguage::pastedTextIsNotMapped()
{
    ShownWindow w;
    QApplication::clipboard()->setText(QStringLiteral("Privet"));
    w->Edit->PasteFromClipboard();
    QCOMPARE(w.text(), QByteArray("Privet"));
}

void TestLanguage::recoding_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<bool>("toDos");
    QTest::addColumn<QByteArray>("after");
    QTest::newRow("to DOS") << QByteArray("\xCF\xF0\xE8\xE2\xE5\xF2\r\n\t1") << true
                            << QByteArray("\x8F\xE0\xA8\xA2\xA5\xE2\r\n\t1");
    QTest::newRow("to Windows") << QByteArray("\x8F\xE0\xA8\xA2\xA5\xE2\r\n\t1") << false
                                << QByteArray("\xCF\xF0\xE8\xE2\xE5\xF2\r\n\t1");
    QTest::newRow("guillemets") << QByteArray("\xAB\xE4\xE0\xBB") << true << QByteArray("\"\xA4\xA0>");
    QTest::newRow("box drawing") << QByteArray("\xC9\xCD\xBB\r\n\xBA\xB0\xBA") << false
                                 << QByteArray("---\r\n|#|");
}

// setText leaves the text unmodified, so the Modified state seen after the trigger comes from the
// command. The caption still says "[no name]": a conversion changes the text and not the
// document's name.
void TestLanguage::recoding()
{
    QFETCH(QByteArray, before);
    QFETCH(bool, toDos);
    QFETCH(QByteArray, after);
    ShownWindow w;
    w.setText(before.toStdString());
    (toDos ? w->ToDosItem : w->ToWinItem)->trigger();
    QCOMPARE(w.text(), after);
    QVERIFY(w->Edit->Modified());
    QCOMPARE(w->StatusBar->PanelText(TMainForm::ModifiedPanel), QStringLiteral("Modified"));
    QCOMPARE(w->windowTitle(), QStringLiteral("[no name] - Talvex"));
}

// The frame bytes C9 CD BB turn into "---", which is ASCII, so the following To DOS command has
// nothing to change and adds no undo step. That is why a single Ctrl+Z reaches the frame again.
// Undo has to restore the stored text, because recoding "---" could not bring the frame back.
void TestLanguage::conversionIsAnUndoableEdit()
{
    ShownWindow w;
    w.setText("\xC9\xCD\xBB");
    w->ToWinItem->trigger(); // box drawing: cannot be recoded back
    w->ToDosItem->trigger();
    QCOMPARE(w.text(), QByteArray("---"));
    QTest::keyClick(w->Edit, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(w.text(), QByteArray("\xC9\xCD\xBB"));
    // Back to the text as opened: nothing to save.
    QVERIFY(w.unmarked());
    // Redo leaves the opened text again, so the mark must return with it. The mark follows the
    // distance from the opened text, not merely whether the last action was an undo.
    QTest::keyClick(w->Edit, Qt::Key_Y, Qt::ControlModifier);
    QCOMPARE(w.text(), QByteArray("---"));
    QVERIFY(w.marked());
}

// Plain ASCII has the same bytes in Windows-1251, DOS 866, KOI8-R and UTF-8 and holds no Cyrillic
// to transliterate, so the six commands have nothing to do. Empty text is the edge case of the
// same rule.
void TestLanguage::unchangedTextIsNotReassigned_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("ascii") << QByteArray("Plain text, 123\r\n\tline two");
}

void TestLanguage::unchangedTextIsNotReassigned()
{
    QFETCH(QByteArray, text);
    ShownWindow w;
    w.setText(text.toStdString());
    // The spy is created after setText, so that loading the text is not counted. Comparing the
    // text alone would miss a command that assigns the same text again, which would mark the
    // document and add an idle undo step.
    QSignalSpy changes(w->Edit, &editor::Memo::changed);
    for (QAction* command : {w->ToDosItem, w->ToWinItem, w->ToLatinItem, w->KoiToWinItem, w->UtfToWinItem,
                             w->WinToUtfItem})
        command->trigger();
    QCOMPARE(changes.count(), 0);
    QCOMPARE(w.text(), text);
    QVERIFY(!w->Edit->Modified());
    QCOMPARE(w->StatusBar->PanelText(TMainForm::ModifiedPanel), QString());
}

// One letter may give two: Щ becomes "Sh", Ю becomes "Ju" and Ж becomes "Zh", while ь becomes an
// apostrophe. Ё and ё (A8 and B8) have no Latin form here and stay as bytes, even among converted
// letters.
void TestLanguage::transliteration_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QByteArray>("after");
    QTest::newRow("Shuka") << QByteArray("\xD9\xF3\xEA\xE0") << QByteArray("Shuka");
    QTest::newRow("July") << QByteArray("\xDE\xEB\xFF") << QByteArray("July");
    QTest::newRow("Zhizn'") << QByteArray("\xC6\xE8\xE7\xED\xFC") << QByteArray("Zhizn'");
    QTest::newRow("yo stays") << QByteArray("\xA8\xB8 \xE4\xE0\r\n1") << QByteArray("\xA8\xB8 da\r\n1");
}

// The first run uses the shortcut and the second the menu item. In the "yo stays" row Cyrillic
// letters remain after the first run, so a second run must judge by whether the text changes and
// not by whether Cyrillic is present.
void TestLanguage::transliteration()
{
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, after);
    ShownWindow w;
    w.setText(before.toStdString());
    QTest::keyClick(w->Edit, Qt::Key_L, Qt::ControlModifier);
    QCOMPARE(w.text(), after);
    QCOMPARE(w->StatusBar->PanelText(TMainForm::ModifiedPanel), QStringLiteral("Modified"));
    // A second run finds nothing left to change.
    QSignalSpy changes(w->Edit, &editor::Memo::changed);
    w->ToLatinItem->trigger();
    QCOMPARE(changes.count(), 0);
    QCOMPARE(w.text(), after);
}

// Ctrl+Shift+L reads Latin words back into Cyrillic, as one undoable step.
void TestLanguage::toRussianConvertsTheWholeText()
{
    ShownWindow w;
    // The line mixes what should change with what should not. "Kh" and "Zh" each become one
    // letter, and the apostrophe of "Zhizn'" becomes ь (FC). The double quotes stay 22, though
    // typing one in Russian mode gives ъ. The English word "see" and the link after it stay Latin.
    const QByteArray latin("Privet! Kak dela? \"Khorosho\", skazal on.\r\nZhizn' prekrasna: see https://example.org");
    // "Привет! Как дела? "Хорошо", сказал он.", "Жизнь прекрасна: see https://example.org".
    const QByteArray russian = hexBytes("CF F0 E8 E2 E5 F2 21 20 CA E0 EA 20 E4 E5 EB E0 3F 20 22 D5 EE F0 EE F8 EE 22 "
                                        "2C 20 F1 EA E0 E7 E0 EB 20 EE ED 2E 0D 0A C6 E8 E7 ED FC 20 EF F0 E5 EA F0 E0 "
                                        "F1 ED E0 3A")
                               + QByteArray(" see https://example.org");
    w.setText(latin.toStdString());
    QTest::keyClick(w->Edit, Qt::Key_L, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(w.text(), russian);
    QCOMPARE(w->StatusBar->PanelText(TMainForm::ModifiedPanel), QStringLiteral("Modified"));
    // A second run finds nothing left to change.
    QSignalSpy changes(w->Edit, &editor::Memo::changed);
    // The second run meets text that still holds Latin, namely "see" and the link, and must leave
    // it. As it adds no undo step, the single Undo below takes back the conversion itself.
    w->ToRussianItem->trigger();
    QCOMPARE(changes.count(), 0);
    w->UndoItem->trigger();
    QCOMPARE(w.text(), latin);
    QVERIFY(!w->Edit->Modified());
    w->RedoItem->trigger();
    QCOMPARE(w.text(), russian);
}

// The selection starts at offset 8 and takes 8 characters, cutting the second "privet" after
// "pri". That part is converted and "vet" stays Latin, so the command neither widens the selection
// to whole words nor touches the first "privet".
void TestLanguage::toRussianConvertsOnlyTheSelection()
{
    ShownWindow w;
    const QByteArray latin("privet, mir; privet, mir");
    w.setText(latin.toStdString());
    w.select(8, 8); // "mir; pri"
    w->ToRussianItem->trigger();
    // "privet, мир; при vet, mir": the selection alone, its words read as
    // they stand, and it stays selected.
    const QByteArray expected = QByteArray("privet, ") + hexBytes("EC E8 F0 3B 20 EF F0 E8") + QByteArray("vet, mir");
    QCOMPARE(w.text(), expected);
    // The replaced text has to be selected again from the same start. The length is still 8
    // because the letters in this sample each give one letter; a pair such as "zh" would not keep
    // the count.
    QCOMPARE(w->Edit->SelStart(), 8);
    QCOMPARE(w->Edit->SelLength(), 8);
    QCOMPARE(QByteArray::fromStdString(w->Edit->SelText()), hexBytes("EC E8 F0 3B 20 EF F0 E8"));
    QTest::keyClick(w->Edit, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(w.text(), latin);
}

// Commands are named by their exact menu text, ampersand included, or by a shortcut, so changing a
// caption means changing its row here. Bytes are written in hex because most of them are not
// readable in either code page.
void TestLanguage::codePageCommands_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QByteArray>("after");
    // "Привет" and "Ёлка" in KOI8-R; a box-drawing line becomes '-'.
    QTest::newRow("KOI8-R") << "&KOI8-R To Windows" << hexBytes("F0 D2 C9 D7 C5 D4 0D 0A B3 CC CB C1 80 80")
                            << hexBytes("CF F0 E8 E2 E5 F2 0D 0A A8 EB EA E0 2D 2D");
    // "Привет" in UTF-8; a lead byte that no continuation follows is kept.
    QTest::newRow("UTF-8") << "&UTF-8 To Windows" << hexBytes("D0 9F D1 80 D0 B8 D0 B2 D0 B5 D1 82 0D 0A D0 21")
                           << hexBytes("CF F0 E8 E2 E5 F2 0D 0A D0 21");
    // Byte 98 has no character in Windows-1251. It is carried over as the code point U+0098, which
    // UTF-8 writes as C2 98, so no byte is dropped or replaced.
    QTest::newRow("to UTF-8") << "Windows To UT&F-8" << hexBytes("CF F0 E8 E2 E5 F2 0D 0A 98")
                              << hexBytes("D0 9F D1 80 D0 B8 D0 B2 D0 B5 D1 82 0D 0A C2 98");
    // "Привет, как дела? Всё хорошо, спасибо." garbled three ways, and
    // "Мама мыла раму, а папа читал газету." read as KOI8-R.
    const QByteArray privet = hexBytes("CF F0 E8 E2 E5 F2 2C 20 EA E0 EA 20 E4 E5 EB E0 3F 20 C2 F1 B8 20 F5 EE F0 EE "
                                       "F8 EE 2C 20 F1 EF E0 F1 E8 E1 EE 2E");
    QTest::newRow("repair UTF-8")
        << "Ctrl+Shift+R"
        << hexBytes("D0 9F D1 80 D0 B8 D0 B2 D0 B5 D1 82 2C 20 D0 BA D0 B0 D0 BA 20 D0 B4 D0 B5 D0 BB D0 B0 3F 20 D0 92 "
                    "D1 81 D1 91 20 D1 85 D0 BE D1 80 D0 BE D1 88 D0 BE 2C 20 D1 81 D0 BF D0 B0 D1 81 D0 B8 D0 B1 D0 BE 2E")
        << privet;
    QTest::newRow("repair DOS")
        << "Ctrl+Shift+R"
        << hexBytes("8F E0 A8 A2 A5 E2 2C 20 AA A0 AA 20 A4 A5 AB A0 3F 20 82 E1 F1 20 E5 AE E0 AE E8 AE 2C 20 E1 AF A0 "
                    "E1 A8 A1 AE 2E")
        << privet;
    // Encoding twice doubles the damage. П is D0 9F in UTF-8; read as Windows-1251 those bytes are
    // Р and џ, and in UTF-8 again they are D0 A0 D1 9F. One Repair command has to undo both rounds
    // to reach CF.
    QTest::newRow("repair UTF-8 twice")
        << "Re&pair Russian Text"
        << hexBytes("D0 A0 D1 9F D0 A1 D0 82 D0 A0 D1 91 D0 A0 D0 86 D0 A0 C2 B5 D0 A1 E2 80 9A 2C 20 D0 A0 D1 94 D0 A0 "
                    "C2 B0 D0 A0 D1 94 20 D0 A0 D2 91 D0 A0 C2 B5 D0 A0 C2 BB D0 A0 C2 B0 3F 20 D0 A0 E2 80 99 D0 A1 D0 "
                    "83 D0 A1 E2 80 98 20 D0 A1 E2 80 A6 D0 A0 D1 95 D0 A1 D0 82 D0 A0 D1 95 D0 A1 E2 82 AC D0 A0 D1 95 "
                    "2C 20 D0 A1 D0 83 D0 A0 D1 97 D0 A0 C2 B0 D0 A1 D0 83 D0 A0 D1 91 D0 A0 C2 B1 D0 A0 D1 95 2E")
        << privet;
    // KOI8-R has its small letters where Windows-1251 has capitals, and the other way round, so
    // garbled "Мама" (ED C1 CD C1) reads as a small letter followed by capitals.
    QTest::newRow("repair KOI8-R")
        << "Ctrl+Shift+R"
        << hexBytes("ED C1 CD C1 20 CD D9 CC C1 20 D2 C1 CD D5 2C 20 C1 20 D0 C1 D0 C1 20 DE C9 D4 C1 CC 20 C7 C1 DA C5 "
                    "D4 D5 2E")
        << hexBytes("CC E0 EC E0 20 EC FB EB E0 20 F0 E0 EC F3 2C 20 E0 20 EF E0 EF E0 20 F7 E8 F2 E0 EB 20 E3 E0 E7 E5 "
                    "F2 F3 2E");
}

// Each is one edit of the whole text: marked as a change, undone in one step.
// A command is named by its menu item or by its shortcut.
void TestLanguage::codePageCommands()
{
    // A row that starts with "Ctrl+" must equal the shortcut of RepairItem and is then pressed as
    // real keys. Other rows are looked up in the menu by text, and the null check turns a misspelt
    // or renamed command into a clear failure.
    QFETCH(QString, command);
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, after);
    const auto w = ShownWindow::holding(before.toStdString());
    if (command.startsWith(QLatin1String("Ctrl+"))) {
        QCOMPARE(command, w->RepairItem->shortcut().toString());
        w.key(Qt::Key_R, Qt::ControlModifier | Qt::ShiftModifier);
    } else {
        QAction* item = nullptr;
        for (QAction* action : w->LangugesMenu->actions())
            if (action->text() == command)
                item = action;
        QVERIFY2(item, qPrintable(command));
        item->trigger();
    }
    // Hex with spaces makes a failed comparison readable; raw Windows-1251 bytes would not be.
    QCOMPARE(w.text().toHex(' '), after.toHex(' '));
    QVERIFY(w.marked());
    QCOMPARE(w->windowTitle(), QStringLiteral("[no name] - Talvex"));
    w.key(Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(w.text().toHex(' '), before.toHex(' '));
    QVERIFY(w.unmarked()); // back to the text as opened
    w.key(Qt::Key_Y, Qt::ControlModifier);
    QCOMPARE(w.text().toHex(' '), after.toHex(' '));
    QVERIFY(w.marked());
}

// The two messages separate text that is Russian already from text with no Russian letters at all.
// Capitals get a row because KOI8-R puts its small letters at C0 to DF, the Windows-1251 capitals,
// so "ДА, НЕТ" could pass for garbled text. The signs row has bytes above 7F («, », …, №) but no
// letter.
void TestLanguage::repairLeavesReadableTextAlone_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("message");
    const QString russian = QStringLiteral("The text already reads as Russian.");
    const QString none = QStringLiteral("The text has no Russian letters to repair.");
    QTest::newRow("Russian") << hexBytes("CF F0 E8 E2 E5 F2 2C 20 EA E0 EA 20 E4 E5 EB E0 3F") << russian;
    QTest::newRow("Russian in capitals") << hexBytes("C4 C0 2C 20 CD C5 D2") << russian;
    QTest::newRow("English") << QByteArray("Hello, how are you?\r\nFine, thanks.") << none;
    QTest::newRow("digits") << QByteArray("1 500 + 2 000 = 3 500\r\n") << none;
    QTest::newRow("signs only") << hexBytes("AB 2D 2D BB 20 85 20 B9 20 31") << none;
    QTest::newRow("empty") << QByteArray() << none;
}

// Nothing to repair: a message says so and the text stays as it was.
void TestLanguage::repairLeavesReadableTextAlone()
{
    QFETCH(QByteArray, text);
    QFETCH(QString, message);
    const auto w = ShownWindow::holding(text.toStdString());
    QSignalSpy changes(w->Edit, &editor::Memo::changed);
    // The message box opens while the command is still running, so the trigger is handed over as a
    // callable and the helper answers the box with OK. Checking that a box was seen comes first,
    // since its text and caption mean nothing otherwise.
    const testsupport::MessageSeen seen
        = testsupport::answerMessage(QMessageBox::Ok, [&] { w->RepairItem->trigger(); });
    QVERIFY(seen.shown);
    QCOMPARE(seen.text, message);
    QCOMPARE(seen.caption, QStringLiteral("Talvex"));
    QCOMPARE(changes.count(), 0);
    QCOMPARE(w.text(), text);
    QVERIFY(w.unmarked());
}

namespace {

// Russian prose, as the program holds it and as the mix-ups of code pages
// leave it.
const char kProse[] = "Съешь же ещё этих мягких французских булок, да выпей чаю.\r\n"
                      "Привет, как дела? Всё хорошо, спасибо: вчера мы долго гуляли по городу.";

// The target encoding comes first, then the source. A failed conversion gives an empty array
// instead of stopping the test, so a test that relies on the result should check that it is not
// empty, as repairSaysWhatItDid does.
QByteArray convert(const char* to, const char* from, const QByteArray& text)
{
    const testsupport::Converter converter(to, from);
    const std::optional<std::string> out = converter(text.toStdString());
    return out ? QByteArray::fromStdString(*out) : QByteArray();
}

// The expected text after a repair: the same prose with its bytes in Windows-1251, as the editor
// holds it.
QByteArray windowsProse() { return convert("CP1251", "UTF-8", kProse); }

// The prose encoded as `code page` and the bytes taken for Windows-1251.
QByteArray garbledProse(const char* codePage) { return convert(codePage, "UTF-8", kProse); }

} // namespace

// The last row is damaged in two steps: the prose is written in KOI8-R, then those bytes are read
// as Windows-1251 and written in UTF-8. Repair peels the layers off in reverse, so its message
// names UTF-8 first and KOI8-R second.
void TestLanguage::repairSaysWhatItDid_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("message");
    QTest::newRow("UTF-8") << garbledProse("UTF-8") << QStringLiteral("Repaired: UTF-8 read as Windows-1251");
    QTest::newRow("KOI8-R") << garbledProse("KOI8-R") << QStringLiteral("Repaired: KOI8-R read as Windows-1251");
    QTest::newRow("DOS") << garbledProse("CP866") << QStringLiteral("Repaired: DOS 866 read as Windows-1251");
    QTest::newRow("KOI8-R, then UTF-8") << convert("UTF-8", "CP1251", garbledProse("KOI8-R"))
                                        << QStringLiteral("Repaired: UTF-8 read as Windows-1251, "
                                                          "then KOI8-R read as Windows-1251");
}

// The status bar names the mix-up undone, until the next edit.
void TestLanguage::repairSaysWhatItDid()
{
    QFETCH(QByteArray, text);
    QFETCH(QString, message);
    // An empty text here means that the conversion for this row failed, not that Repair did;
    // without the check the failure would point at the wrong place.
    QVERIFY(!text.isEmpty());
    const auto w = ShownWindow::holding(text.toStdString());
    w->RepairItem->trigger();
    QCOMPARE(w.text().toHex(' '), windowsProse().toHex(' '));
    QCOMPARE(w->StatusBar->PanelText(TMainForm::MessagePanel), message);
    QCOMPARE(w->StatusBar->PanelText(TMainForm::ModifiedPanel), QStringLiteral("Modified"));
    // One typed letter is enough of an edit to clear the message, which would otherwise describe a
    // text that has changed since.
    QTest::keyClicks(w->Edit, QStringLiteral("a"));
    QCOMPARE(w->StatusBar->PanelText(TMainForm::MessagePanel), QString());
}

// The file column is what lies on disk, the text column what the editor holds after opening. They
// differ when opening recognises the encoding and converts, and a hint is expected only where the
// result still reads as garbled.
void TestLanguage::openingGarbledTextSuggestsRepair_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("message");
    const QString utf8 = QStringLiteral("This text looks like UTF-8 read as Windows-1251: "
                                        "Repair Russian Text (Ctrl+Shift+R)");
    // Files in an encoding opening finds are shown readable, with no hint.
    QTest::newRow("UTF-8") << garbledProse("UTF-8") << windowsProse() << QString();
    QTest::newRow("KOI8-R") << garbledProse("KOI8-R") << windowsProse() << QString();
    // What opening cannot read still looks garbled.
    const QByteArray broken = garbledProse("UTF-8") + '\xFF';
    // Byte FF cannot occur in UTF-8, so with it appended the file is not valid UTF-8. Its bytes
    // are then shown unchanged as Windows-1251, which is why the same value stands in both
    // columns.
    QTest::newRow("UTF-8 with a broken byte") << broken << broken << utf8;
    // The Russian part begins after 102400 letters and a space. The row fails if the check for
    // garbled text looks at the beginning alone.
    const QByteArray longBroken = QByteArray(100 * 1024, 'x') + ' ' + broken;
    QTest::newRow("UTF-8 after a long English start, broken far on") << longBroken << longBroken << utf8;
    // This file is valid UTF-8, so opening decodes it, but what comes out is KOI8-R already
    // misread as Windows-1251. Opening takes off one layer and the hint offers Repair for the
    // other.
    QTest::newRow("KOI8-R read as Windows-1251 and saved in UTF-8")
        << convert("UTF-8", "CP1251", garbledProse("KOI8-R")) << garbledProse("KOI8-R")
        << QStringLiteral("This text looks like KOI8-R read as Windows-1251: "
                          "Repair Russian Text (Ctrl+Shift+R)");
    QTest::newRow("Russian") << windowsProse() << windowsProse() << QString();
    QTest::newRow("English") << QByteArray("Hello, how are you?\r\n") << QByteArray("Hello, how are you?\r\n")
                             << QString();
    QTest::newRow("empty") << QByteArray() << QByteArray() << QString();
}

// Opening suggests Repair; nothing changes by itself.
void TestLanguage::openingGarbledTextSuggestsRepair()
{
    // The bytes are written in an inner block so that the file is closed, and its buffer flushed,
    // before the window reads it. The size check rules out a short write.
    QFETCH(QByteArray, file);
    QFETCH(QByteArray, text);
    QFETCH(QString, message);
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("note.txt"));
    {
        QFile out(path);
        QVERIFY(out.open(QIODevice::WriteOnly));
        QCOMPARE(out.write(file), qint64(file.size()));
    }
    ShownWindow w({path});
    QCOMPARE(w->StatusBar->PanelText(TMainForm::MessagePanel), message);
    QCOMPARE(w.text().toHex(' '), text.toHex(' '));
    // The hint must not count as an edit: the bytes are compared and the modified flag is still
    // clear. The next typed letter then removes the hint, as it does for Repair's own message.
    QVERIFY(!w->Edit->Modified());
    QTest::keyClicks(w->Edit, QStringLiteral("a"));
    QCOMPARE(w->StatusBar->PanelText(TMainForm::MessagePanel), QString());
}

void TestLanguage::hintPanelShowsTheKeyOfEachLetter()
{
    ShownWindow w;
    const QList<QLabel*> labels = w->HintPanel->findChildren<QLabel*>();
    QCOMPARE(labels.size(), 65); // 33 letters, 32 keys: none under ё
    QString letters, keys;
    for (QLabel* label : labels) {
        // Columns are 20 pixels apart, starting at x 5. Integer division would hide a label that
        // is slightly off, so the position is computed back and compared. The last column is (645
        // - 5) / 20 = 32, the 33rd letter.
        const int column = (label->x() - 5) / 20;
        QCOMPARE(label->x(), 5 + column * 20);
        QVERIFY(label->y() == 5 || label->y() == 20);
        QString& row = label->y() == 5 ? letters : keys;
        // The row grows as labels arrive, and skipped columns are filled with '_'. Column 6, under
        // ё, gets no key label, so the underscore stays there and appears in the expected keys.
        if (row.size() <= column)
            row.resize(column + 1, QLatin1Char('_'));
        row[column] = label->text().at(0);
        QCOMPARE(label->text().size(), 1);
    }
    QCOMPARE(letters, QString::fromUtf8("абвгдеёжзийклмнопрстуфхцчшщъыьэюя"));
    QCOMPARE(keys, QString::fromUtf8("abvgde_xzijklmnoprstufhcqwß\"ö'äüy"));
    QCOMPARE(labels.last()->x(), 645);
    w->EnglishItem->trigger(); // the panel shows the Russian layout whatever the mode
    QCOMPARE(w->HintPanel->findChildren<QLabel*>().first()->text(), QString::fromUtf8("а"));
}

// The panel is 39 pixels high, and the editor must give up exactly that much and get it back.
// Layout may follow the trigger with a delay, hence the waiting QTRY checks.
void TestLanguage::hintPanelTakesItsRoomFromTheEditor()
{
    ShownWindow w;
    QVERIFY(!w->HintPanel->isVisible());
    QVERIFY(!w->ShowHintItem->isChecked());
    const int editHeight = w->Edit->height();
    w->ShowHintItem->trigger();
    QVERIFY(w->ShowHintItem->isChecked());
    QTRY_VERIFY(w->HintPanel->isVisible());
    QTRY_COMPARE(w->Edit->height(), editHeight - 39);
    QCOMPARE(w->HintPanel->height(), 39);
    // QRect::bottom is the last row inside the rectangle, so a panel that touches the editor
    // starts one pixel below it.
    QCOMPARE(w->HintPanel->geometry().top(), w->Edit->geometry().bottom() + 1);
    w->ShowHintItem->trigger();
    QVERIFY(!w->ShowHintItem->isChecked());
    QTRY_VERIFY(!w->HintPanel->isVisible());
    QTRY_COMPARE(w->Edit->height(), editHeight);
}

// Nineteen cases in two languages make 38 rows, and the expected byte does not depend on the
// language. A capital usually lies 20 hex below its small letter (FD and DD for э), but ё is B8
// and Ё is A8, so a fixed offset would get that pair wrong.
void TestLanguage::hintLetterClickTypesIt_data()
{
    QTest::addColumn<QString>("letter");
    QTest::addColumn<bool>("shift");
    QTest::addColumn<bool>("english");
    QTest::addColumn<QByteArray>("inserted");
    const struct {
        const char* letter;
        bool shift;
        const char* inserted;
    } cases[] = {
        {"э", false, "\xFD"}, {"э", true, "\xDD"}, {"ы", false, "\xFB"}, {"ы", true, "\xDB"},
        {"ю", false, "\xFE"}, {"ю", true, "\xDE"}, {"щ", false, "\xF9"}, {"щ", true, "\xD9"},
        {"а", false, "\xE0"}, {"а", true, "\xC0"}, {"я", false, "\xFF"}, {"я", true, "\xDF"},
        {"ъ", true, "\xDA"}, {"ь", true, "\xDC"}, {"ё", false, "\xB8"}, {"ё", true, "\xA8"},
        {"е", true, "\xC5"}, {"ж", false, "\xE6"}, {"ж", true, "\xC6"},
    };
    for (const bool english : {false, true}) {
        for (const auto& c : cases) {
            const QString name = QStringLiteral("%1%2 %3")
                                     .arg(c.shift ? QStringLiteral("Shift+") : QString(), QString::fromUtf8(c.letter),
                                          english ? QStringLiteral("ENG") : QStringLiteral("RUS"));
            QTest::newRow(qPrintable(name)) << QString::fromUtf8(c.letter) << c.shift << english
                                            << QByteArray(c.inserted);
        }
    }
}

void TestLanguage::hintLetterClickTypesIt()
{
    QFETCH(QString, letter);
    QFETCH(bool, shift);
    QFETCH(bool, english);
    QFETCH(QByteArray, inserted);
    ShownWindow w;
    if (english)
        w->EnglishItem->trigger();
    // The caret panel reads "1: 2" after one inserted character. Language is checked last, because
    // typing a Russian letter by mouse in English mode must not switch the mode.
    clickHintLetter(w.form(), letter, shift ? Qt::ShiftModifier : Qt::NoModifier);
    QCOMPARE(w.text(), inserted);
    QCOMPARE(w->StatusBar->PanelText(TMainForm::CaretPanel), QStringLiteral("1: 2"));
    QCOMPARE(w->Language, english ? 1 : 0);
}

void TestLanguage::hintLetterClickIsTyping()
{
    ShownWindow w;
    // Keyboard focus can be checked only in an active window, so the test waits for activation
    // before it moves the focus to the button and expects the click to bring it back.
    QVERIFY(QTest::qWaitForWindowActive(&w.form()));
    w.setText("xyz");
    w.select(1, 1);
    w->FindButton->setFocus(); // the click brings the focus back
    QVERIFY(!w->Edit->hasFocus());
    // The selected "y" is replaced as it would be by a key, which leaves "xыz" with the caret in
    // column 3.
    clickHintLetter(w.form(), QString::fromUtf8("ы"));
    QCOMPARE(w.text(), QByteArray("x\xFBz"));
    QVERIFY(w->Edit->hasFocus());
    QVERIFY(w->Edit->Modified());
    QCOMPARE(w->StatusBar->PanelText(TMainForm::ModifiedPanel), QStringLiteral("Modified"));
    QCOMPARE(w->StatusBar->PanelText(TMainForm::CaretPanel), QStringLiteral("1: 3"));
    // Typed letters on either side join the click in one undo step.
    QTest::keyClicks(w->Edit, QStringLiteral("a"));
    clickHintLetter(w.form(), QString::fromUtf8("э"), Qt::ShiftModifier);
    QTest::keyClicks(w->Edit, QStringLiteral("b"));
    QCOMPARE(w.text(), QByteArray("x\xFB\xE0\xDD\xE1z"));
    QCOMPARE(w->StatusBar->PanelText(TMainForm::CaretPanel), QStringLiteral("1: 6"));
    QVERIFY(w->Edit->hasFocus());
    // Four inputs, two clicks and two keys, are taken back by one Ctrl+Z, and the replaced "y"
    // returns with them. A click that set the text by another route than typing would split the
    // run and stop the undo halfway.
    QTest::keyClick(w->Edit, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(w.text(), QByteArray("xyz"));
}

void TestLanguage::hintLettersInviteClicks()
{
    ShownWindow w;
    w->ShowHintItem->trigger();
    QCOMPARE(w->HintPanel->toolTip(),
             QString::fromUtf8("Click a letter to type it; Shift+click for the capital. "
                               "Ё, ё and the capitals Щ, Ъ, Ь are typed only here."));
    // The hand cursor marks the letter row as clickable and the key row keeps the arrow. NoFocus
    // on both rows keeps a click from taking the keyboard away from the editor.
    for (QLabel* label : w->HintPanel->findChildren<QLabel*>()) {
        const bool letter = label->y() == 5;
        QCOMPARE(label->cursor().shape(), letter ? Qt::PointingHandCursor : Qt::ArrowCursor);
        QCOMPARE(label->focusPolicy(), Qt::NoFocus);
    }
    // A click on a key (the bottom row) types nothing.
    QLabel* key = w->HintPanel->findChildren<QLabel*>().at(1);
    QCOMPARE(key->y(), 20);
    QTest::mouseClick(key, Qt::LeftButton);
    QCOMPARE(w.text(), QByteArray());
    QVERIFY(!w->Edit->Modified());
}

void TestLanguage::languagePanelClickSwitches()
{
    ShownWindow w;
    QCOMPARE(w->StatusBar->PanelText(TMainForm::LanguagePanel), QStringLiteral("RUS"));
    clickLanguagePanel(w.form());
    QCOMPARE(w->Language, 1);
    QCOMPARE(w->StatusBar->PanelText(TMainForm::LanguagePanel), QStringLiteral("ENG"));
    QVERIFY(w->EnglishItem->isChecked() && !w->RussianItem->isChecked());
    // The same key is pressed in both modes to show that the click changes typing and not just the
    // panel's text: "w" stays "w" in English and becomes ш (F8) in Russian.
    QTest::keyClicks(w->Edit, QStringLiteral("w"));
    clickLanguagePanel(w.form());
    QCOMPARE(w->Language, 0);
    QCOMPARE(w->StatusBar->PanelText(TMainForm::LanguagePanel), QStringLiteral("RUS"));
    QVERIFY(w->RussianItem->isChecked() && !w->EnglishItem->isChecked());
    QTest::keyClicks(w->Edit, QStringLiteral("w"));
    QCOMPARE(w.text(), QByteArray("w\xF8"));

    const QString tip = QStringLiteral("Click to switch between Russian and English; Ctrl+R types Russian, Ctrl+E English");
    QCOMPARE(w->StatusBar->PanelToolTip(TMainForm::LanguagePanel), tip);
    const QPoint inside = w->StatusBar->PanelRect(TMainForm::LanguagePanel).center();
    // The help event is sent directly, with local and global positions, so the test need not wait
    // for the mouse to rest on the panel. The tip is shared by the whole application and is hidden
    // at the end so that it does not linger into the next test.
    QHelpEvent help(QEvent::ToolTip, inside, w->StatusBar->mapToGlobal(inside));
    QApplication::sendEvent(w->StatusBar, &help);
    QTRY_COMPARE(QToolTip::text(), tip);
    QToolTip::hideText();
}

// The switch answers to a left click inside the language panel. Left clicks on two other panels
// and a right click on the right one must leave Russian on, and the other panels have no tooltip
// that promises an action.
void TestLanguage::languagePanelIgnoresOtherPanels()
{
    ShownWindow w;
    for (const int panel : {TMainForm::CaretPanel, TMainForm::ModifiedPanel}) {
        QTest::mouseClick(w->StatusBar, Qt::LeftButton, {}, w->StatusBar->PanelRect(panel).center());
        QCOMPARE(w->Language, 0);
        QCOMPARE(w->StatusBar->PanelText(TMainForm::LanguagePanel), QStringLiteral("RUS"));
        QVERIFY(w->StatusBar->PanelToolTip(panel).isEmpty());
    }
    QTest::mouseClick(w->StatusBar, Qt::RightButton, {}, w->StatusBar->PanelRect(TMainForm::LanguagePanel).center());
    QCOMPARE(w->Language, 0);
    QVERIFY(w->RussianItem->isChecked());
}

// The macro supplies main with a QApplication, which the widgets need. The moc output is included
// below because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TestLanguage)
#include "test_language.moc"
