// The main window: construction and start-up.

#include "MainUnit.h"

#include "Resources.h"

#include "editor/Memo.h"
#include "files/FileDrop.h"
#include "files/RecoveryJournal.h"
#include "spelling/SpellChecker.h"
#include "spelling/ToRussian.h"
#include "platform/AccessKeys.h"
#include "platform/Application.h"
#include "platform/FindDialog.h"
#include "platform/Fonts.h"
#include "platform/GoToLineDialog.h"
#include "platform/ReplaceDialog.h"
#include "platform/LongWork.h"
#include "platform/StatusBar.h"

#include <QAction>
#include <QActionGroup>
#include <QCloseEvent>
#include <QEvent>
#include <QFileDialog>
#include <QFontDialog>
#include <QFrame>
#include <QMenuBar>
#include <QToolBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <iterator>

using platform::Application;

// The images and the icon live in the program's own library, which is static:
// its resources are registered on first use, once.
namespace {

// The menu images, in the order of kImageFiles.
enum MenuImage {
    // makeAction sets an icon only for an image of 0 or more, so -1 leaves the action without one.
    // It also makes NewImage 0, the first index of the list.
    NoImage = -1,
    NewImage, OpenImage, SaveImage, PrintImage, CutImage, CopyImage, PasteImage,
    // Jumps from DateTimeImage, 8, to 12, because places 9 to 11 of kImageFiles hold "empty".
    // FontImage is then 13, the last index.
    DeleteImage, DateTimeImage, FindImage = 12, FontImage,
};

// A name's place here is its index in MenuImageList, so a new image needs its name and its enum
// value at the same position.
const char* const kImageFiles[] = {
    "new", "open", "save", "print", "cut", "copy", "paste",
    "delete", "datetime", "empty", "empty", "empty", "find", "font",
};
// Compares the count alone: 14 names against 13 + 1. Two names swapped would still compile and
// give two commands each other's image.
static_assert(std::size(kImageFiles) == FontImage + 1, "one file for each menu image");

// Swallows tool tips: the Find button shows none.
class NoToolTip : public QObject {
public:
    using QObject::QObject;
    // Returning true ends the event here, before the button sees it; every other event goes on to
    // the button as usual.
    bool eventFilter(QObject*, QEvent* event) override { return event->type() == QEvent::ToolTip; }
};

} // namespace

// The steps build on each other. Images come before actions, which take their icons from the list;
// actions before the menus, the tool bar and the popup menu that show them; the popup menu and
// connectEditor need Edit from createControls; connectSearchDialogs needs the dialogs and the
// language items. FormCreate is last, since it may load a document and so needs the editor and its
// connections in place.
TMainForm::TMainForm(const QStringList& arguments, QWidget* parent) : QMainWindow(parent)
{
    // Must run before the first ":/" path is used. The window icon below and the menu images would
    // otherwise be empty, with no error raised.
    InitTalvexResources();
    Application::SetMainWindow(this);
    // Russian menus and dialogs answer to the Latin keys too.
    platform::AccessKeys::Install();
    setWindowTitle(QStringLiteral("Talvex"));
    setWindowIcon(QIcon(QStringLiteral(":/icon/talvex-32.xpm")));
    setFont(platform::DesignFont(QStringLiteral("MS Sans Serif"), 11));
    resize(696, 480);

    createImages();
    createControls();
    createActions();
    createMenus();
    createToolBar();
    createEditPopupMenu();
    createDialogs();
    connectEditor();
    StartSpelling();
    connectRecovery();
    connectSession();
    connectLanguagePanel();
    connectSearchDialogs();
    FormCreate(arguments);
}

TMainForm::~TMainForm()
{
    // A conversion still running reads the text and the reader.
    Work->Cancel();
    // Cancel is followed by Wait so that the work has ended before FormDestroy lets the journal
    // and the spell checker go.
    Work->Wait();
    FormDestroy();
}

void TMainForm::createImages()
{
    // Loads all the names in order, the three "empty" ones included, since leaving one out would
    // shift the find and font images off their indexes.
    for (const char* name : kImageFiles)
        MenuImageList.append(QIcon(QStringLiteral(":/images/%1.xpm").arg(QLatin1String(name))));
}

void TMainForm::createControls()
{
    ToolBar = addToolBar(QStringLiteral("ToolBar"));
    ToolBar->setObjectName(QStringLiteral("ToolBar"));
    ToolBar->setMovable(false);
    ToolBar->setFloatable(false);
    ToolBar->setIconSize(QSize(16, 16));
    ToolBar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    // Without this, a right click on the bar would open the main window's own menu, from which the
    // tool bar can be hidden.
    ToolBar->setContextMenuPolicy(Qt::PreventContextMenu);
    ToolBar->setStyleSheet(QStringLiteral("QToolBar::separator { width: 8px; }"));

    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    Edit = new editor::Memo(central);
    Edit->setObjectName(QStringLiteral("Edit"));
    Edit->SetFont(platform::DesignFont(QStringLiteral("Arial"), 12));
    // The stretch of 1 gives the editor all the height that is left. HintPanel has a fixed height
    // and, while hidden, takes no room in the layout.
    layout->addWidget(Edit, 1);

    HintPanel = new QFrame(central);
    HintPanel->setObjectName(QStringLiteral("HintPanel"));
    HintPanel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    HintPanel->setFixedHeight(39);
    HintPanel->setFont(platform::DesignFont(QStringLiteral("Arial"), 12, true));
    HintPanel->hide();
    layout->addWidget(HintPanel);
    setCentralWidget(central);

    StatusBar = new platform::StatusBar(this);
    StatusBar->setObjectName(QStringLiteral("StatusBar"));
    // The bar grows with its font but is never under 19 pixels: a font height of 16 gives 22,
    // while one of 12 would give 18 and so is raised to 19.
    StatusBar->setFixedHeight(qMax(19, StatusBar->fontMetrics().height() + 6));
    // The panels are told apart by the order in which they are added, so a new one put in between
    // moves those after it. The names at the right have to stay in step.
    StatusBar->AddPanel(70);  // CaretPanel
    StatusBar->AddPanel(70);  // ModifiedPanel
    StatusBar->AddPanel(500); // MessagePanel
    StatusBar->AddPanel(100); // FormPanel
    StatusBar->AddPanel(50);  // LanguagePanel
    setStatusBar(StatusBar);
    // Made last, because it is given the status bar and one of its panels, which must exist by
    // then.
    Work = new platform::LongWork(StatusBar, MessagePanel, this);
}

// Builds one command: the action belongs to the window, and its handler is reached through
// RunCommand. An image below 0, an empty shortcut or a null handler each leaves out its own part.
QAction* TMainForm::makeAction(const QString& text, void (TMainForm::*handler)(), int image,
                               const QKeySequence& shortcut)
{
    auto* action = new QAction(text, this);
    if (image >= 0)
        action->setIcon(MenuImageList.at(image));
    if (!shortcut.isEmpty()) {
        action->setShortcut(shortcut);
        // Shortcuts work from the find dialog too.
        action->setShortcutContext(Qt::ApplicationShortcut);
    }
    // The member pointer is copied into both closures, because the command may run after this slot
    // has returned.
    if (handler)
        connect(action, &QAction::triggered, this, [this, handler] { RunCommand([this, handler] { (this->*handler)(); }); });
    return action;
}

// The guard lies inside the function handed to Work, not around the call, so an exception is
// caught where the command runs, even if its turn comes later. The command is moved into the
// closure because the parameter is gone once this method returns.
void TMainForm::RunCommand(std::function<void()> command)
{
    Work->RunInTurn([command = std::move(command)] { Application::Guard(command); });
}

void TMainForm::createActions()
{
    NewItem = makeAction(tr("&New"), &TMainForm::NewItemClick, NewImage, QKeySequence(Qt::CTRL | Qt::Key_N));
    // Qt would otherwise make the tip from the menu text. The items with an image get a tip of
    // their own here, except FindItem, whose button swallows tips.
    NewItem->setToolTip(tr("New"));
    OpenItem = makeAction(tr("&Open..."), &TMainForm::OpenItemClick, OpenImage, QKeySequence(Qt::CTRL | Qt::Key_O));
    OpenItem->setToolTip(tr("Open"));
    SaveItem = makeAction(tr("&Save"), &TMainForm::SaveItemClick, SaveImage, QKeySequence(Qt::CTRL | Qt::Key_S));
    SaveItem->setToolTip(tr("Save"));
    SaveAsItem = makeAction(tr("Save &As..."), &TMainForm::SaveAsItemClick);
    PrintItem = makeAction(tr("&Print..."), &TMainForm::PrintItemClick, PrintImage, QKeySequence(Qt::CTRL | Qt::Key_P));
    PrintItem->setToolTip(tr("Print"));
    PrinterSetupItem = makeAction(tr("P&rinter Setup..."), &TMainForm::PrinterSetupItemClick);
    ExitItem = makeAction(tr("E&xit"), &TMainForm::ExitItemClick, NoImage, QKeySequence(Qt::CTRL | Qt::Key_Q));

    UndoItem = makeAction(tr("&Undo"), &TMainForm::UndoItemClick, NoImage, QKeySequence(Qt::CTRL | Qt::Key_Z));
    RedoItem = makeAction(tr("&Redo"), &TMainForm::RedoItemClick, NoImage, QKeySequence(Qt::CTRL | Qt::Key_Y));
    // A dialog's text field keeps its own undo.
    for (QAction* item : {UndoItem, RedoItem})
        item->setShortcutContext(Qt::WindowShortcut);

    CutItem = makeAction(tr("&Cut"), &TMainForm::CutItemClick, CutImage, QKeySequence(Qt::CTRL | Qt::Key_X));
    CutItem->setToolTip(tr("Cut"));
    CopyItem = makeAction(tr("&Copy"), &TMainForm::CopyItemClick, CopyImage, QKeySequence(Qt::CTRL | Qt::Key_C));
    CopyItem->setToolTip(tr("Copy"));
    PasteItem = makeAction(tr("&Paste"), &TMainForm::PasteItemClick, PasteImage, QKeySequence(Qt::CTRL | Qt::Key_V));
    PasteItem->setToolTip(tr("Paste"));
    DeleteItem = makeAction(tr("&Delete"), &TMainForm::DeleteItemClick, DeleteImage);
    DeleteItem->setToolTip(tr("Delete"));
    SelectAllItem = makeAction(tr("Select &All"), &TMainForm::SelectAllItemClick, NoImage, QKeySequence(Qt::CTRL | Qt::Key_A));
    DateTimeItem = makeAction(tr("Date/&Time"), &TMainForm::DateTimeItemClick, DateTimeImage, QKeySequence(Qt::Key_F5));
    DateTimeItem->setToolTip(tr("Add Date/Time"));
    WrapItem = makeAction(tr("Word &Wrap"), &TMainForm::WrapItemClick);
    WrapItem->setCheckable(true);

    RussianItem = makeAction(tr("&Russian"), &TMainForm::RussianItemClick, NoImage, QKeySequence(Qt::CTRL | Qt::Key_R));
    EnglishItem = makeAction(tr("&English"), &TMainForm::EnglishItemClick, NoImage, QKeySequence(Qt::CTRL | Qt::Key_E));
    // An action group is exclusive by default, so checking one language unchecks the other.
    LanguageGroup = new QActionGroup(this);
    for (QAction* item : {RussianItem, EnglishItem}) {
        item->setCheckable(true);
        LanguageGroup->addAction(item);
    }
    // setChecked does not emit triggered, so RussianItemClick does not run while the window is
    // still being built. The mark agrees with the Language that FormCreate sets.
    RussianItem->setChecked(true);
    ToLatinItem = makeAction(tr("Convert To &Latin"), &TMainForm::ToLatinItemClick, NoImage, QKeySequence(Qt::CTRL | Qt::Key_L));
    ToRussianItem = makeAction(tr("Convert To Russia&n"), &TMainForm::ToRussianItemClick, NoImage,
                               QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_L));
    ToDosItem = makeAction(tr("Windows To &DOS"), &TMainForm::ToDosItemClick);
    ToWinItem = makeAction(tr("DOS To &Windows"), &TMainForm::ToWinItemClick);
    KoiToWinItem = makeAction(tr("&KOI8-R To Windows"), &TMainForm::KoiToWinItemClick);
    UtfToWinItem = makeAction(tr("&UTF-8 To Windows"), &TMainForm::UtfToWinItemClick);
    WinToUtfItem = makeAction(tr("Windows To UT&F-8"), &TMainForm::WinToUtfItemClick);
    RepairItem = makeAction(tr("Re&pair Russian Text"), &TMainForm::RepairItemClick, NoImage,
                            QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_R));

    FindItem = makeAction(tr("&Find..."), &TMainForm::FindItemClick, FindImage, QKeySequence(Qt::CTRL | Qt::Key_F));
    SearchAgainItem = makeAction(tr("Search &Again"), &TMainForm::SearchAgainItemClick, NoImage, QKeySequence(Qt::Key_F3));
    FindPreviousItem = makeAction(tr("Find &Previous"), &TMainForm::FindPreviousItemClick, NoImage,
                                  QKeySequence(Qt::SHIFT | Qt::Key_F3));
    ReplaceItem = makeAction(tr("&Replace..."), &TMainForm::ReplaceItemClick, NoImage, QKeySequence(Qt::CTRL | Qt::Key_H));
    GoToLineItem = makeAction(tr("&Go To Line..."), &TMainForm::GoToLineItemClick, NoImage, QKeySequence(Qt::CTRL | Qt::Key_G));
    FontItem = makeAction(tr("&Font..."), &TMainForm::FontItemClick, FontImage);
    FontItem->setToolTip(tr("Change Font"));
    ShowHintItem = makeAction(tr("Show &Hint"), &TMainForm::ShowHintItemClick);
    ShowHintItem->setCheckable(true);
    SpellingItem = makeAction(tr("Check &Spelling"), &TMainForm::SpellingItemClick);
    SpellingItem->setCheckable(true);
    ZoomInItem = makeAction(tr("Zoom &In"), &TMainForm::ZoomInItemClick, NoImage, QKeySequence(Qt::CTRL | Qt::Key_Plus));
    // Replaces the single key given above with two, as on many keyboards plus is typed with Shift
    // on the equals key. The key passed to makeAction still matters: without one, the
    // application-wide context would not have been set.
    ZoomInItem->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_Plus), QKeySequence(Qt::CTRL | Qt::Key_Equal)});
    ZoomOutItem = makeAction(tr("Zoom &Out"), &TMainForm::ZoomOutItemClick, NoImage, QKeySequence(Qt::CTRL | Qt::Key_Minus));
    DefaultSizeItem = makeAction(tr("&Default Size"), &TMainForm::DefaultSizeItemClick, NoImage, QKeySequence(Qt::CTRL | Qt::Key_0));
    AboutItem = makeAction(tr("&About..."), &TMainForm::AboutItemClick);
    createFormActions();

    // Commands are reached from the whole window, not only the editor.
    addActions({NewItem, OpenItem, SaveItem, PrintItem, ExitItem, UndoItem, RedoItem, CutItem, CopyItem, PasteItem,
                SelectAllItem, DateTimeItem, RussianItem, EnglishItem, ToLatinItem, ToRussianItem, RepairItem, FindItem,
                SearchAgainItem, FindPreviousItem, ReplaceItem, GoToLineItem, ZoomInItem, ZoomOutItem, DefaultSizeItem});
}

// The menus hold the very actions that the tool bar shows, so enabling, disabling or checking an
// action shows in both places at once.
void TMainForm::createMenus()
{
    FileMenu = menuBar()->addMenu(tr("&File"));
    FileMenu->addActions({NewItem, OpenItem, SaveItem, SaveAsItem});
    MenuLine1 = FileMenu->addSeparator();
    FileMenu->addActions({PrintItem, PrinterSetupItem});
    MenuLine2 = FileMenu->addSeparator();
    FileMenu->addAction(ExitItem);
    createFormMenus();

    EditMenu = menuBar()->addMenu(tr("&Edit"));
    EditMenu->addActions({UndoItem, RedoItem});
    MenuLine3 = EditMenu->addSeparator();
    EditMenu->addActions({CutItem, CopyItem, PasteItem, DeleteItem});
    MenuLine4 = EditMenu->addSeparator();
    EditMenu->addActions({SelectAllItem, DateTimeItem});
    MenuLine5 = EditMenu->addSeparator();
    EditMenu->addAction(WrapItem);

    LangugesMenu = menuBar()->addMenu(tr("&Languges"));
    LangugesMenu->addActions({RussianItem, EnglishItem});
    MenuLine6 = LangugesMenu->addSeparator();
    LangugesMenu->addActions({ToLatinItem, ToRussianItem, ToDosItem, ToWinItem});
    MenuLine7 = LangugesMenu->addSeparator();
    LangugesMenu->addActions({KoiToWinItem, UtfToWinItem, WinToUtfItem, RepairItem});

    SearchMenu = menuBar()->addMenu(tr("&Search"));
    SearchMenu->addActions({FindItem, SearchAgainItem, FindPreviousItem, ReplaceItem, GoToLineItem});

    ViewMenu = menuBar()->addMenu(tr("&View"));
    ViewMenu->addActions({FontItem, ShowHintItem, SpellingItem});
    MenuLine8 = ViewMenu->addSeparator();
    ViewMenu->addActions({ZoomInItem, ZoomOutItem, DefaultSizeItem});

    HelpMenu = menuBar()->addMenu(tr("&?"));
    HelpMenu->addAction(AboutItem);
}

QToolButton* TMainForm::addButton(QAction* action)
{
    ToolBar->addAction(action);
    // The tool bar makes a QToolButton for a plain action, so the cast succeeds. An action that
    // brings its own widget could give null here and crash on the next line.
    auto* button = qobject_cast<QToolButton*>(ToolBar->widgetForAction(action));
    button->setAutoRaise(true);
    return button;
}

QAction* TMainForm::addSeparator()
{
    return ToolBar->addSeparator();
}

void TMainForm::createToolBar()
{
    // The buttons appear from left to right in the order of these calls.
    NewButton = addButton(NewItem);
    OpenButton = addButton(OpenItem);
    SaveButton = addButton(SaveItem);
    Separator1 = addSeparator();
    PrintButton = addButton(PrintItem);
    Separator2 = addSeparator();
    CutButton = addButton(CutItem);
    CopyButton = addButton(CopyItem);
    PasteButton = addButton(PasteItem);
    DeleteButton = addButton(DeleteItem);
    Separator3 = addSeparator();
    DateTimeButton = addButton(DateTimeItem);
    Separator4 = addSeparator();
    FindButton = addButton(FindItem);
    // The button is the filter's parent and deletes it, so the filter lives exactly as long as it
    // is needed.
    FindButton->installEventFilter(new NoToolTip(FindButton));
    FontButton = addButton(FontItem);
}

// The popup items are actions of their own, without shortcuts or images. A state set on a menu
// item, such as disabled, therefore does not show on its popup twin and has to be set on both.
void TMainForm::createEditPopupMenu()
{
    EditPopupMenu = new QMenu(this);
    UndoPopupItem = EditPopupMenu->addAction(tr("&Undo"));
    RedoPopupItem = EditPopupMenu->addAction(tr("&Redo"));
    PopupLine1 = EditPopupMenu->addSeparator();
    CutPopupItem = EditPopupMenu->addAction(tr("&Cut"));
    CopyPopupItem = EditPopupMenu->addAction(tr("&Copy"));
    PastePopupItem = EditPopupMenu->addAction(tr("&Paste"));
    DeletePopupItem = EditPopupMenu->addAction(tr("&Delete"));
    PopupLine2 = EditPopupMenu->addSeparator();
    SelectAllPopupItem = EditPopupMenu->addAction(tr("Select &All"));
    // Each context item runs its menu item's command.
    const QList<QPair<QAction*, QAction*>> pairs = {{UndoPopupItem, UndoItem}, {RedoPopupItem, RedoItem}, {CutPopupItem, CutItem}, {CopyPopupItem, CopyItem},
        {PastePopupItem, PasteItem}, {DeletePopupItem, DeleteItem}, {SelectAllPopupItem, SelectAllItem}};
    // Triggering the menu item, rather than calling its handler, sends the command through
    // RunCommand like any other. An item that has been disabled ignores the trigger.
    for (const auto& [popupItem, menuItem] : pairs)
        connect(popupItem, &QAction::triggered, menuItem, &QAction::trigger);
    Edit->SetPopupMenu(EditPopupMenu);
}

void TMainForm::createDialogs()
{
    // Shown as "Text Files" and "All Files (*.*)"; the second matches every
    // file, with or without a dot in its name.
    const QString filter = tr("Text Files (*.txt);;All Files (*.*) (*)");
    // The dialogs are made once and belong to the window.
    OpenDialog = new QFileDialog(this, tr("Open"), QString(), filter);
    OpenDialog->setObjectName(QStringLiteral("OpenDialog"));
    OpenDialog->setAcceptMode(QFileDialog::AcceptOpen);
    OpenDialog->setFileMode(QFileDialog::ExistingFile);
    OpenDialog->setDefaultSuffix(QStringLiteral("txt"));
    // Hides the last pattern in parentheses. Without it the second filter would read "All Files
    // (*.*) (*)".
    OpenDialog->setOption(QFileDialog::HideNameFilterDetails);

    SaveDialog = new QFileDialog(this, tr("Save As"), QString(), filter);
    SaveDialog->setObjectName(QStringLiteral("SaveDialog"));
    SaveDialog->setAcceptMode(QFileDialog::AcceptSave);
    // AnyFile lets the user name a file that does not exist yet, which ExistingFile in the open
    // dialog does not.
    SaveDialog->setFileMode(QFileDialog::AnyFile);
    // A name typed without an extension gets this one: "notes" becomes "notes.txt".
    SaveDialog->setDefaultSuffix(QStringLiteral("txt"));
    SaveDialog->setOption(QFileDialog::HideNameFilterDetails);

    FontDialog = new QFontDialog(platform::DesignFont(QStringLiteral("MS Sans Serif"), 11), this);
    FontDialog->setObjectName(QStringLiteral("FontDialog"));

    FindDialog = new platform::FindDialog(this);
    ReplaceDialog = new platform::ReplaceDialog(this);
    GoToLineDialog = new platform::GoToLineDialog(this);
}

// The search dialogs' requests run as commands; the find text and the
// options are one for Find and Replace; typing into their fields follows
// the input language, whose keys stay the window's there.
void TMainForm::connectSearchDialogs()
{
    // Turns a handler into a slot that runs it under the guard, so an exception does not escape
    // into Qt's event loop. The handler runs at once, without the RunInTurn that menu commands go
    // through.
    const auto command = [this](void (TMainForm::*handler)()) {
        return [this, handler] { Application::Guard([this, handler] { (this->*handler)(); }); };
    };
    connect(FindDialog, &platform::FindDialog::findNext, this, command(&TMainForm::FindDialogFind));
    connect(ReplaceDialog, &platform::ReplaceDialog::findNext, this, command(&TMainForm::ReplaceDialogFind));
    connect(ReplaceDialog, &platform::ReplaceDialog::replace, this, command(&TMainForm::ReplaceDialogReplace));
    connect(ReplaceDialog, &platform::ReplaceDialog::replaceAll, this, command(&TMainForm::ReplaceDialogReplaceAll));
    // Written out because this handler takes the line number, which the helper above has no place
    // for.
    connect(GoToLineDialog, &platform::GoToLineDialog::lineChosen, this,
            [this](int number) { Application::Guard([this, number] { GoToLineDialogGo(number); }); });

    // The two dialogs feed each other, so an exchange comes to rest only where a setter given the
    // text it already holds stays silent. The same goes for the options below.
    connect(FindDialog, &platform::FindDialog::findTextChanged, ReplaceDialog, &platform::ReplaceDialog::SetFindText);
    connect(ReplaceDialog, &platform::ReplaceDialog::findTextChanged, FindDialog, &platform::FindDialog::SetFindText);
    // The signal does not say which option changed, so all three are copied each time.
    connect(FindDialog, &platform::FindDialog::optionsChanged, this, [this] {
        ReplaceDialog->SetMatchCase(FindDialog->MatchCase());
        ReplaceDialog->SetWholeWord(FindDialog->WholeWord());
        ReplaceDialog->SetWrapAround(FindDialog->WrapAround());
    });
    connect(ReplaceDialog, &platform::ReplaceDialog::optionsChanged, this, [this] {
        FindDialog->SetMatchCase(ReplaceDialog->MatchCase());
        FindDialog->SetWholeWord(ReplaceDialog->WholeWord());
        FindDialog->SetWrapAround(ReplaceDialog->WrapAround());
    });

    // Runs a key typed in a dialog field through the same method as a key typed in the editor,
    // then hands back the key as that method left it. Both thus follow one mapping for the current
    // language.
    const auto keyMapper = [this](unsigned char key, QChar typed) {
        EditKeyPress(key, typed);
        return key;
    };
    FindDialog->SetKeyMapper(keyMapper);
    ReplaceDialog->SetKeyMapper(keyMapper);
    // These are Ctrl+R and Ctrl+E, copied now; a shortcut changed later would not reach the
    // dialogs.
    const QList<QKeySequence> languageKeys = RussianItem->shortcuts() + EnglishItem->shortcuts();
    FindDialog->SetCommandKeys(languageKeys);
    ReplaceDialog->SetCommandKeys(languageKeys);
    // This dialog gets the language keys but no key mapper, as what it passes on is a number.
    GoToLineDialog->SetCommandKeys(languageKeys);
}

// Collects the keys of the actions added to the window itself. An action that is only in a menu is
// not among them, so a new command with a shortcut belongs in the addActions list of createActions
// too. ZoomInItem gives two keys, an action without a shortcut none.
QList<QKeySequence> TMainForm::commandKeys() const
{
    QList<QKeySequence> keys;
    for (const QAction* action : actions())
        keys.append(action->shortcuts());
    return keys;
}

void TMainForm::connectEditor()
{
    // Slots run in the order they were connected, so on a change EditChange comes before
    // UpdateUndoItems, connected further down.
    connect(Edit, &editor::Memo::changed, this, &TMainForm::EditChange);
    connect(Edit, &editor::Memo::keyPress, this, &TMainForm::EditKeyPress);
    // Every caret move, a key's included, updates the position panel while
    // the key is handled, so the key going down needs no update of its own.
    connect(Edit, &editor::Memo::caretMoved, this, &TMainForm::ShowCaretPos);
    connect(Edit, &editor::Memo::selectionChanged, this, &TMainForm::EditSelectionChange);
    // An edit tells of itself before its undo step is recorded; the caret
    // move every edit ends with comes after.
    connect(Edit, &editor::Memo::changed, this, &TMainForm::UpdateUndoItems);
    connect(Edit, &editor::Memo::caretMoved, this, &TMainForm::UpdateUndoItems);
    connect(Edit, &editor::Memo::failed, this, &Application::ShowException);
    connect(Edit, &editor::Memo::lacked, this, &TMainForm::ShowLacked);
    connect(Edit, &editor::Memo::zoomChanged, this, &TMainForm::ShowZoom);
    // The editor gets the list as it stands now, so actions have to be added and given their keys
    // before connectEditor runs.
    Edit->SetReservedKeys(commandKeys());
}

// Brings the window into its first state.
void TMainForm::FormCreate(const QStringList& arguments)
{
    CreateKeyHints();
    // Has to agree with the item checked in createActions; ShowLanguage below then shows it.
    Language = Russian;
    // A file that cannot be read leaves an unnamed empty document; a long
    // one is read once the window is on screen, with progress.
    QString name;
    // Only the first argument is used. A long file is just remembered in m_fileToOpen and name
    // stays empty. Another file is loaded at once, and name is set only if Guard reports success.
    if (!arguments.isEmpty() && IsLongFile(arguments.first()))
        m_fileToOpen = arguments.first();
    else if (!arguments.isEmpty() && Application::Guard([&] { LoadDocumentFile(arguments.first()); }))
        name = arguments.first();
    // Gets an empty name in three cases: no argument, a long file put off until later, or a load
    // that failed.
    StartDocument(name);
    // A file that was loaded gets OfferForFile, a start without arguments OfferEvery. With a long
    // file or a failed load neither branch is taken, and m_startUpOffer keeps the value it had.
    if (!name.isEmpty())
        m_startUpOffer = OfferForFile;
    else if (arguments.isEmpty())
        m_startUpOffer = OfferEvery;
    // The states that signals keep up to date later are set once by hand, as a new document need
    // not have raised any.
    EditSelectionChange();
    UpdateUndoItems();
    ShowLanguage();
    // The callback holds this, so FormDestroy withdraws it before the window goes.
    files::FileDrop::Accept(this, [this](const QStringList& paths) { WMDropFiles(paths); });
    Edit->setFocus();
}

void TMainForm::FormDestroy()
{
    // First, so that no dropped file can reach WMDropFiles while the rest is being taken down.
    files::FileDrop::Withdraw(this);
    // A journal still open here holds changes nobody decided about (the
    // session ended without asking): it stays, flushed, for the next start.
    Recovery.reset();
    // Edit is a child widget and is deleted by the base class, after this class's own members are
    // gone. Letting go of the checker here keeps the editor from using one that may no longer
    // exist.
    Edit->SetSpellChecker(nullptr);
}

void TMainForm::closeEvent(QCloseEvent* event)
{
    // Closing again while a save or an open, asked for on the way to
    // closing, waits for its file: that is cancelled, and the window stays,
    // the command that waits then ending with nothing lost.
    if (m_waitingForFile) {
        // There is no Wait here, unlike below: the window stays open, and the waiting command is
        // left to end by itself.
        Work->Cancel();
        event->ignore();
        return;
    }
    // Closing cancels a long conversion first: the text is then as it was.
    Work->Cancel();
    // The work must have ended before FormCloseQuery runs, so that whatever it asks or saves
    // concerns a text that no longer changes.
    Work->Wait();
    // Starts as true and is handed to FormCloseQuery, so the window closes unless that method sets
    // it to false.
    bool CanClose = true;
    FormCloseQuery(CanClose);
    event->setAccepted(CanClose);
    // Only an accepted close drops the kept input and tells the journal. After a refusal both stay
    // as they were and editing goes on.
    if (CanClose) {
        Work->DropKeptInput();
        Recovery->Closing();
    }
}

// What waits for the window to show starts after its first paint, from the
// event loop, so that it never holds that paint up.
void TMainForm::paintEvent(QPaintEvent* event)
{
    QMainWindow::paintEvent(event);
    // The flag lets only the first paint start the loading; later ones end here.
    if (m_painted)
        return;
    m_painted = true;
    // A delay of 0 runs the call when control is back in the event loop. Having this as its
    // context, the call is dropped if the window is destroyed first.
    QTimer::singleShot(0, this, &TMainForm::LoadSpellingWhenNeeded);
}

void TMainForm::resizeEvent(QResizeEvent* event)
{
    // The resize in the constructor sends no event while the window is hidden; Qt delivers it on
    // showing, so FormResize finds the controls already made.
    QMainWindow::resizeEvent(event);
    FormResize();
}
