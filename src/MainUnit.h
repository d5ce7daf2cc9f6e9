#pragma once
// The main window: the editor, its menus, tool bar, status bar and hint
// panel, and every command of the program.

#include <QFuture>
#include <QIcon>
#include <QLocale>
#include <QMainWindow>
#include <QStringList>
#include <QVector>

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/LongWork.h"
#include "recovery/Recovery.h"
#include "text/forms.h"

class QAction;
class QActionGroup;
class QFileDialog;
class QFontDialog;
class QFrame;
class QLabel;
class QMenu;
class QPageSetupDialog;
class QPrintDialog;
class QToolBar;
class QToolButton;
class TAboutBox;

namespace editor {
class Memo;
} // namespace editor
namespace engine {
class FindSteps;
} // namespace engine
namespace spelling {
class SpellChecker;
class WordJudge;
class ToRussian;
} // namespace spelling
namespace cyrillic {
struct Lacked;
struct Repair;
} // namespace cyrillic
namespace platform {
class StatusBar;
class LongWork;
class FindDialog;
class ReplaceDialog;
class GoToLineDialog;
} // namespace platform

// How much is done at once before work on the whole text goes beside the
// window, with progress and Cancel. A text shorter than `workedAtOnce` is
// worked on at once. Find Next searches `searchedAtOnce` bytes at once, a
// few milliseconds' work, and goes on beside the window in stretches of
// `searchStretch`, telling its progress after each.
struct WorkSizes {
    size_t workedAtOnce = 1024 * 1024;
    size_t searchedAtOnce = 8 * 1024 * 1024;
    size_t searchStretch = 16 * 1024 * 1024;
};

class TMainForm : public QMainWindow, public recovery::DocumentHost {
    Q_OBJECT
public:
    // arguments: the command line without the program name.
    explicit TMainForm(const QStringList& arguments = {}, QWidget* parent = nullptr);
    ~TMainForm() override;

    // The panels of the status bar.
    enum StatusPanel { CaretPanel = 0, ModifiedPanel = 1, MessagePanel = 2, FormPanel = 3, LanguagePanel = 4 };
    // The input languages, as held in Language.
    static constexpr unsigned char Russian = 0, English = 1;

    // Document state.
    QString FileName;
    // The form the document is saved in: its file's encoding and line
    // breaks, found on reading; Windows-1251 with CR LF for a new one.
    cyrillic::DocumentForm Form;
    // Why the file just read could not be read in its form, for the status
    // bar once the document starts.
    QString ReadNote;
    unsigned char Language = Russian;
    // The regional settings the date and time are written in.
    QLocale FormatSettings = QLocale::system();

    // Controls.
    QToolBar* ToolBar = nullptr;
    editor::Memo* Edit = nullptr;
    QFrame* HintPanel = nullptr;
    platform::StatusBar* StatusBar = nullptr;
    // Work on the whole text that takes long runs here, beside the window.
    platform::LongWork* Work = nullptr;

    // Menus and their items.
    QMenu *FileMenu, *EditMenu, *LangugesMenu, *SearchMenu, *ViewMenu, *HelpMenu;
    QAction *NewItem, *OpenItem, *SaveItem, *SaveAsItem, *MenuLine1, *PrintItem, *PrinterSetupItem,
        *MenuLine2, *ExitItem;
    QAction *UndoItem, *RedoItem, *MenuLine3;
    QAction *CutItem, *CopyItem, *PasteItem, *DeleteItem, *MenuLine4, *SelectAllItem, *DateTimeItem,
        *MenuLine5, *WrapItem;
    QAction *RussianItem, *EnglishItem, *MenuLine6, *ToLatinItem, *ToRussianItem, *ToDosItem, *ToWinItem;
    QAction *MenuLine7, *KoiToWinItem, *UtfToWinItem, *WinToUtfItem, *RepairItem;
    QAction *FindItem, *SearchAgainItem, *FindPreviousItem, *ReplaceItem, *GoToLineItem;
    QAction *FontItem, *ShowHintItem, *MenuLine8, *ZoomInItem, *ZoomOutItem, *DefaultSizeItem;
    QAction* SpellingItem;
    QAction* AboutItem;
    QActionGroup* LanguageGroup;
    // The document's form: File > Encoding (which ends in Reopen As) and
    // Line Breaks, and the menu the form panel of the status bar opens.
    QMenu *EncodingMenu, *LineBreaksMenu, *ReopenAsMenu, *FormPopupMenu;
    QList<QAction*> EncodingItems;  // by cyrillic::Encoding
    QList<QAction*> ReopenAsItems;  // by cyrillic::Encoding
    QAction *CrLfItem, *LfItem;
    QActionGroup *EncodingGroup, *LineBreaksGroup;

    // Tool bar.
    QToolButton *NewButton, *OpenButton, *SaveButton, *PrintButton, *CutButton, *CopyButton,
        *PasteButton, *DeleteButton, *DateTimeButton, *FindButton, *FontButton;
    QAction *Separator1, *Separator2, *Separator3, *Separator4;

    // Context menu of the editor.
    QMenu* EditPopupMenu;
    QAction *UndoPopupItem, *RedoPopupItem, *PopupLine1;
    QAction *CutPopupItem, *CopyPopupItem, *PastePopupItem, *DeletePopupItem, *PopupLine2,
        *SelectAllPopupItem;

    // Dialogs and images.
    QFileDialog* OpenDialog = nullptr;
    QFileDialog* SaveDialog = nullptr;
    QFontDialog* FontDialog = nullptr;
    platform::FindDialog* FindDialog = nullptr;
    platform::ReplaceDialog* ReplaceDialog = nullptr;
    platform::GoToLineDialog* GoToLineDialog = nullptr;
    QPrintDialog* PrintDialog = nullptr;             // made on first use, with the printer
    QPageSetupDialog* PrinterSetupDialog = nullptr;  // made on first use
    QVector<QIcon> MenuImageList;

    // Start-up and shutdown.
    void FormCreate(const QStringList& arguments);
    void FormDestroy();
    void FormCloseQuery(bool& CanClose);

    // Document state display.
    void UpdateTitle();
    void ShowCaretPos();
    void EditChange();
    void FormResize();

    // File commands.
    void NewItemClick();
    void OpenItemClick();
    void SaveItemClick();
    void SaveAsItemClick();
    void WMDropFiles(const QStringList& paths);
    // The document's form.
    void EncodingItemClick(cyrillic::Encoding encoding);
    void LineBreaksItemClick(cyrillic::LineBreaks breaks);
    void ReopenAsItemClick(cyrillic::Encoding encoding);
    void ShowForm();
    void ShowFormMenu();
    void ClearFindText();
    // The desktop session is ending: asks about a modified document where
    // the session allows it; false refuses the end.
    bool SessionMayEnd(const std::function<bool()>& allowsInteraction);

    // Edit, view and search commands.
    void UndoItemClick();
    void RedoItemClick();
    void UpdateUndoItems();
    void CutItemClick();
    void CopyItemClick();
    void PasteItemClick();
    void DeleteItemClick();
    void SelectAllItemClick();
    void DateTimeItemClick();
    void WrapItemClick();
    void FontItemClick();
    void FindItemClick();
    void SearchAgainItemClick();
    void FindDialogFind();
    void FindPreviousItemClick();
    void ReplaceItemClick();
    void ReplaceDialogFind();
    void ReplaceDialogReplace();
    void ReplaceDialogReplaceAll();
    // The outcome of Replace All, in the dialog.
    void ShowReplaced(const QString& pattern, size_t count);
    void GoToLineItemClick();
    void GoToLineDialogGo(int number);
    void ZoomInItemClick();
    void ZoomOutItemClick();
    void DefaultSizeItemClick();
    void PrintItemClick();
    void PrinterSetupItemClick();
    void ExitItemClick();
    void EditSelectionChange();

    // Input language and conversions.
    void EditKeyPress(unsigned char& Key, QChar Typed);
    void RussianItemClick();
    void EnglishItemClick();
    void StatusBarPanelClick(int index);
    // The input language on the status bar and beside every search field.
    void ShowLanguage();
    void ToLatinItemClick();
    void ToRussianItemClick();
    spelling::ToRussian& RussianReader();
    void ConvertSelectionToRussian(int start, std::string_view latin, const std::string& russian);
    // How much is done at once before work on the whole text goes beside
    // the window; tests make it small, so that a short text takes the
    // roads a long one does.
    static inline WorkSizes Sizes;
    // A conversion of a slice of the text, appended to `out`.
    using SliceConvert = std::function<void(std::string_view slice, std::string& out)>;
    void ConvertWholeText(const QString& what, SliceConvert convert, std::function<void()> after = {});
    void RecodeWholeText(std::function<void(char*, size_t)> recode);
    void WorkOnText(const QString& what, std::function<void(std::string_view, platform::LongWork::Progress&)> work,
                    std::function<void()> apply);
    void JoinThenWorkOnText(const QString& what,
                            std::function<void(std::string_view, platform::LongWork::Progress&)> work,
                            std::function<void()> apply);
    // Convert To Russian, made at its first use; it reads with the spell
    // checker's dictionaries and remembers the words it has read.
    std::unique_ptr<spelling::WordJudge> ReaderJudge;
    std::unique_ptr<spelling::ToRussian> Reader;
    void ToDosItemClick();
    void ToWinItemClick();
    void KoiToWinItemClick();
    void UtfToWinItemClick();
    void WinToUtfItemClick();
    void RepairItemClick();
    void Recode(bool ToDos);
    void ShowStatusMessage(const QString& message);
    // What the message panel shows when nothing else is to be said:
    // recovery's notice and the zoom level when it is not 100 %.
    QString StandingMessage() const;
    void ShowZoom();
    void ShowSearchWrap(bool wrapped, bool up);
    // Characters that Windows-1251 lacks became '?': the status bar says
    // which, after what was done, until the next edit.
    void ShowLacked(const QString& characters);
    void ShowConversionLacked(const cyrillic::Lacked& lacked, const QString& done = {});
    static cyrillic::Lacked LackedByUtf8(std::string_view text);
    static void AddLacked(cyrillic::Lacked& lacked, const cyrillic::Lacked& more);
    static cyrillic::Lacked LackedByRepair(const cyrillic::Repair& repair, std::string_view text);
    void SuggestRepair();

    // Spell checking of the text on screen; on at start when the Russian
    // dictionary is installed. The dictionaries are read on a worker thread
    // once the window has been painted and the text has something to check;
    // until they are attached no word is judged.
    std::shared_ptr<spelling::SpellChecker> SpellChecker;
    QFuture<std::shared_ptr<spelling::SpellChecker>> SpellCheckerLoading;
    void StartSpelling();
    void LoadSpellingWhenNeeded();
    spelling::SpellChecker& UseSpellChecker();
    void SpellingItemClick();
    // Whether the dictionaries are being read or have been.
    bool SpellingStarted() const { return SpellCheckerLoading.isValid(); }
    // Whether they are attached and the text's words are judged.
    bool SpellingReady() const { return SpellChecker != nullptr; }

    // Keyboard hint panel.
    void CreateKeyHints();
    void ShowHintItemClick();
    void HintLetterClick(unsigned char letter, Qt::KeyboardModifiers modifiers);

    void AboutItemClick();
    TAboutBox* AboutBox = nullptr; // created by the program entry, shown by AboutItemClick

    // Recovery of unsaved edits after a crash, and the watch over the file
    // on disk (which also knows the file as last read or written here, so
    // that Save can tell when another program has changed it since).
    std::unique_ptr<recovery::Recovery> Recovery;
    // The questions about journals left by a run that has gone are asked
    // once the window is shown, over it; true until they are answered.
    // A long file given on the command line waits to be read.
    bool GivenFilePending() const { return !m_fileToOpen.isEmpty(); }
    bool StartUpQuestionsPending() const
    {
        return m_startUpOffer != NoOffer || m_startUpQuestionsRunning || !m_fileToOpen.isEmpty();
    }

    // What recovery asks of the window.
    bool OpenForRecovery(const QString& name) override;
    void ShowRecovered(std::string text, cyrillic::DocumentForm form) override;
    void ShowAsNewDocument(std::string text, cyrillic::DocumentForm form) override;
    void Reload() override;
    void MarkModified() override;

signals:
    // The dictionaries are attached: the words on screen are judged now.
    void spellingReady();

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void createImages();
    void createActions();
    void createMenus();
    void createToolBar();
    void createEditPopupMenu();
    void createControls();
    void createDialogs();
    void connectEditor();
    QAction* makeAction(const QString& text, void (TMainForm::*handler)(), int image = -1,
                        const QKeySequence& shortcut = {});
    QToolButton* addButton(QAction* action);
    QAction* addSeparator();
    QList<QKeySequence> commandKeys() const;
    void connectSession();
    void connectLanguagePanel();
    void createFormActions();
    void createFormMenus();
    void ShowReadNote();
    void connectRecovery();
    void offerLeftJournals();
    void connectSearchDialogs();
    // Searches for the find text from the selection; says so when the text
    // holds none.
    void Search(const QString& text, bool matchCase, bool wholeWord, bool up, bool wrap);
    void ShowFound(const QString& text, const engine::FindSteps& steps, int from);

    // Steps of the file commands.
    bool MaybeSave();
    bool SaveBeforeDiscarding();
    bool SaveToCurrentFile();
    bool MayOverwrite();
    bool SaveAs();
    bool WriteDocument();
    bool WriteDocumentFile();
    // A file read or written beside the window, and how it ended: once the
    // file is written, a cancel that came too late changes nothing. A save
    // names its file, form and text; an open names none.
    struct FileWork {
        QString name;
        cyrillic::DocumentForm form;
        uint64_t state = 0;
        bool ended = false;
        std::exception_ptr error;
        // Whether this is a save of that text into that file in that form.
        bool saves(const QString& file, cyrillic::DocumentForm inForm, uint64_t textState) const;
    };
    std::shared_ptr<FileWork> m_fileWork;
    bool WaitForFileWork(const QString& what, std::shared_ptr<FileWork> outcome, std::function<void()> work);
    bool WaitForRunningSave();
    // A command, run at once or, while whole-text work runs, after it.
    void RunCommand(std::function<void()> command);
    void ReadDocument(const QString& name);
    bool LoadDocumentFile(const QString& name, std::optional<cyrillic::Encoding> encoding = std::nullopt);
    static bool IsLongFile(const QString& name);
    // A long file given on the command line, read once the window is shown.
    QString m_fileToOpen;
    // A command waits for a file read or written beside the window.
    bool m_waitingForFile = false;
    // The window has been painted once: what waits for the first paint may start.
    bool m_painted = false;
    QMetaObject::Connection m_spellingTrigger;
    void OpenGivenFile();
    void SetCurrentFile(const QString& name);
    void StartDocument(const QString& name);
    void ClearModified();
    QString RunFileDialog(QFileDialog* dialog);

    enum StartUpOffer { NoOffer, OfferForFile, OfferEvery };
    StartUpOffer m_startUpOffer = NoOffer;
    bool m_startUpQuestionsRunning = false;
};
