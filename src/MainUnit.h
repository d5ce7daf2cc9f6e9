#pragma once
// The main window: the editor, its menus, tool bar, status bar and hint
// panel, and every command of the program.

#include <QFuture>
#include <QIcon>
#include <QLocale>
#include <QMainWindow>
#include <QStringList>
#include <QVector>

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "files/FileIdentity.h"
#include "text/forms.h"

namespace files {
class RecoveryJournal;
namespace journal {
struct Header;
} // namespace journal
} // namespace files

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
namespace spelling {
class SpellChecker;
class WordJudge;
class ToRussian;
} // namespace spelling
namespace platform {
class StatusBar;
class FindDialog;
class ReplaceDialog;
class GoToLineDialog;
} // namespace platform

class TMainForm : public QMainWindow {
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
    // The file as it was on disk when last read or written here, so that Save
    // can tell when another program has changed it since. Not existing for a
    // new document.
    files::FileIdentity FileOnDisk;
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
    // The document's form: File > Encoding, Line Breaks and Reopen As, and
    // the menu the form panel of the status bar opens.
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
    void SuggestRepair();

    // Spell checking of the text on screen; on at start when the Russian
    // dictionary is installed.
    std::shared_ptr<spelling::SpellChecker> SpellChecker;
    QFuture<std::shared_ptr<spelling::SpellChecker>> SpellCheckerLoading;
    void StartSpelling();
    spelling::SpellChecker& UseSpellChecker();
    void SpellingItemClick();

    // Keyboard hint panel.
    void CreateKeyHints();
    void ShowHintItemClick();
    void HintLetterClick(unsigned char letter, Qt::KeyboardModifiers modifiers);

    void AboutItemClick();
    TAboutBox* AboutBox = nullptr; // created by the program entry, shown by AboutItemClick

    // Recovery of unsaved edits, and the watch over the file on disk.
    // The journal of the document's edits while it is modified.
    std::unique_ptr<files::RecoveryJournal> Journal;
    // The hash of the text as last read from or written to FileName.
    quint64 TextOnDisk = 0;
    void JournalEdit(size_t pos, size_t removed, std::string inserted);
    void RememberTextOnDisk();
    void DiscardJournal();
    void OfferRecovery(const QString& name);
    void CheckFileOnDisk();

protected:
    void closeEvent(QCloseEvent* event) override;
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
    bool BeginJournal();
    void KeepWholeTextInJournal();
    void RecoveryOff(const QString& reason);
    bool SameBase(const files::journal::Header& header) const;
    void AskAboutChangedFile(const files::FileIdentity& now);
    void connectSearchDialogs();
    // Searches for the find text from the selection; says so when the text
    // holds none. Tells whether it found one.
    bool Search(const QString& text, bool matchCase, bool wholeWord, bool up, bool wrap);

    // Steps of the file commands.
    bool MaybeSave();
    bool SaveBeforeDiscarding();
    bool SaveToCurrentFile();
    bool MayOverwrite();
    bool SaveAs();
    void WriteDocument();
    void ReadDocument(const QString& name);
    void LoadDocumentFile(const QString& name, std::optional<cyrillic::Encoding> encoding = std::nullopt);
    void SetCurrentFile(const QString& name);
    void StartDocument(const QString& name);
    void ClearModified();
    void MarkModified();
    QString RunFileDialog(QFileDialog* dialog);

    bool m_recoveryOff = false;
    bool m_checkingFile = false;
    // The change on disk last asked about, so that it is asked about once.
    std::optional<files::FileIdentity> m_noticedOnDisk;
};
