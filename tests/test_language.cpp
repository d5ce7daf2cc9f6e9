// Typing Russian on a Latin keyboard, the language switch, the two
// conversions and the keyboard hint panel, all through the real window.

#include "MainUnit.h"
#include "TestSupport.h"
#include "platform/Application.h"
#include "platform/Memo.h"
#include "platform/StatusBar.h"

#include <QAction>
#include <QClipboard>
#include <QFrame>
#include <QLabel>
#include <QSignalSpy>
#include <QToolButton>
#include <QToolTip>

#include <memory>

using testsupport::typeText;

namespace {

std::unique_ptr<TMainForm> shownForm()
{
    auto form = std::make_unique<TMainForm>();
    form->show();
    if (!QTest::qWaitForWindowExposed(form.get()))
        qWarning("window not exposed");
    return form;
}

QByteArray textOf(const TMainForm& form)
{
    return QByteArray::fromStdString(form.Edit->Text());
}

// The editor holds this text, saved and unmarked, as after opening a file.
void openText(TMainForm& form, const std::string& bytes)
{
    form.Edit->SetText(bytes);
    form.Edit->SetModified(false);
    form.StatusBar->SetPanelText(1, QString());
}

// The letter of the shown hint panel with this text (the top row).
QLabel* hintLetter(TMainForm& form, const QString& letter)
{
    if (!form.HintPanel->isVisible())
        form.ShowHintItem->trigger();
    for (QLabel* label : form.HintPanel->findChildren<QLabel*>()) {
        if (label->y() == 5 && label->text() == letter)
            return label;
    }
    return nullptr;
}

void clickHintLetter(TMainForm& form, const QString& letter, Qt::KeyboardModifiers modifiers = {})
{
    QLabel* label = hintLetter(form, letter);
    QVERIFY2(label, qPrintable(letter));
    QTest::mouseClick(label, Qt::LeftButton, modifiers, label->rect().center());
}

void clickLanguagePanel(TMainForm& form)
{
    QTest::mouseClick(form.StatusBar, Qt::LeftButton, {}, form.StatusBar->PanelRect(2).center());
}

} // namespace

class TestLanguage : public QObject {
    Q_OBJECT
private slots:
    void init() { platform::Application::SetTitle(QStringLiteral("Talvex")); }
    void russianTyping_data();
    void russianTyping();
    void editingKeysKeepTheirEffect();
    void englishPassesKeysUnchanged();
    void languageShortcutsSwitchWithoutTyping();
    void pastedTextIsNotMapped();
    void recoding_data();
    void recoding();
    void conversionIsAnUndoableEdit();
    void unchangedTextIsNotReassigned_data();
    void unchangedTextIsNotReassigned();
    void transliteration_data();
    void transliteration();
    void hintPanelShowsTheKeyOfEachLetter();
    void hintPanelTakesItsRoomFromTheEditor();
    void hintLetterClickTypesIt_data();
    void hintLetterClickTypesIt();
    void hintLetterClickIsTyping();
    void hintLettersInviteClicks();
    void languagePanelClickSwitches();
    void languagePanelIgnoresOtherPanels();
};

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

void TestLanguage::russianTyping()
{
    QFETCH(QString, typed);
    QFETCH(QByteArray, inserted);
    const auto form = shownForm();
    typeText(form->Edit, typed);
    QCOMPARE(textOf(*form), inserted);
    QCOMPARE(form->StatusBar->PanelText(1), QStringLiteral("Modified"));
}

void TestLanguage::editingKeysKeepTheirEffect()
{
    const auto form = shownForm();
    QTest::keyClicks(form->Edit, QStringLiteral("da"));
    QTest::keyClick(form->Edit, Qt::Key_Return);
    QTest::keyClick(form->Edit, Qt::Key_Tab);
    QTest::keyClicks(form->Edit, QStringLiteral("net"));
    QTest::keyClick(form->Edit, Qt::Key_Backspace);
    QCOMPARE(textOf(*form), QByteArray("\xE4\xE0\r\n\t\xED\xE5"));
}

void TestLanguage::englishPassesKeysUnchanged()
{
    const auto form = shownForm();
    form->EnglishItem->trigger();
    QTest::keyClicks(form->Edit, QStringLiteral("Privet`\"'"));
    typeText(form->Edit, QString::fromUtf8("\xD0\xB4")); // д from a Russian layout
    QCOMPARE(textOf(*form), QByteArray("Privet`\"'\xE4"));
    form->RussianItem->trigger();
    QTest::keyClicks(form->Edit, QStringLiteral("a"));
    QCOMPARE(textOf(*form), QByteArray("Privet`\"'\xE4\xE0"));
}

void TestLanguage::languageShortcutsSwitchWithoutTyping()
{
    const auto form = shownForm();
    QTest::keyClick(form->Edit, Qt::Key_E, Qt::ControlModifier);
    QCOMPARE(form->Language, 1);
    QCOMPARE(form->StatusBar->PanelText(2), QStringLiteral("ENG"));
    QVERIFY(form->EnglishItem->isChecked() && !form->RussianItem->isChecked());
    QTest::keyClick(form->Edit, Qt::Key_R, Qt::ControlModifier);
    QTest::keyClick(form->Edit, Qt::Key_R, Qt::ControlModifier); // again: same state
    QCOMPARE(form->Language, 0);
    QCOMPARE(form->StatusBar->PanelText(2), QStringLiteral("RUS"));
    QVERIFY(form->RussianItem->isChecked() && !form->EnglishItem->isChecked());
    QCOMPARE(textOf(*form), QByteArray());
}

void TestLanguage::pastedTextIsNotMapped()
{
    const auto form = shownForm();
    QApplication::clipboard()->setText(QStringLiteral("Privet"));
    form->Edit->PasteFromClipboard();
    QCOMPARE(textOf(*form), QByteArray("Privet"));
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

void TestLanguage::recoding()
{
    QFETCH(QByteArray, before);
    QFETCH(bool, toDos);
    QFETCH(QByteArray, after);
    const auto form = shownForm();
    openText(*form, before.toStdString());
    (toDos ? form->ToDosItem : form->ToWinItem)->trigger();
    QCOMPARE(textOf(*form), after);
    QVERIFY(form->Edit->Modified());
    QCOMPARE(form->StatusBar->PanelText(1), QStringLiteral("Modified"));
    QCOMPARE(form->windowTitle(), QStringLiteral("[no name] - Talvex"));
}

void TestLanguage::conversionIsAnUndoableEdit()
{
    const auto form = shownForm();
    openText(*form, "\xC9\xCD\xBB");
    form->ToWinItem->trigger(); // box drawing: cannot be recoded back
    form->ToDosItem->trigger();
    QCOMPARE(textOf(*form), QByteArray("---"));
    QTest::keyClick(form->Edit, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(textOf(*form), QByteArray("\xC9\xCD\xBB"));
    // An undo changes the text too: only loading and saving clear the flag.
    QVERIFY(form->Edit->Modified());
    QCOMPARE(form->StatusBar->PanelText(1), QStringLiteral("Modified"));
}

void TestLanguage::unchangedTextIsNotReassigned_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("ascii") << QByteArray("Plain text, 123\r\n\tline two");
}

void TestLanguage::unchangedTextIsNotReassigned()
{
    QFETCH(QByteArray, text);
    const auto form = shownForm();
    openText(*form, text.toStdString());
    QSignalSpy changes(form->Edit, &platform::Memo::changed);
    for (QAction* command : {form->ToDosItem, form->ToWinItem, form->ToLatinItem})
        command->trigger();
    QCOMPARE(changes.count(), 0);
    QCOMPARE(textOf(*form), text);
    QVERIFY(!form->Edit->Modified());
    QCOMPARE(form->StatusBar->PanelText(1), QString());
}

void TestLanguage::transliteration_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QByteArray>("after");
    QTest::newRow("Shuka") << QByteArray("\xD9\xF3\xEA\xE0") << QByteArray("Shuka");
    QTest::newRow("July") << QByteArray("\xDE\xEB\xFF") << QByteArray("July");
    QTest::newRow("Zhizn'") << QByteArray("\xC6\xE8\xE7\xED\xFC") << QByteArray("Zhizn'");
    QTest::newRow("yo stays") << QByteArray("\xA8\xB8 \xE4\xE0\r\n1") << QByteArray("\xA8\xB8 da\r\n1");
}

void TestLanguage::transliteration()
{
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, after);
    const auto form = shownForm();
    openText(*form, before.toStdString());
    QTest::keyClick(form->Edit, Qt::Key_L, Qt::ControlModifier);
    QCOMPARE(textOf(*form), after);
    QCOMPARE(form->StatusBar->PanelText(1), QStringLiteral("Modified"));
    // A second run finds nothing left to change.
    QSignalSpy changes(form->Edit, &platform::Memo::changed);
    form->ToLatinItem->trigger();
    QCOMPARE(changes.count(), 0);
    QCOMPARE(textOf(*form), after);
}

void TestLanguage::hintPanelShowsTheKeyOfEachLetter()
{
    const auto form = shownForm();
    const QList<QLabel*> labels = form->HintPanel->findChildren<QLabel*>();
    QCOMPARE(labels.size(), 64);
    QString letters, keys;
    for (QLabel* label : labels) {
        const int column = (label->x() - 5) / 20;
        QCOMPARE(label->x(), 5 + column * 20);
        QVERIFY(label->y() == 5 || label->y() == 20);
        QString& row = label->y() == 5 ? letters : keys;
        if (row.size() <= column)
            row.resize(column + 1, QLatin1Char('_'));
        row[column] = label->text().at(0);
        QCOMPARE(label->text().size(), 1);
    }
    QCOMPARE(letters, QString::fromUtf8("абвгдежзийклмнопрстуфхцчшщъыьэюя"));
    QCOMPARE(keys, QString::fromUtf8("abvgdexzijklmnoprstufhcqwß\"ö'äüy"));
    QCOMPARE(labels.last()->x(), 625);
    form->EnglishItem->trigger(); // the panel shows the Russian layout whatever the mode
    QCOMPARE(form->HintPanel->findChildren<QLabel*>().first()->text(), QString::fromUtf8("а"));
}

void TestLanguage::hintPanelTakesItsRoomFromTheEditor()
{
    const auto form = shownForm();
    QVERIFY(!form->HintPanel->isVisible());
    QVERIFY(!form->ShowHintItem->isChecked());
    const int editHeight = form->Edit->height();
    form->ShowHintItem->trigger();
    QVERIFY(form->ShowHintItem->isChecked());
    QTRY_VERIFY(form->HintPanel->isVisible());
    QTRY_COMPARE(form->Edit->height(), editHeight - 39);
    QCOMPARE(form->HintPanel->height(), 39);
    QCOMPARE(form->HintPanel->geometry().top(), form->Edit->geometry().bottom() + 1);
    form->ShowHintItem->trigger();
    QVERIFY(!form->ShowHintItem->isChecked());
    QTRY_VERIFY(!form->HintPanel->isVisible());
    QTRY_COMPARE(form->Edit->height(), editHeight);
}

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
        {"ъ", true, "\xDA"},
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
    const auto form = shownForm();
    if (english)
        form->EnglishItem->trigger();
    clickHintLetter(*form, letter, shift ? Qt::ShiftModifier : Qt::NoModifier);
    QCOMPARE(textOf(*form), inserted);
    QCOMPARE(form->StatusBar->PanelText(0), QStringLiteral("1: 2"));
    QCOMPARE(form->Language, english ? 1 : 0);
}

void TestLanguage::hintLetterClickIsTyping()
{
    const auto form = shownForm();
    QVERIFY(QTest::qWaitForWindowActive(form.get()));
    openText(*form, "xyz");
    form->Edit->SetSelStart(1);
    form->Edit->SetSelLength(1);
    form->FindButton->setFocus(); // the click brings the focus back
    QVERIFY(!form->Edit->hasFocus());
    clickHintLetter(*form, QString::fromUtf8("ы"));
    QCOMPARE(textOf(*form), QByteArray("x\xFBz"));
    QVERIFY(form->Edit->hasFocus());
    QVERIFY(form->Edit->Modified());
    QCOMPARE(form->StatusBar->PanelText(1), QStringLiteral("Modified"));
    QCOMPARE(form->StatusBar->PanelText(0), QStringLiteral("1: 3"));
    // Typed letters on either side join the click in one undo step.
    QTest::keyClicks(form->Edit, QStringLiteral("a"));
    clickHintLetter(*form, QString::fromUtf8("э"), Qt::ShiftModifier);
    QTest::keyClicks(form->Edit, QStringLiteral("b"));
    QCOMPARE(textOf(*form), QByteArray("x\xFB\xE0\xDD\xE1z"));
    QCOMPARE(form->StatusBar->PanelText(0), QStringLiteral("1: 6"));
    QVERIFY(form->Edit->hasFocus());
    QTest::keyClick(form->Edit, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(textOf(*form), QByteArray("xyz"));
}

void TestLanguage::hintLettersInviteClicks()
{
    const auto form = shownForm();
    form->ShowHintItem->trigger();
    QCOMPARE(form->HintPanel->toolTip(), QStringLiteral("Click a letter to type it; Shift+click for the capital"));
    for (QLabel* label : form->HintPanel->findChildren<QLabel*>()) {
        const bool letter = label->y() == 5;
        QCOMPARE(label->cursor().shape(), letter ? Qt::PointingHandCursor : Qt::ArrowCursor);
        QCOMPARE(label->focusPolicy(), Qt::NoFocus);
    }
    // A click on a key (the bottom row) types nothing.
    QLabel* key = form->HintPanel->findChildren<QLabel*>().at(1);
    QCOMPARE(key->y(), 20);
    QTest::mouseClick(key, Qt::LeftButton);
    QCOMPARE(textOf(*form), QByteArray());
    QVERIFY(!form->Edit->Modified());
}

void TestLanguage::languagePanelClickSwitches()
{
    const auto form = shownForm();
    QCOMPARE(form->StatusBar->PanelText(2), QStringLiteral("RUS"));
    clickLanguagePanel(*form);
    QCOMPARE(form->Language, 1);
    QCOMPARE(form->StatusBar->PanelText(2), QStringLiteral("ENG"));
    QVERIFY(form->EnglishItem->isChecked() && !form->RussianItem->isChecked());
    QTest::keyClicks(form->Edit, QStringLiteral("w"));
    clickLanguagePanel(*form);
    QCOMPARE(form->Language, 0);
    QCOMPARE(form->StatusBar->PanelText(2), QStringLiteral("RUS"));
    QVERIFY(form->RussianItem->isChecked() && !form->EnglishItem->isChecked());
    QTest::keyClicks(form->Edit, QStringLiteral("w"));
    QCOMPARE(textOf(*form), QByteArray("w\xF8"));

    const QString tip = QStringLiteral("Click to switch between Russian and English");
    QCOMPARE(form->StatusBar->PanelToolTip(2), tip);
    const QPoint inside = form->StatusBar->PanelRect(2).center();
    QHelpEvent help(QEvent::ToolTip, inside, form->StatusBar->mapToGlobal(inside));
    QApplication::sendEvent(form->StatusBar, &help);
    QTRY_COMPARE(QToolTip::text(), tip);
    QToolTip::hideText();
}

void TestLanguage::languagePanelIgnoresOtherPanels()
{
    const auto form = shownForm();
    for (const int panel : {0, 1}) {
        QTest::mouseClick(form->StatusBar, Qt::LeftButton, {}, form->StatusBar->PanelRect(panel).center());
        QCOMPARE(form->Language, 0);
        QCOMPARE(form->StatusBar->PanelText(2), QStringLiteral("RUS"));
        QVERIFY(form->StatusBar->PanelToolTip(panel).isEmpty());
    }
    QTest::mouseClick(form->StatusBar, Qt::RightButton, {}, form->StatusBar->PanelRect(2).center());
    QCOMPARE(form->Language, 0);
    QVERIFY(form->RussianItem->isChecked());
}

QTEST_MAIN(TestLanguage)
#include "test_language.moc"
