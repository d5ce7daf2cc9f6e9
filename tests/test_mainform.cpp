// The main window: start-up, its command set, the title and the status bar.

#include "MainUnit.h"
#include "TestSupport.h"
#include "WindowSupport.h"
#include "editor/Memo.h"
#include "platform/Application.h"
#include "platform/StatusBar.h"

#include <QAction>
#include <QActionGroup>
#include <QToolBar>
#include <QClipboard>
#include <QDir>
#include <QFrame>
#include <QHelpEvent>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QToolButton>
#include <QToolTip>

#include <memory>

using platform::Application;
using testsupport::ShownWindow;

namespace {

// Takes the form itself and not the test window, so the same helper serves w.form() and the form
// that unreadableArgumentLeavesAnUnnamedDocument() builds without a ShownWindow.
QString panel(const TMainForm& form, TMainForm::StatusPanel index)
{
    return form.StatusBar->PanelText(index);
}

// Separators become "-", so one list comparison pins the captions, their order and their grouping.
// Access key marks stay in the text: the first entry of the File menu comes out as "&New". A
// submenu would add its own caption and nothing of its content, as the walk does not go deeper.
QStringList captionsOf(const QMenu* menu)
{
    QStringList captions;
    for (const QAction* action : menu->actions())
        captions << (action->isSeparator() ? QStringLiteral("-") : action->text());
    return captions;
}

} // namespace

// Each test builds its own form, so no window state passes from one to the next. Two things are
// shared: dir, whose files stay until the test object goes, and the application title, which a
// form overwrites with its document name. That is why init() puts the bare program name back.
class TestMainForm : public QObject {
    Q_OBJECT
    QTemporaryDir dir;

private slots:
    // As the program entry sets it before the window is made.
    void init() { Application::SetTitle(QStringLiteral("Talvex")); }
    void startsEmptyAndUnnamed();
    void opensTheFirstArgumentOnly();
    void keepsARelativeArgument();
    void unreadableArgumentLeavesAnUnnamedDocument();
    // QTest pairs a slot with the one of the same name plus _data: title() runs once for each row
    // that title_data() adds, with init() before each run.
    void title_data();
    void title();
    void panelWidthsFollowTheWindow_data();
    void panelWidthsFollowTheWindow();
    void caretPositionFollowsEveryMove();
    void markerAppearsAtTheFirstChange();
    void shortcutsReachTheirCommandNotTheText();
    void altWithALetterOpensItsMenu();
    void disabledCommandKeepsItsShortcut();
    void menus_data();
    void menus();
    void shortcutsAndImages_data();
    void shortcutsAndImages();
    void languageItemsAreRadioItems();
    void toolBarButtonsRunTheirItems();
    void findButtonShowsNoToolTip();
    void contextMenuRunsTheMenuCommands();
    void errorText_data();
    void errorText();
    void editorFailureIsShownAsAnError();
};

void TestMainForm::startsEmptyAndUnnamed()
{
    ShownWindow w;
    // The form writes the same caption to its own window and to the application title, and message
    // boxes take their caption from the latter, as editorFailureIsShownAsAnError() shows.
    QCOMPARE(w->windowTitle(), QStringLiteral("[no name] - Talvex"));
    QCOMPARE(Application::Title(), QStringLiteral("[no name] - Talvex"));
    QCOMPARE(w->FileName, QString());
    QCOMPARE(w->Edit->Text(), std::string());
    QVERIFY(!w->Edit->Modified());
    QCOMPARE(panel(w.form(), TMainForm::CaretPanel), QStringLiteral("1: 1"));
    QCOMPARE(panel(w.form(), TMainForm::ModifiedPanel), QString());
    QCOMPARE(panel(w.form(), TMainForm::LanguagePanel), QStringLiteral("RUS"));
    // 0 goes with "RUS" and a checked RussianItem; shortcutsReachTheirCommandNotTheText() pins 1
    // for the English side.
    QCOMPARE(w->Language, 0);
    // These commands need a selection, and an empty document has none. Menu, context menu and tool
    // bar are checked apart, since the context menu has actions of its own.
    for (QAction* item : {w->CutItem, w->CopyItem, w->DeleteItem, w->CutPopupItem,
                          w->CopyPopupItem, w->DeletePopupItem})
        QVERIFY2(!item->isEnabled(), qPrintable(item->text()));
    for (QToolButton* button : {w->CutButton, w->CopyButton, w->DeleteButton})
        QVERIFY(!button->isEnabled());
    // Paste and Select All do not depend on a selection, so they start enabled even over an empty
    // text.
    QVERIFY(w->PasteItem->isEnabled());
    QVERIFY(w->SelectAllItem->isEnabled());
    QVERIFY(w->RussianItem->isChecked());
    QVERIFY(!w->EnglishItem->isChecked());
    QVERIFY(!w->ShowHintItem->isChecked());
    QVERIFY(!w->WrapItem->isChecked());
    QVERIFY(!w->Edit->WordWrap());
    QVERIFY(!w->HintPanel->isVisible());
}

void TestMainForm::opensTheFirstArgumentOnly()
{
    const QString first = dir.filePath(QStringLiteral("first.txt"));
    const QString second = dir.filePath(QStringLiteral("second.txt"));
    // Six Windows-1251 letters, a bare LF and five Latin letters: 12 bytes on disk. The editor
    // must hold 13, because loading turns the LF into CR LF.
    QVERIFY(testsupport::writeBytes(first, "\xCF\xF0\xE8\xE2\xE5\xF2\nworld"));
    QVERIFY(testsupport::writeBytes(second, "other"));
    // The second file exists and can be read, so nothing but the rule "first argument only" keeps
    // it out.
    ShownWindow w({first, second});
    QCOMPARE(w->FileName, first);
    QCOMPARE(w->windowTitle(), QStringLiteral("first.txt - Talvex"));
    QCOMPARE(w->Edit->Text(), std::string("\xCF\xF0\xE8\xE2\xE5\xF2\r\nworld"));
    // Turning the file's LF into CR LF while loading does not count as an edit, though the text
    // now differs from the bytes on disk.
    QVERIFY(!w->Edit->Modified());
    QCOMPARE(panel(w.form(), TMainForm::ModifiedPanel), QString());
    QCOMPARE(panel(w.form(), TMainForm::CaretPanel), QStringLiteral("1: 1"));
}

void TestMainForm::keepsARelativeArgument()
{
    QVERIFY(testsupport::writeBytes(dir.filePath(QStringLiteral("notes.txt")), "notes"));
    const QString previous = QDir::currentPath();
    // The relative name resolves against the current directory, so the change must cover the
    // construction of the form, which reads the file. It is taken back before the first
    // comparison: a failed QCOMPARE returns at once and would leave later tests running in dir.
    QDir::setCurrent(dir.path());
    ShownWindow w({QStringLiteral("notes.txt")});
    QDir::setCurrent(previous);
    // The form keeps the name as it was given and does not make it absolute.
    QCOMPARE(w->FileName, QStringLiteral("notes.txt"));
    QCOMPARE(w->windowTitle(), QStringLiteral("notes.txt - Talvex"));
    QCOMPARE(w->Edit->Text(), std::string("notes"));
}

void TestMainForm::unreadableArgumentLeavesAnUnnamedDocument()
{
    const QString missing = dir.filePath(QStringLiteral("missing.txt"));
    // Declared outside the lambda so that the form outlives the call. It has to be built inside
    // it, because the message box comes up while the constructor is still running and
    // answerMessage() must be ready to answer it by then.
    std::unique_ptr<TMainForm> form;
    const testsupport::MessageSeen seen = testsupport::answerMessage(
        QMessageBox::Ok, [&] { form = std::make_unique<TMainForm>(QStringList{missing}); });
    QVERIFY(seen.shown);
    // The file name and the reason stand on a second line, and the closing full stop is the one
    // Application::ErrorText() adds after a letter.
    QCOMPARE(seen.text, QStringLiteral("Cannot open file %1\nmissing.txt: No such file or directory.").arg(missing));
    // The caption is the bare program name from init(), as the constructor has not yet set a
    // document title when the box appears.
    QCOMPARE(seen.caption, QStringLiteral("Talvex"));
    QCOMPARE(seen.icon, QMessageBox::Critical);
    // Every later start-up step ran, for an unnamed empty document.
    QCOMPARE(form->FileName, QString());
    QCOMPARE(form->windowTitle(), QStringLiteral("[no name] - Talvex"));
    QCOMPARE(panel(*form, TMainForm::CaretPanel), QStringLiteral("1: 1"));
    QCOMPARE(panel(*form, TMainForm::LanguagePanel), QStringLiteral("RUS"));
    QVERIFY(!form->CutItem->isEnabled());
    QVERIFY(!form->Edit->Modified());
}

void TestMainForm::title_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("caption");
    QTest::newRow("unnamed") << QString() << QStringLiteral("[no name] - Talvex");
    QTest::newRow("windows path") << QStringLiteral("C:\\Texts\\letter.txt") << QStringLiteral("letter.txt - Talvex");
    QTest::newRow("drive only") << QStringLiteral("C:letter.txt") << QStringLiteral("letter.txt - Talvex");
    QTest::newRow("unix path") << QStringLiteral("/home/ann/notes.txt") << QStringLiteral("notes.txt - Talvex");
    QTest::newRow("relative") << QStringLiteral("notes.txt") << QStringLiteral("notes.txt - Talvex");
    // The name starts after the last backslash, slash or colon, whichever comes latest, on any
    // platform: of "a\b/c:d.txt" the colon is the last, which leaves "d.txt".
    QTest::newRow("mixed") << QStringLiteral("a\\b/c:d.txt") << QStringLiteral("d.txt - Talvex");
    // Qt reads "[*]" in a window title as the place of its modified marker and would not show it
    // as written, so a file name that contains it needs handling of its own.
    QTest::newRow("placeholder kept") << QStringLiteral("/t/a[*]b.txt") << QStringLiteral("a[*]b.txt - Talvex");
}

void TestMainForm::title()
{
    QFETCH(QString, fileName);
    QFETCH(QString, caption);
    auto form = std::make_unique<TMainForm>();
    // Assigning FileName does not touch the title by itself here; UpdateTitle() is called to
    // derive it.
    form->FileName = fileName;
    form->UpdateTitle();
    QCOMPARE(Application::Title(), caption);
    // Ownership of the form moves to the window, which leaves the local pointer empty. From here
    // on the form is reached through w.
    const ShownWindow w(std::move(form));
    QVERIFY(w.shown());
    // What the window system is given, with Qt's placeholder handling undone.
    QCOMPARE(w->windowHandle()->title(), caption);
}

void TestMainForm::panelWidthsFollowTheWindow_data()
{
    QTest::addColumn<int>("outerWidth");
    QTest::addColumn<int>("middle");
    // The middle width is the outer width less 302: the fixed panels take 70 + 70 + 100 + 50 = 290
    // and a further 12 belong to no panel. So 696 gives 394 and 800 gives 498.
    QTest::newRow("design width") << 696 << 394;
    QTest::newRow("800") << 800 << 498;
}

void TestMainForm::panelWidthsFollowTheWindow()
{
    QFETCH(int, outerWidth);
    QFETCH(int, middle);
    ShownWindow w;
    // The rows give outer widths but resize() sets the inner size, so the borders the window
    // system has added are measured on the shown window and taken off.
    const int frame = w->frameGeometry().width() - w->width();
    w->resize(outerWidth - frame, 480);
    // A window system may carry out a resize later, so the width is polled. Reading the panels
    // before it has settled could give widths that belong to the old size.
    QTRY_COMPARE(w->frameGeometry().width(), outerWidth);
    QCOMPARE(w->StatusBar->PanelWidth(TMainForm::CaretPanel), 70);
    QCOMPARE(w->StatusBar->PanelWidth(TMainForm::ModifiedPanel), 70);
    QCOMPARE(w->StatusBar->PanelWidth(TMainForm::MessagePanel), middle);
    QCOMPARE(w->StatusBar->PanelWidth(TMainForm::FormPanel), 100);
    QCOMPARE(w->StatusBar->PanelWidth(TMainForm::LanguagePanel), 50);
    const QRect last = w->StatusBar->PanelRect(TMainForm::LanguagePanel);
    // The last panel must reach the right edge of the bar. QRect::right() is left + width - 1,
    // hence the - 1 on the other side.
    QCOMPARE(last.right(), w->StatusBar->width() - 1);
}

void TestMainForm::caretPositionFollowsEveryMove()
{
    ShownWindow w;
    w->EnglishItem->trigger();
    QTest::keyClicks(w->Edit, QStringLiteral("first"));
    QTest::keyClick(w->Edit, Qt::Key_Return);
    QTest::keyClicks(w->Edit, QStringLiteral("second"));
    QTest::keyClick(w->Edit, Qt::Key_Return);
    QTest::keyClicks(w->Edit, QStringLiteral("third"));
    QCOMPARE(panel(w.form(), TMainForm::CaretPanel), QStringLiteral("3: 6")); // already after the last key
    QTest::keyClick(w->Edit, Qt::Key_Up);
    QTest::keyClick(w->Edit, Qt::Key_End);
    // "second" has six letters, so End puts the caret at column 7 whatever column Up arrived in.
    QCOMPARE(panel(w.form(), TMainForm::CaretPanel), QStringLiteral("2: 7"));
    QTest::keyClick(w->Edit, Qt::Key_Home);
    QCOMPARE(panel(w.form(), TMainForm::CaretPanel), QStringLiteral("2: 1"));
    w->Edit->SetSelStart(2); // a programmatic move
    QCOMPARE(panel(w.form(), TMainForm::CaretPanel), QStringLiteral("1: 3"));
}

void TestMainForm::markerAppearsAtTheFirstChange()
{
    ShownWindow w;
    QCOMPARE(panel(w.form(), TMainForm::ModifiedPanel), QString());
    QTest::keyClicks(w->Edit, QStringLiteral("1"));
    QCOMPARE(panel(w.form(), TMainForm::ModifiedPanel), QStringLiteral("Modified"));
    QVERIFY(w->Edit->Modified());
    // Further changes while the marker is already up must leave it as it is.
    QTest::keyClicks(w->Edit, QStringLiteral("23"));
    QCOMPARE(panel(w.form(), TMainForm::ModifiedPanel), QStringLiteral("Modified"));
    // Cleared as a save clears it, the next change shows it again.
    w->Edit->SetModified(false);
    // The editor's flag and the panel's text are reset separately here. The next keystroke has to
    // bring the text back with no help from the test.
    w->StatusBar->SetPanelText(TMainForm::ModifiedPanel, QString());
    // A deletion counts as a change just as typing does; "123" becomes "12".
    QTest::keyClick(w->Edit, Qt::Key_Backspace);
    QCOMPARE(panel(w.form(), TMainForm::ModifiedPanel), QStringLiteral("Modified"));
    QCOMPARE(w->Edit->Text(), std::string("12"));
}

void TestMainForm::shortcutsReachTheirCommandNotTheText()
{
    ShownWindow w;
    // English comes first because the window starts in Russian: this way both key presses have a
    // visible effect.
    QTest::keyClick(w->Edit, Qt::Key_E, Qt::ControlModifier);
    QCOMPARE(panel(w.form(), TMainForm::LanguagePanel), QStringLiteral("ENG"));
    QCOMPARE(w->Language, 1);
    QVERIFY(w->EnglishItem->isChecked());
    QTest::keyClick(w->Edit, Qt::Key_R, Qt::ControlModifier);
    QCOMPARE(panel(w.form(), TMainForm::LanguagePanel), QStringLiteral("RUS"));
    QCOMPARE(w->Language, 0);
    QVERIFY(w->RussianItem->isChecked());
    // Both chords were sent to the editor, so an empty and unmodified text shows that neither
    // letter was typed into it.
    QCOMPARE(w->Edit->Text(), std::string());
    QVERIFY(!w->Edit->Modified());
}

// From the editor too: Alt with a menu's letter is that menu's access key.
void TestMainForm::altWithALetterOpensItsMenu()
{
    ShownWindow w;
    w->Edit->setFocus();
    // The key goes to whichever widget holds the focus after setFocus(), as a real key press
    // would, and not to a widget the test picks.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_E, Qt::AltModifier);
    QTRY_COMPARE(QApplication::activePopupWidget(), static_cast<QWidget*>(w->EditMenu));
    // The open menu has to be closed again, and while it is up it is the popup that takes the
    // keys. The empty text below shows that the letter was not typed as well.
    QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Escape);
    QCOMPARE(w->Edit->Text(), std::string());
}

void TestMainForm::disabledCommandKeepsItsShortcut()
{
    ShownWindow w;
    // With text on the clipboard, a Ctrl+V that got through to the editor's own paste would show
    // up in the text. With an empty clipboard the check would pass whatever happened.
    QApplication::clipboard()->setText(QStringLiteral("pasted"));
    w->PasteItem->setEnabled(false);
    QTest::keyClick(w->Edit, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(w->Edit->Text(), std::string());
    // With nothing selected, Cut is disabled and Ctrl+X cuts nothing.
    QTest::keyClicks(w->Edit, QStringLiteral("abc"));
    w->Edit->SetSelStart(0);
    w->Edit->SetSelLength(3);
    // Three characters are selected and Cut is then switched off by hand, so a Ctrl+X that got
    // through would have something to remove.
    w->CutItem->setEnabled(false);
    QTest::keyClick(w->Edit, Qt::Key_X, Qt::ControlModifier);
    QCOMPARE(w->Edit->SelLength(), 3);
    QCOMPARE(w->Edit->Text().size(), size_t(3));
}

void TestMainForm::menus_data()
{
    // The position of the menu on the menu bar, from 0. The row's title is compared at that place,
    // so moving a menu fails as well as renaming it.
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QStringList>("items");
    QTest::newRow("file") << 0 << "&File"
        << QStringList{"&New", "&Open...", "&Save", "Save &As...", "&Encoding", "Line &Breaks", "-",
                       "&Print...", "P&rinter Setup...", "-", "E&xit"};
    QTest::newRow("edit") << 1 << "&Edit"
        << QStringList{"&Undo", "&Redo", "-", "&Cut", "&Copy", "&Paste", "&Delete", "-", "Select &All", "Date/&Time", "-",
                       "Word &Wrap"};
    QTest::newRow("languages") << 2 << "&Languges"
        << QStringList{"&Russian", "&English", "-", "Convert To &Latin", "Convert To Russia&n", "Windows To &DOS", "DOS To &Windows", "-",
                       "&KOI8-R To Windows", "&UTF-8 To Windows", "Windows To UT&F-8", "Re&pair Russian Text"};
    QTest::newRow("search") << 3 << "&Search" << QStringList{"&Find...", "Search &Again", "Find &Previous", "&Replace...", "&Go To Line..."};
    QTest::newRow("view") << 4 << "&View"
        << QStringList{"&Font...", "Show &Hint", "Check &Spelling", "-", "Zoom &In", "Zoom &Out", "&Default Size"};
    QTest::newRow("help") << 5 << "&?" << QStringList{"&About..."};
}

void TestMainForm::menus()
{
    QFETCH(int, index);
    QFETCH(QString, title);
    QFETCH(QStringList, items);
    // The form is not shown: its menus are complete once the constructor has returned.
    TMainForm form;
    const QList<QAction*> bar = form.menuBar()->actions();
    // Checked in each run, because the rows alone would not notice a seventh menu.
    QCOMPARE(bar.size(), 6);
    QCOMPARE(bar.at(index)->text(), title);
    QCOMPARE(captionsOf(bar.at(index)->menu()), items);
}

void TestMainForm::shortcutsAndImages_data()
{
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("shortcut");
    // An index into MenuImageList, or -1 for an item without an icon. An empty shortcut text
    // stands for no shortcut.
    QTest::addColumn<int>("image");
    QTest::newRow("new") << "&New" << "Ctrl+N" << 0;
    QTest::newRow("open") << "&Open..." << "Ctrl+O" << 1;
    QTest::newRow("save") << "&Save" << "Ctrl+S" << 2;
    QTest::newRow("save as") << "Save &As..." << "" << -1;
    QTest::newRow("print") << "&Print..." << "Ctrl+P" << 3;
    QTest::newRow("exit") << "E&xit" << "Ctrl+Q" << -1;
    QTest::newRow("undo") << "&Undo" << "Ctrl+Z" << -1;
    QTest::newRow("redo") << "&Redo" << "Ctrl+Y" << -1;
    QTest::newRow("cut") << "&Cut" << "Ctrl+X" << 4;
    QTest::newRow("copy") << "&Copy" << "Ctrl+C" << 5;
    QTest::newRow("paste") << "&Paste" << "Ctrl+V" << 6;
    QTest::newRow("delete") << "&Delete" << "" << 7;
    QTest::newRow("select all") << "Select &All" << "Ctrl+A" << -1;
    QTest::newRow("date") << "Date/&Time" << "F5" << 8;
    QTest::newRow("russian") << "&Russian" << "Ctrl+R" << -1;
    QTest::newRow("english") << "&English" << "Ctrl+E" << -1;
    QTest::newRow("latin") << "Convert To &Latin" << "Ctrl+L" << -1;
    QTest::newRow("to russian") << "Convert To Russia&n" << "Ctrl+Shift+L" << -1;
    QTest::newRow("koi8") << "&KOI8-R To Windows" << "" << -1;
    QTest::newRow("from utf-8") << "&UTF-8 To Windows" << "" << -1;
    QTest::newRow("to utf-8") << "Windows To UT&F-8" << "" << -1;
    QTest::newRow("repair") << "Re&pair Russian Text" << "Ctrl+Shift+R" << -1;
    QTest::newRow("find") << "&Find..." << "Ctrl+F" << 12;
    QTest::newRow("again") << "Search &Again" << "F3" << -1;
    QTest::newRow("previous") << "Find &Previous" << "Shift+F3" << -1;
    QTest::newRow("replace") << "&Replace..." << "Ctrl+H" << -1;
    QTest::newRow("go to line") << "&Go To Line..." << "Ctrl+G" << -1;
    QTest::newRow("zoom in") << "Zoom &In" << "Ctrl++" << -1;
    QTest::newRow("zoom out") << "Zoom &Out" << "Ctrl+-" << -1;
    QTest::newRow("default size") << "&Default Size" << "Ctrl+0" << -1;
    QTest::newRow("font") << "&Font..." << "" << 13;
}

void TestMainForm::shortcutsAndImages()
{
    QFETCH(QString, caption);
    QFETCH(QString, shortcut);
    QFETCH(int, image);
    TMainForm form;
    QAction* item = nullptr;
    // Looks through the items directly in each menu and goes by the exact caption, ampersand
    // included. A command that is renamed therefore has to be renamed in the data rows too.
    for (QAction* menu : form.menuBar()->actions())
        for (QAction* action : menu->menu()->actions())
            if (action->text() == caption)
                item = action;
    // A caption that is not found ends the test here, before the null pointer is used.
    QVERIFY(item);
    QCOMPARE(item->shortcut().toString(), shortcut);
    QCOMPARE(item->icon().isNull(), image < 0);
    if (image >= 0) {
        // Equal cache keys mean that the item holds the very icon from the list and not a
        // lookalike.
        QCOMPARE(item->icon().cacheKey(), form.MenuImageList.at(image).cacheKey());
        // QIcon::pixmap() does not enlarge a picture, so getting 16 by 16 back shows that the icon
        // really holds one of at least that size.
        const QImage picture = item->icon().pixmap(16, 16).toImage();
        QCOMPARE(picture.size(), QSize(16, 16));
        QVERIFY(picture.hasAlphaChannel());
    }
}

void TestMainForm::languageItemsAreRadioItems()
{
    TMainForm form;
    QVERIFY(form.LanguageGroup->isExclusive());
    // Russian is checked from the start, so English is triggered first; otherwise the first step
    // would change nothing.
    form.EnglishItem->trigger();
    QVERIFY(form.EnglishItem->isChecked());
    QVERIFY(!form.RussianItem->isChecked());
    form.RussianItem->trigger();
    QVERIFY(form.RussianItem->isChecked());
    QVERIFY(!form.EnglishItem->isChecked());
    QCOMPARE(form.MenuImageList.size(), 14);
    // No row of shortcutsAndImages_data() uses 9, 10 or 11. They are fully transparent and keep
    // the images after them at 12 and 13, which Find and Font rely on.
    for (int unused : {9, 10, 11}) {
        const QImage blank = form.MenuImageList.at(unused).pixmap(16, 16).toImage();
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
                QCOMPARE(qAlpha(blank.pixel(x, y)), 0);
    }
}

void TestMainForm::toolBarButtonsRunTheirItems()
{
    auto made = std::make_unique<TMainForm>();
    // The reference stays good after made is moved from, because a move hands over the pointer and
    // leaves the form where it is. The spy set up further down keeps working for the same reason.
    TMainForm& form = *made;
    const QList<std::tuple<QToolButton*, QAction*, QString>> buttons = {
        {form.NewButton, form.NewItem, "New"}, {form.OpenButton, form.OpenItem, "Open"},
        {form.SaveButton, form.SaveItem, "Save"}, {form.PrintButton, form.PrintItem, "Print"},
        {form.CutButton, form.CutItem, "Cut"}, {form.CopyButton, form.CopyItem, "Copy"},
        {form.PasteButton, form.PasteItem, "Paste"}, {form.DeleteButton, form.DeleteItem, "Delete"},
        {form.DateTimeButton, form.DateTimeItem, "Add Date/Time"}, {form.FindButton, form.FindItem, "Find..."},
        {form.FontButton, form.FontItem, "Change Font"}};
    for (const auto& [button, item, tip] : buttons) {
        // Button and menu item share one QAction, so a click, the icon and the enabled state all
        // come from the item.
        QCOMPARE(button->defaultAction(), item);
        QCOMPARE(button->toolButtonStyle(), Qt::ToolButtonIconOnly);
        // Find is left out here; what its button does when a tip is asked for is tested in
        // findButtonShowsNoToolTip().
        if (item != form.FindItem)
            QCOMPARE(button->toolTip(), tip);
    }
    // Left to right, with the four separators between the groups.
    QStringList order;
    // The bar lists the captions of the items and not the button tips: eleven commands and four
    // separators, fifteen entries in all.
    for (QAction* action : form.ToolBar->actions())
        order << (action->isSeparator() ? QStringLiteral("|") : action->text());
    QCOMPARE(order, (QStringList{"&New", "&Open...", "&Save", "|", "&Print...", "|", "&Cut", "&Copy", "&Paste",
                                 "&Delete", "|", "Date/&Time", "|", "&Find...", "&Font..."}));
    QSignalSpy dateTime(form.DateTimeItem, &QAction::triggered);
    const ShownWindow w(std::move(made));
    QVERIFY(w.shown());
    // One button is really clicked, as a sample; for the others the defaultAction() comparison
    // above shows where a click goes.
    QTest::mouseClick(w->DateTimeButton, Qt::LeftButton);
    QCOMPARE(dateTime.count(), 1);
}

void TestMainForm::findButtonShowsNoToolTip()
{
    ShownWindow w;
    const auto askForTip = [](QToolButton* button) {
        // The event is sent straight to the button, so the test need not wait for the pointer to
        // rest there.
        QHelpEvent help(QEvent::ToolTip, QPoint(4, 4), button->mapToGlobal(QPoint(4, 4)));
        QApplication::sendEvent(button, &help);
    };
    // The New button is the control: it proves that this event does bring up a tip, so that
    // nothing showing for Find means something.
    askForTip(w->NewButton);
    QTRY_VERIFY(QToolTip::isVisible());
    QCOMPARE(QToolTip::text(), QStringLiteral("New"));
    QToolTip::hideText();
    // hideText() may take the tip away after a short delay. Without the wait, a leftover tip from
    // New could be counted against Find.
    QTRY_VERIFY(!QToolTip::isVisible());
    askForTip(w->FindButton);
    // That something does not appear cannot be polled for, so the tip gets a fixed 50 ms in which
    // to show up.
    QTest::qWait(50);
    QVERIFY(!QToolTip::isVisible());
}

void TestMainForm::contextMenuRunsTheMenuCommands()
{
    TMainForm form;
    QCOMPARE(captionsOf(form.EditPopupMenu),
             (QStringList{"&Undo", "&Redo", "-", "&Cut", "&Copy", "&Paste", "&Delete", "-", "Select &All"}));
    for (QAction* action : form.EditPopupMenu->actions())
        QVERIFY(action->icon().isNull());
    // The context menu has actions of its own, and triggering one must pass the command on to its
    // partner in the main menu.
    const QList<QPair<QAction*, QAction*>> pairs = {{form.UndoPopupItem, form.UndoItem},
        {form.RedoPopupItem, form.RedoItem}, {form.CutPopupItem, form.CutItem},
        {form.CopyPopupItem, form.CopyItem}, {form.PastePopupItem, form.PasteItem},
        {form.DeletePopupItem, form.DeleteItem}, {form.SelectAllPopupItem, form.SelectAllItem}};
    for (const auto& [popupItem, menuItem] : pairs) {
        // trigger() does nothing on a disabled action, and Cut, Copy and Delete start disabled.
        // Both sides are enabled, so each pair can run with nothing selected.
        menuItem->setEnabled(true);
        QSignalSpy ran(menuItem, &QAction::triggered);
        popupItem->setEnabled(true);
        popupItem->trigger();
        // Exactly one: 0 would mean the popup item leads nowhere, 2 that the command runs twice.
        QCOMPARE(ran.count(), 1);
    }
}

void TestMainForm::errorText_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("shown");
    QTest::newRow("letter") << "Cannot open file a.txt" << "Cannot open file a.txt.";
    QTest::newRow("full stop") << "Done." << "Done.";
    // The rows follow from one rule: a full stop is added if the last character sorts after '.',
    // which is 0x2E. ')' is 0x29 and stays as it is, '/' is 0x2F and gets one, '.' itself is not
    // doubled, and an empty message stays empty.
    QTest::newRow("bracket sorts before") << "Failed (3)" << "Failed (3)";
    QTest::newRow("slash sorts after") << "Cannot open file /tmp/" << "Cannot open file /tmp/.";
    QTest::newRow("empty") << "" << "";
}

void TestMainForm::errorText()
{
    QFETCH(QString, message);
    QFETCH(QString, shown);
    QCOMPARE(Application::ErrorText(message), shown);
}

// What the editor refuses (an edit beyond its capacity) reaches the user as
// every other failure does: one error box over the window.
void TestMainForm::editorFailureIsShownAsAnError()
{
    ShownWindow w;
    w->Edit->SetText("kept");
    // The signal is emitted by hand, so no text of the real capacity has to be built to see how
    // the window answers it.
    const testsupport::MessageSeen seen = testsupport::answerMessage(
        QMessageBox::Ok, [&] { emit w->Edit->failed(QStringLiteral("Text exceeds memo capacity")); });
    QVERIFY(seen.shown);
    QCOMPARE(seen.text, QStringLiteral("Text exceeds memo capacity."));
    // Here the caption carries the document name, as the window was complete before the error.
    // During start-up it is still the bare program name.
    QCOMPARE(seen.caption, QStringLiteral("[no name] - Talvex"));
    QCOMPARE(seen.icon, QMessageBox::Critical);
    QCOMPARE(w->Edit->Text(), std::string("kept"));
}

// QTEST_MAIN creates the QApplication that the widgets need. The .moc file is included after it
// because a class with Q_OBJECT is defined in this .cpp file.
QTEST_MAIN(TestMainForm)
#include "test_mainform.moc"
