// The main window: input language and the text conversions.

#include "MainUnit.h"

#include "editor/Memo.h"
#include "editor/WaitCursor.h"
#include "editor/Win1251.h"
#include "platform/Application.h"
#include "platform/FindDialog.h"
#include "platform/LongWork.h"
#include "platform/ReplaceDialog.h"
#include "platform/StatusBar.h"
#include "spelling/SpellChecker.h"
#include "spelling/ToRussian.h"
#include "text/cyrillic.h"
#include "text/recoding.h"
#include "text/repair.h"

#include <QAction>

#include <memory>
#include <optional>
#include <string>
#include <string_view>

// In Russian mode every typed character becomes the phonetic letter of its
// keyboard code; in English mode it becomes its own Windows-1251 byte, '?'
// when the code page lacks it (the keyboard code of a Latin-1 letter would
// be a Cyrillic one).
void TMainForm::EditKeyPress(unsigned char& Key, QChar Typed)
{
    if (Language == English) {
        const int own = editor::Win1251::toByte(Typed);
        Key = own >= 0 ? static_cast<unsigned char>(own) : '?';
        return;
    }
    Key = cyrillic::MapKey(Key);
}

void TMainForm::RussianItemClick()
{
    Language = Russian;
    ShowLanguage();
    RussianItem->setChecked(true);
    Edit->EndTypingRun(); // what is typed in the other language undoes on its own
}

void TMainForm::EnglishItemClick()
{
    Language = English;
    ShowLanguage();
    EnglishItem->setChecked(true);
    Edit->EndTypingRun(); // what is typed in the other language undoes on its own
}

void TMainForm::ShowLanguage()
{
    const QString mark = Language == Russian ? tr("RUS") : tr("ENG");
    StatusBar->SetPanelText(LanguagePanel, mark);
    FindDialog->SetLanguage(mark);
    ReplaceDialog->SetLanguage(mark);
}

// The language panel of the status bar switches the language on a click.
void TMainForm::connectLanguagePanel()
{
    StatusBar->SetPanelToolTip(LanguagePanel,
                               tr("Click to switch between Russian and English; %1 types Russian, %2 English")
                                   .arg(RussianItem->shortcut().toString(QKeySequence::NativeText),
                                        EnglishItem->shortcut().toString(QKeySequence::NativeText)));
    connect(StatusBar, &platform::StatusBar::panelClicked, this, &TMainForm::StatusBarPanelClick);
}

void TMainForm::StatusBarPanelClick(int index)
{
    if (index == LanguagePanel)
        (Language == Russian ? EnglishItem : RussianItem)->trigger();
    else if (index == FormPanel)
        ShowFormMenu();
}

void TMainForm::ToLatinItemClick()
{
    ConvertWholeText(tr("Converting to Latin"),
                     [](std::string_view slice, std::string& out) { out += cyrillic::Transliterate(slice); });
}

spelling::ToRussian& TMainForm::RussianReader()
{
    if (!Reader) {
        ReaderJudge = std::make_unique<spelling::CheckerJudge>(UseSpellChecker());
        Reader = std::make_unique<spelling::ToRussian>(*ReaderJudge);
    }
    return *Reader;
}

// Latin words back to Cyrillic: the selection when there is one, which
// stays selected, the whole text otherwise; one undoable change either way.
// A long text is read on a worker thread while the text stays as it is;
// cancelled, nothing changes.
void TMainForm::ToRussianItemClick()
{
    if (Work->Running())
        return;
    spelling::ToRussian& reader = RussianReader();
    const bool whole = Edit->SelLength() == 0;
    const int start = Edit->SelStart();
    if ((whole ? Edit->TextLength() : size_t(Edit->SelLength())) < Sizes.workedAtOnce) {
        const editor::WaitCursor wait;
        if (whole) {
            Edit->ConvertText([&reader](std::string_view text) { return reader.Convert(text); });
        } else {
            const std::string latin = Edit->SelText();
            ConvertSelectionToRussian(start, latin, reader.Convert(latin));
        }
        ShowCaretPos();
        return;
    }
    auto russian = std::make_shared<std::optional<std::string>>();
    WorkOnText(
        tr("Converting to Russian"),
        [&reader, whole, start, length = size_t(Edit->SelLength()), russian](std::string_view text,
                                                                             platform::LongWork::Progress& progress) {
            const std::string_view latin = whole ? text : text.substr(size_t(start), length);
            *russian = reader.Convert(latin, [&progress](size_t done, size_t total) {
                return progress.Report(qint64(done), qint64(total));
            });
        },
        [this, whole, start, russian] {
            if (!*russian)
                return;
            if (whole) {
                Edit->ConvertText([&russian](std::string_view) { return std::move(**russian); });
            } else {
                const std::string latin = Edit->SelText();
                ConvertSelectionToRussian(start, latin, **russian);
            }
            ShowCaretPos();
        });
}

// The selection at `start`, `latin`, becomes `russian`, which stays selected.
void TMainForm::ConvertSelectionToRussian(int start, std::string_view latin, const std::string& russian)
{
    if (russian == latin)
        return;
    if (Edit->SelStart() != start || Edit->SelLength() != int(latin.size())) {
        Edit->SetSelStart(start);
        Edit->SetSelLength(int(latin.size()));
    }
    Edit->SetSelText(russian);
    Edit->SetSelStart(start);
    Edit->SetSelLength(int(russian.size()));
}

void TMainForm::ToDosItemClick()
{
    Recode(true);
}

void TMainForm::ToWinItemClick()
{
    Recode(false);
}

void TMainForm::Recode(bool ToDos)
{
    RecodeWholeText([ToDos](char* text, size_t length) { cyrillic::Recode(text, length, ToDos); });
}

void TMainForm::KoiToWinItemClick()
{
    RecodeWholeText([](char* text, size_t length) { cyrillic::RecodeKoi8(text, length); });
}

void TMainForm::UtfToWinItemClick()
{
    auto lacked = std::make_shared<cyrillic::Lacked>();
    ConvertWholeText(
        tr("Converting"),
        [lacked](std::string_view slice, std::string& out) {
            AddLacked(*lacked, LackedByUtf8(slice));
            out += cyrillic::Utf8ToWindows(slice);
        },
        [this, lacked] { ShowConversionLacked(*lacked); });
}

void TMainForm::WinToUtfItemClick()
{
    ConvertWholeText(tr("Converting"),
                     [](std::string_view slice, std::string& out) { out += cyrillic::WindowsToUtf8(slice); });
}

namespace {

// Whole-text conversions read a long text a slice at a time, each slice
// ending with a line break (no conversion looks beyond a line, and no UTF-8
// character holds one), with progress after each; nullopt when cancelled.
constexpr size_t kConvertedSlice = 4 * 1024 * 1024;

std::optional<std::string> convertByLines(std::string_view text, const TMainForm::SliceConvert& convert,
                                          platform::LongWork::Progress& progress)
{
    std::string out;
    out.reserve(text.size());
    for (size_t at = 0; at < text.size();) {
        size_t end = std::min(text.size(), at + kConvertedSlice);
        const size_t lineEnd = text.find('\n', end == text.size() ? end : end - 1);
        end = lineEnd == std::string_view::npos ? text.size() : std::max(end, lineEnd + 1);
        convert(text.substr(at, end - at), out);
        at = end;
        if (!progress.Report(qint64(at), qint64(text.size())))
            return std::nullopt;
    }
    return out;
}

} // namespace

// A short text is converted at once; a long one slice by slice beside the
// window, then put in as one undoable change. `after` follows a conversion
// that was put in.
void TMainForm::ConvertWholeText(const QString& what, SliceConvert convert, std::function<void()> after)
{
    if (Work->Running())
        return;
    if (Edit->TextLength() < Sizes.workedAtOnce) {
        const editor::WaitCursor wait;
        Edit->ConvertText([&convert](std::string_view text) {
            std::string out;
            convert(text, out);
            return out;
        });
        ShowCaretPos();
        if (after)
            after();
        return;
    }
    auto converted = std::make_shared<std::optional<engine::WholeText>>();
    WorkOnText(
        what,
        [convert = std::move(convert), converted](std::string_view text, platform::LongWork::Progress& progress) {
            if (std::optional<std::string> out = convertByLines(text, convert, progress))
                converted->emplace(editor::Memo::ReadyWholeText(text, std::move(*out)));
        },
        [this, converted, after = std::move(after)] {
            if (!*converted)
                return;
            Edit->PutWholeText(std::move(**converted));
            ShowCaretPos();
            if (after)
                after();
        });
}

// A recoding keeps the length: a short text is recoded in place, a long one
// beside the window; the selection stays either way.
void TMainForm::RecodeWholeText(std::function<void(char*, size_t)> recode)
{
    if (Edit->TextLength() < Sizes.workedAtOnce) {
        const editor::WaitCursor wait;
        Edit->TransformText(recode);
        ShowCaretPos();
        return;
    }
    const int start = Edit->SelStart();
    const int length = Edit->SelLength();
    ConvertWholeText(
        tr("Recoding"),
        [recode = std::move(recode)](std::string_view slice, std::string& out) {
            const size_t at = out.size();
            out += slice;
            recode(out.data() + at, slice.size());
        },
        [this, start, length] {
            Edit->SetSelStart(start);
            Edit->SetSelLength(length);
        });
}

namespace {

// The mix-up of code pages a recoding undoes.
QString mixUpName(cyrillic::Recoding recoding)
{
    switch (recoding) {
    case cyrillic::Recoding::Dos:
        return TMainForm::tr("DOS 866 read as Windows-1251");
    case cyrillic::Recoding::Koi8:
        return TMainForm::tr("KOI8-R read as Windows-1251");
    case cyrillic::Recoding::Utf8:
        break;
    }
    return TMainForm::tr("UTF-8 read as Windows-1251");
}

// What a repair undoes, in the order it undoes it.
QString mixUpName(const cyrillic::Repair& repair)
{
    if (repair.steps == 2)
        return TMainForm::tr("%1, then %2").arg(mixUpName(repair.recoding), mixUpName(repair.second));
    return mixUpName(repair.recoding);
}

// Enough of the start of a text to judge it by: the repair's choice looks
// at a bounded sample from the first byte above 7F anyway.
constexpr size_t kJudgedPrefix = 256 * 1024;

} // namespace

void TMainForm::ShowStatusMessage(const QString& message)
{
    StatusBar->SetPanelText(MessagePanel, message);
}

// A text that opens garbled by a clear margin gets a suggestion; it is left
// as it is.
void TMainForm::SuggestRepair()
{
    std::string start;
    Edit->ReadPieces([&start](std::string_view piece) {
        start.append(piece.substr(0, kJudgedPrefix - start.size()));
    });
    const cyrillic::Repair repair = cyrillic::ChooseRepair(start);
    ShowStatusMessage(repair.steps == 0 ? QString()
                                        : tr("This text looks like %1: Repair Russian Text (%2)")
                                              .arg(mixUpName(repair),
                                                   RepairItem->shortcut().toString(QKeySequence::NativeText)));
}

// Undoes the mix-up of code pages that garbled the text, when one is
// recognised; a repair that keeps the length works in place. The status bar
// says what was undone.
void TMainForm::RepairItemClick()
{
    cyrillic::Repair repair;
    bool russian = false;
    Edit->ReadText([&repair, &russian](std::string_view text) {
        repair = cyrillic::ChooseRepair(text);
        russian = repair.steps > 0 || cyrillic::HasRussianLetters(text);
    });
    if (repair.steps == 0) {
        platform::ShowMessage(this, QMessageBox::Information, QStringLiteral("Talvex"),
                              russian ? tr("The text already reads as Russian.")
                                      : tr("The text has no Russian letters to repair."));
        return;
    }
    if (Edit->TextLength() >= Sizes.workedAtOnce) {
        // Line by line: no mix-up of code pages reaches across a line break.
        auto lacked = std::make_shared<cyrillic::Lacked>();
        ConvertWholeText(
            tr("Repairing"),
            [repair, lacked](std::string_view slice, std::string& out) {
                AddLacked(*lacked, LackedByRepair(repair, slice));
                out += cyrillic::ApplyRepair(repair, slice);
            },
            [this, repair, lacked] { ShowConversionLacked(*lacked, tr("Repaired: %1").arg(mixUpName(repair))); });
        return;
    }
    const editor::WaitCursor wait;
    cyrillic::Lacked lacked;
    if (cyrillic::KeepsLength(repair)) {
        Edit->TransformText([&repair, &lacked](char* text, size_t length) {
            lacked = LackedByRepair(repair, std::string_view(text, length));
            cyrillic::ApplyRepairInPlace(repair, text, length);
        });
    } else {
        Edit->ConvertText([&repair, &lacked](std::string_view text) {
            lacked = LackedByRepair(repair, text);
            return cyrillic::ApplyRepair(repair, text);
        });
    }
    ShowCaretPos();
    ShowConversionLacked(lacked, tr("Repaired: %1").arg(mixUpName(repair)));
}
