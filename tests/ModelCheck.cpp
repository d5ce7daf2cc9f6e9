#include "ModelCheck.h"

#include "ByteStrings.h"
#include "DocumentRule.h"
#include "FormOracle.h"

#include "MainUnit.h"
#include "TestSupport.h"
#include "WindowSupport.h"
#include "editor/Memo.h"
#include "files/Error.h"
#include "platform/StatusBar.h"
#include "text/cyrillic.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QTest>

#include <algorithm>
#include <array>
#include <map>
#include <optional>
#include <string>

namespace modelcheck {
namespace {

// splitmix64: the same numbers from the same start value with every
// compiler and library, unlike the standard distributions.
class Random {
public:
    explicit Random(std::uint64_t start) : m_state(start) {}
    std::uint64_t next()
    {
        std::uint64_t z = (m_state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    int below(int n) { return n <= 0 ? 0 : int(next() % std::uint64_t(n)); }
    bool chance(int percent) { return below(100) < percent; }

private:
    std::uint64_t m_state;
};

// ---- generated text -------------------------------------------------------

// Every byte value in order, the two line break bytes as one CR LF pair.
std::string everyByte()
{
    std::string bytes;
    for (int b = 0; b < 256; ++b) {
        if (b == '\n')
            continue;
        bytes += b == '\r' ? std::string("\r\n") : std::string(1, char(b));
    }
    return bytes;
}

char anyByteButBreaks(Random& r)
{
    int b;
    do
        b = r.below(256);
    while (b == '\r' || b == '\n');
    return char(b);
}

std::string cyrillicWord(Random& r)
{
    std::string word;
    for (int n = 1 + r.below(9); n > 0; --n)
        word += r.chance(5) ? char(r.chance(50) ? 0xA8 : 0xB8) : char(0xC0 + r.below(64));
    return word + ' ';
}

std::string latinWord(Random& r)
{
    std::string word;
    for (int n = 1 + r.below(8); n > 0; --n)
        word += char((r.chance(20) ? 'A' : 'a') + r.below(26));
    return word + (r.chance(20) ? ", " : " ");
}

// Text of `pieces` random parts: any bytes, Cyrillic and Latin words, CR LF
// pairs, runs of NUL (some long), DOS-coded bytes and the whole byte table.
// With `loneBreaks`, also lone CR and LF as files from elsewhere hold them.
std::string generatedText(Random& r, int pieces, bool loneBreaks)
{
    static const char* const kLoneBreaks[] = {"\r", "\n", "\n\r", "\r\r\n", "\n\n"};
    std::string text;
    for (int i = 0; i < pieces; ++i) {
        switch (r.below(loneBreaks ? 9 : 8)) {
        case 0:
            for (int n = 1 + r.below(24); n > 0; --n)
                text += anyByteButBreaks(r);
            break;
        case 1:
            for (int n = 1 + r.below(3); n > 0; --n)
                text += "\r\n";
            break;
        case 2:
            text += std::string(size_t(1 + r.below(r.chance(25) ? 4000 : 40)), '\0');
            break;
        case 3:
            text += cyrillicWord(r);
            break;
        case 4:
            text += latinWord(r);
            break;
        case 5:
            for (int n = 1 + r.below(12); n > 0; --n)
                text += char(0x80 + r.below(128));
            break;
        case 6:
            text += r.chance(15) ? everyByte() : cyrillicWord(r);
            break;
        case 7:
            text += "\t .,;:!?\"'-()"[r.below(13)];
            break;
        default:
            text += kLoneBreaks[r.below(5)];
            break;
        }
    }
    return text;
}

// Bytes as a person reads them in a report: printable ASCII as it is,
// everything else as \xNN, long texts cut short.
QString shown(const std::string& bytes, size_t limit = 40)
{
    QString out = QStringLiteral("\"");
    for (size_t i = 0; i < bytes.size() && i < limit; ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        if (b >= 0x20 && b < 0x7F && b != '"' && b != '\\')
            out += QLatin1Char(char(b));
        else
            out += QStringLiteral("\\x%1").arg(b, 2, 16, QLatin1Char('0'));
    }
    out += QLatin1Char('"');
    if (bytes.size() > limit)
        out += QStringLiteral("... (%1 bytes)").arg(bytes.size());
    return out;
}

// Unicode of the Windows-1252 codes 80..9F, 0 where the code page has none:
// what a Western keyboard delivers for them.
constexpr char16_t kWestern80[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

// ---- the model -------------------------------------------------------------

// The document as the user should see it. Offsets are bytes of the text;
// a selection never splits a CR LF pair.
struct Model {
    std::string text;
    int anchor = 0;
    int caret = 0;
    bool selectionKnown = true; // false after a whole-text replacement, whose caret is the editor's choice
    bool modified = false;
    bool marked = false;         // the "Modified" marker of the status bar
    unsigned char language = 0;  // 0 Russian, 1 English
    bool wrapped = false;        // word wrap: Home and End then go by screen lines
    std::string clipboard;
    QString fileName;
    // Undo of the last conversion, while it is the last edit.
    bool conversionUndoable = false;
    std::string beforeConversion;
    bool savedBeforeConversion = false; // undoing it comes back to the saved text
    // The form the document is saved in.
    cyrillic::DocumentForm form;

    // LF for a file of LF breaks only, or of none in UTF-8; CR LF otherwise.
    static cyrillic::LineBreaks breaksOf(const std::string& bytes, cyrillic::Encoding encoding)
    {
        const bool lf = bytes.find('\n') != std::string::npos;
        const bool cr = bytes.find('\r') != std::string::npos;
        const bool utf8 = encoding == cyrillic::Encoding::Utf8 || encoding == cyrillic::Encoding::Utf8Bom;
        return (lf && !cr) || (!lf && !cr && utf8) ? cyrillic::LineBreaks::Lf : cyrillic::LineBreaks::CrLf;
    }
    // The text as its file holds it; nullopt when the encoding lacks a
    // character of it.
    std::optional<std::string> fileBytes() const
    {
        std::string bytes = text;
        if (form.encoding != cyrillic::Encoding::Windows1251) {
            const testsupport::Converter toUtf8("UTF-8", "CP1251");
            std::string utf8;
            for (const char c : text) // byte 98 is U+0098, which the converter lacks
                utf8 += c == '\x98' ? std::string("\xC2\x98") : toUtf8(std::string(1, c)).value_or("?");
            if (form.encoding == cyrillic::Encoding::Utf8 || form.encoding == cyrillic::Encoding::Utf8Bom) {
                bytes = (form.encoding == cyrillic::Encoding::Utf8Bom ? "\xEF\xBB\xBF" : "") + utf8;
            } else {
                const testsupport::Converter to(testsupport::converterName(form.encoding), "UTF-8");
                const auto encoded = to(utf8);
                if (!encoded)
                    return std::nullopt;
                bytes = *encoded;
            }
        }
        if (form.breaks == cyrillic::LineBreaks::Lf)
            bytes.erase(std::remove(bytes.begin(), bytes.end(), '\r'), bytes.end());
        return bytes;
    }

    int selStart() const { return std::min(anchor, caret); }
    int selLength() const { return std::abs(anchor - caret); }
    std::string selText() const { return text.substr(size_t(selStart()), size_t(selLength())); }

    bool breakAt(int offset) const
    {
        return offset >= 0 && size_t(offset) + 1 < text.size() && text[size_t(offset)] == '\r'
            && text[size_t(offset) + 1] == '\n';
    }
    // An offset inside a CR LF pair means the pair's start.
    int snapped(int offset) const
    {
        offset = std::clamp(offset, 0, int(text.size()));
        return breakAt(offset - 1) ? offset - 1 : offset;
    }
    int before(int offset) const { return offset == 0 ? 0 : breakAt(offset - 2) ? offset - 2 : offset - 1; }
    int after(int offset) const
    {
        return offset == int(text.size()) ? offset : breakAt(offset) ? offset + 2 : offset + 1;
    }
    int lineStart(int offset) const
    {
        const size_t at = offset == 0 ? std::string::npos : text.rfind("\r\n", size_t(offset) - 1);
        return at == std::string::npos ? 0 : int(at) + 2;
    }
    int lineEnd(int offset) const
    {
        const size_t at = text.find("\r\n", size_t(offset));
        return at == std::string::npos ? int(text.size()) : int(at);
    }

    void changed()
    {
        modified = true;
        marked = true;
        conversionUndoable = false;
    }
    // Typing, pasting or writing the selection: what was selected goes.
    void replaceSelection(const std::string& bytes)
    {
        const int start = selStart();
        const int length = selLength();
        text.replace(size_t(start), size_t(length), bytes);
        anchor = caret = start + int(bytes.size());
        if (length > 0 || !bytes.empty())
            changed();
    }
    void removeRange(int from, int to)
    {
        text.erase(size_t(from), size_t(to - from));
        anchor = caret = from;
        changed();
    }
    // What the window does after every load and save.
    void cleared()
    {
        modified = false;
        marked = false;
        savedBeforeConversion = false; // the saved text is now the one after it
    }
    // The file as it read in `encoding`, which the window chose (its choice
    // is tested against prose elsewhere); the decoding and the line breaks
    // are the model's own.
    void loaded(const std::string& fileBytes, const QString& name, cyrillic::Encoding encoding)
    {
        std::string newText = testsupport::documentText(fileBytes);
        if (encoding != cyrillic::Encoding::Windows1251) {
            const auto utf8 = testsupport::converterUtf8(encoding, fileBytes);
            const auto windows = utf8 ? testsupport::converterWindows(*utf8) : std::nullopt;
            newText = windows ? testsupport::documentText(*windows) : std::string("<not in its encoding>");
        }
        form = {encoding, breaksOf(fileBytes, encoding)};
        // The same text is left alone, caret, selection and undo included.
        if (newText != text) {
            text = newText;
            anchor = caret = 0;
            conversionUndoable = false;
        }
        fileName = name;
        cleared();
    }
};

QString promptFor(const QString& fileName)
{
    return QStringLiteral("File %1 was modified.\r\nSave changes?")
        .arg(fileName.isEmpty() ? QStringLiteral("[no name]") : fileName);
}

// ---- the run ---------------------------------------------------------------

class Checker {
public:
    Checker(std::uint64_t startValue, const QString& folder)
        : m_random(startValue), m_folder(folder), m_startValue(startValue)
    {
    }
    Outcome run(int steps);

private:
    // Each operation acts on the window and the model alike and returns
    // what it did, for the report.
    QString step();
    QString typeKeys();
    QString typeOne();
    QString writeSelection();
    QString select();
    QString moveCaret();
    QString selectAll();
    QString clipboardCommand();
    QString deleteCommand();
    QString conversion();
    QString undoConversion();
    QString switchLanguage();
    QString switchWrap();
    QString save();
    QString saveAs();
    QString saveCopy();
    QString openOrDrop();
    QString newDocument();
    QString trim();

    QString answerPrompt(QStringList& tokens, QString& savedTo);
    QString runAnswering(const QStringList& tokens, const std::function<void()>& action, bool prompted);
    // The file was written: with the document's form, or as the editor
    // holds the text.
    void written(const QString& name, bool inForm = true);
    QString newName(const char* stem) { return m_folder + QStringLiteral("/%1-%2.txt").arg(QLatin1String(stem)).arg(m_step); }
    void key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) { QTest::keyClick(m_form.Edit, key, modifiers); }

    QString compare();
    QString compareSelection();
    QString compareFiles();
    QString report(const QString& mismatch) const;

    Random m_random;
    QString m_folder;
    std::uint64_t m_startValue;
    TMainForm m_form;
    Model m_model;
    std::map<QString, std::string> m_disk; // every file's expected bytes
    QStringList m_log;
    QString m_fault; // a mismatch found inside an operation
    int m_step = 0;
    int m_steps = 0;
};

Outcome Checker::run(int steps)
{
    m_steps = steps;
    Outcome outcome;
    m_form.show();
    if (!QTest::qWaitForWindowExposed(&m_form)) {
        outcome.passed = false;
        outcome.report = QStringLiteral("the window was not shown");
        return outcome;
    }
    m_form.Edit->setFocus();
    QApplication::clipboard()->clear();

    for (m_step = 1; m_step <= steps; ++m_step) {
        m_fault.clear();
        QString what;
        try {
            what = step();
        } catch (const std::exception& e) {
            m_fault = QStringLiteral("an exception escaped: %1").arg(QString::fromStdString(e.what()));
        }
        m_log.append(what);
        outcome.stepsRun = m_step;
        QString mismatch = m_fault.isEmpty() ? compare() : m_fault;
        if (mismatch.isEmpty() && m_step == steps)
            mismatch = compareFiles();
        if (!mismatch.isEmpty()) {
            outcome.passed = false;
            outcome.report = report(mismatch);
            break;
        }
    }
    m_form.Edit->SetModified(false); // no save prompt as the window goes
    return outcome;
}

QString Checker::step()
{
    // The window system gives the focus back to the window when a dialog
    // closes; the offscreen one does not, and shortcuts need it.
    if (QApplication::activeWindow() != &m_form) {
        m_form.activateWindow();
        (void)QTest::qWaitForWindowActive(&m_form);
    }
    // A whole-text replacement leaves the caret where the editor chose: the
    // model takes it over, and compare() has checked it is a sound one.
    if (!m_model.selectionKnown) {
        m_model.anchor = m_form.Edit->SelStart();
        m_model.caret = m_model.anchor + m_form.Edit->SelLength();
        m_model.selectionKnown = true;
    }
    if (m_step == 1) { // every run starts from a file holding every byte
        const std::string bytes = everyByte() + std::string(3000, '\0') + generatedText(m_random, 20, true);
        const QString name = newName("every-byte");
        testsupport::writeBytes(name, bytes);
        m_disk[name] = bytes;
        const QString seen = runAnswering({QStringLiteral("pick ") + name}, [&] { m_form.OpenItem->trigger(); }, false);
        m_model.loaded(bytes, name, m_form.Form.encoding);
        return QStringLiteral("open %1 %2%3").arg(QFileInfo(name).fileName(), shown(bytes), seen);
    }
    if (m_model.text.size() > 60000)
        return trim();
    const int pick = m_random.below(100);
    if (pick < 24) return typeKeys();
    if (pick < 32) return writeSelection();
    if (pick < 42) return select();
    if (pick < 52) return moveCaret();
    if (pick < 55) return selectAll();
    if (pick < 68) return clipboardCommand();
    if (pick < 72) return deleteCommand();
    if (pick < 80) return conversion();
    if (pick < 84) return m_model.conversionUndoable ? undoConversion() : typeKeys();
    if (pick < 85) return switchLanguage();
    if (pick < 86) return switchWrap();
    if (pick < 90) return save();
    if (pick < 91) return saveAs();
    if (pick < 93) return saveCopy();
    if (pick < 99) return openOrDrop();
    return newDocument();
}

// ---- editing ----------------------------------------------------------------

namespace {

// What English mode types for a character: its Windows-1251 byte by the C
// library's converter, '?' where the code page lacks it.
unsigned char windowsByteOf(QChar c)
{
    static const testsupport::Converter toWindows("CP1251", "UTF-8");
    const std::optional<std::string> byte = toWindows(QString(c).toStdString());
    return byte && byte->size() == 1 ? static_cast<unsigned char>((*byte)[0]) : '?';
}

} // namespace

QString Checker::typeKeys()
{
    if (m_random.chance(30))
        switchLanguage();
    QString keys;
    for (int n = 1 + m_random.below(12); n > 0; --n)
        keys += typeOne();
    return QStringLiteral("type %1:%2").arg(m_model.language == 0 ? QStringLiteral("RUS") : QStringLiteral("ENG"), keys);
}

// One key: a character of a Western keyboard (which the Russian mode maps),
// Enter, Tab, Backspace or Delete.
QString Checker::typeOne()
{
    Model& m = m_model;
    const int kind = m_random.below(100);
    if (kind < 80) {
        int code;
        if (kind < 40)
            code = (m_random.chance(20) ? 'A' : 'a') + m_random.below(26);
        else if (kind < 60)
            code = 0x20 + m_random.below(0x5F);
        else if (kind < 75)
            code = 0xA0 + m_random.below(0x60);
        else
            do
                code = 0x80 + m_random.below(32);
            while (!kWestern80[code - 0x80]);
        const QChar c = code < 0x80 ? QChar(code) : code < 0xA0 ? QChar(kWestern80[code - 0x80]) : QChar(code);
        if (code < 0x7F)
            QTest::keyClick(m_form.Edit, char(code));
        else
            testsupport::typeText(m_form.Edit, QString(c));
        const unsigned char byte = m.language == 0 ? cyrillic::MapKey(static_cast<unsigned char>(code))
                                                   : windowsByteOf(c);
        m.replaceSelection(std::string(1, char(byte)));
        return QStringLiteral(" %1").arg(code, 2, 16, QLatin1Char('0'));
    }
    if (kind < 88) {
        key(Qt::Key_Return);
        m.replaceSelection("\r\n");
        return QStringLiteral(" Enter");
    }
    if (kind < 91) {
        key(Qt::Key_Tab);
        m.replaceSelection("\t");
        return QStringLiteral(" Tab");
    }
    const bool back = kind < 96;
    key(back ? Qt::Key_Backspace : Qt::Key_Delete);
    if (m.selLength() > 0)
        m.replaceSelection(std::string());
    else if (back && m.caret > 0)
        m.removeRange(m.before(m.caret), m.caret);
    else if (!back && m.caret < int(m.text.size()))
        m.removeRange(m.caret, m.after(m.caret));
    return back ? QStringLiteral(" Backspace") : QStringLiteral(" Delete");
}

QString Checker::writeSelection()
{
    const std::string bytes = m_random.chance(10) ? std::string() : generatedText(m_random, 1 + m_random.below(4), false);
    m_form.Edit->SetSelText(bytes);
    m_model.replaceSelection(bytes);
    return QStringLiteral("SetSelText %1").arg(shown(bytes));
}

QString Checker::select()
{
    Model& m = m_model;
    const int size = int(m.text.size());
    const int start = m_random.below(size + 1);
    const int length = m_random.chance(30) ? 0 : m_random.below(size - start + 4);
    m_form.Edit->SetSelStart(start);
    m_form.Edit->SetSelLength(length);
    m.anchor = m.snapped(start);
    m.caret = m.snapped(m.anchor + length);
    return QStringLiteral("select %1 + %2").arg(start).arg(length);
}

QString Checker::moveCaret()
{
    Model& m = m_model;
    struct Move {
        const char* name;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
    };
    static const Move kMoves[] = {
        {"Left", Qt::Key_Left, Qt::NoModifier},
        {"Right", Qt::Key_Right, Qt::NoModifier},
        {"Shift+Left", Qt::Key_Left, Qt::ShiftModifier},
        {"Shift+Right", Qt::Key_Right, Qt::ShiftModifier},
        {"Home", Qt::Key_Home, Qt::NoModifier},
        {"End", Qt::Key_End, Qt::NoModifier},
        {"Shift+Home", Qt::Key_Home, Qt::ShiftModifier},
        {"Shift+End", Qt::Key_End, Qt::ShiftModifier},
        {"Ctrl+Home", Qt::Key_Home, Qt::ControlModifier},
        {"Shift+Ctrl+End", Qt::Key_End, Qt::ShiftModifier | Qt::ControlModifier},
    };
    // Home and End go to the ends of screen lines, which the model does not know when wrapped.
    const Move& move = m.wrapped ? kMoves[std::array{0, 1, 2, 3, 8, 9}[size_t(m_random.below(6))]]
                                 : kMoves[m_random.below(10)];
    const int times = move.key == Qt::Key_Left || move.key == Qt::Key_Right ? 1 + m_random.below(4) : 1;
    const bool extend = move.modifiers & Qt::ShiftModifier;
    for (int i = 0; i < times; ++i) {
        key(move.key, move.modifiers);
        int to;
        if (move.modifiers & Qt::ControlModifier)
            to = move.key == Qt::Key_Home ? 0 : int(m.text.size());
        else if (move.key == Qt::Key_Home)
            to = m.lineStart(m.caret);
        else if (move.key == Qt::Key_End)
            to = m.lineEnd(m.caret);
        else if (!extend && m.selLength() > 0) // a selection collapses to its side
            to = move.key == Qt::Key_Left ? m.selStart() : m.selStart() + m.selLength();
        else
            to = move.key == Qt::Key_Left ? m.before(m.caret) : m.after(m.caret);
        m.caret = to;
        if (!extend)
            m.anchor = to;
    }
    return QStringLiteral("%1 x%2").arg(QLatin1String(move.name)).arg(times);
}

QString Checker::selectAll()
{
    const bool byKey = m_random.chance(50);
    if (byKey)
        key(Qt::Key_A, Qt::ControlModifier);
    else
        m_form.SelectAllItem->trigger();
    m_model.anchor = 0;
    m_model.caret = int(m_model.text.size());
    return byKey ? QStringLiteral("Ctrl+A") : QStringLiteral("Select All");
}

// Cut, Copy and Paste, from the menu or by their keys; Cut and Copy are
// offered only while something is selected.
QString Checker::clipboardCommand()
{
    Model& m = m_model;
    const int which = m_random.below(3);
    const bool byKey = m_random.chance(30);
    static const Qt::Key kKeys[] = {Qt::Key_X, Qt::Key_C, Qt::Key_V};
    QAction* const items[] = {m_form.CutItem, m_form.CopyItem, m_form.PasteItem};
    if (byKey)
        key(kKeys[which], Qt::ControlModifier);
    else
        items[which]->trigger();
    if (which < 2 && m.selLength() > 0) {
        m.clipboard = m.selText();
        if (which == 0)
            m.replaceSelection(std::string());
    } else if (which == 2 && !m.clipboard.empty()) {
        m.replaceSelection(m.clipboard);
    }
    static const char* const kNames[] = {"Cut", "Copy", "Paste"};
    return QStringLiteral("%1%2").arg(QLatin1String(kNames[which]), byKey ? QStringLiteral(" (key)") : QString());
}

QString Checker::deleteCommand()
{
    m_form.DeleteItem->trigger();
    if (m_model.selLength() > 0)
        m_model.replaceSelection(std::string());
    return QStringLiteral("Delete");
}

// A document grown large is cut back, so that a run stays quick.
QString Checker::trim()
{
    const int start = m_random.below(int(m_model.text.size()) / 4);
    m_form.Edit->SetSelStart(start);
    m_form.Edit->SetSelLength(int(m_model.text.size()) / 2);
    m_model.anchor = m_model.snapped(start);
    m_model.caret = m_model.snapped(m_model.anchor + int(m_model.text.size()) / 2);
    m_form.DeleteItem->trigger();
    m_model.replaceSelection(std::string());
    return QStringLiteral("trim: select %1 + %2, Delete").arg(start).arg(m_model.text.size() / 2);
}

// ---- conversions and the language ---------------------------------------------

QString Checker::conversion()
{
    Model& m = m_model;
    const int which = m_random.below(3);
    std::string converted = m.text;
    if (which == 0) {
        m_form.ToDosItem->trigger();
        cyrillic::Recode(converted, true);
    } else if (which == 1) {
        m_form.ToWinItem->trigger();
        cyrillic::Recode(converted, false);
    } else {
        if (m_random.chance(50))
            key(Qt::Key_L, Qt::ControlModifier);
        else
            m_form.ToLatinItem->trigger();
        converted = cyrillic::Transliterate(m.text);
    }
    // A conversion that changes nothing leaves the document alone.
    if (converted != m.text) {
        const std::string before = m.text;
        const bool wasSaved = !m.modified;
        m.text = converted;
        m.changed();
        m.savedBeforeConversion = wasSaved;
        m.conversionUndoable = true;
        m.beforeConversion = before;
        // A recoding keeps every byte where it was, and the selection with
        // it, whichever way it was made; transliteration moves the caret
        // where the editor chooses.
        if (which == 2)
            m.selectionKnown = false;
    }
    static const char* const kNames[] = {"Windows To DOS", "DOS To Windows", "Convert To Latin"};
    return QLatin1String(kNames[which]);
}

// Undo takes the text back to before the conversion. The document counts as
// modified afterwards unless that is the text last loaded or saved.
QString Checker::undoConversion()
{
    Model& m = m_model;
    key(Qt::Key_Z, Qt::ControlModifier);
    m.text = m.beforeConversion;
    m.modified = !m.savedBeforeConversion;
    m.marked = m.modified;
    m.conversionUndoable = false;
    m.selectionKnown = false;
    return QStringLiteral("Ctrl+Z (the conversion)");
}

QString Checker::switchLanguage()
{
    const bool russian = m_random.chance(50);
    const bool byKey = m_random.chance(50);
    if (byKey)
        key(russian ? Qt::Key_R : Qt::Key_E, Qt::ControlModifier);
    else
        (russian ? m_form.RussianItem : m_form.EnglishItem)->trigger();
    m_model.language = russian ? 0 : 1;
    return QStringLiteral("%1%2").arg(russian ? QStringLiteral("Russian") : QStringLiteral("English"),
                                      byKey ? QStringLiteral(" (key)") : QString());
}

// Wrapping changes neither the text nor the modified state.
QString Checker::switchWrap()
{
    m_form.WrapItem->trigger();
    m_model.wrapped = !m_model.wrapped;
    return m_model.wrapped ? QStringLiteral("Word Wrap on") : QStringLiteral("Word Wrap off");
}

// ---- files ----------------------------------------------------------------------

void Checker::written(const QString& name, bool inForm)
{
    const std::string expected = inForm ? m_model.fileBytes().value_or("<lacking>") : m_model.text;
    m_disk[name] = expected;
    const std::string bytes = testsupport::readBytes(name);
    if (bytes != expected && m_fault.isEmpty())
        m_fault = QStringLiteral("%1 holds %2 after saving, the model %3")
                      .arg(name, shown(bytes), shown(expected));
}

// Runs a command that opens modal windows, answering them with the tokens;
// any window beyond them, or missing, is a fault. Returns the answers for
// the report.
QString Checker::runAnswering(const QStringList& tokens, const std::function<void()>& action, bool prompted)
{
    const QStringList seen = testsupport::answering(tokens, action);
    if (m_fault.isEmpty()) {
        if (seen.size() != tokens.size())
            m_fault = QStringLiteral("expected %1 dialogs or messages (answers %2), saw: %3")
                          .arg(tokens.size())
                          .arg(tokens.join(QStringLiteral(", ")), seen.join(QStringLiteral(" | ")));
        else if (prompted && seen.value(0) != promptFor(m_model.fileName))
            m_fault = QStringLiteral("expected the save prompt, saw: %1").arg(seen.value(0));
    }
    QString answers;
    for (const QString& token : tokens)
        answers += QStringLiteral(" [%1]").arg(QFileInfo(token).fileName());
    return answers;
}

// The save prompt before a document is discarded: No, or Yes, which saves
// the document first (through Save As when it has no name). Adds the
// answers to `tokens`; the file written is checked after the command.
QString Checker::answerPrompt(QStringList& tokens, QString& savedTo)
{
    if (!m_model.modified)
        return QString();
    if (m_random.chance(70) || !m_model.fileBytes()) {
        tokens << QStringLiteral("No");
        return QStringLiteral("No");
    }
    tokens << QStringLiteral("Yes");
    savedTo = m_model.fileName;
    if (savedTo.isEmpty()) {
        savedTo = newName("saved");
        tokens << QStringLiteral("pick ") + savedTo;
    }
    return QStringLiteral("Yes");
}

QString Checker::save()
{
    Model& m = m_model;
    if (m.fileName.isEmpty())
        return saveAs();
    const bool byKey = m_random.chance(50);
    // A text the encoding cannot hold is refused, and nothing written.
    const bool refused = !m.fileBytes();
    const QString seen = runAnswering(refused ? QStringList{QStringLiteral("OK")} : QStringList{}, [&] {
        if (byKey)
            key(Qt::Key_S, Qt::ControlModifier);
        else
            m_form.SaveItem->trigger();
    }, false);
    if (refused) {
        m.modified = m.marked = true;
        return QStringLiteral("Save, refused%1").arg(seen);
    }
    m.cleared();
    written(m.fileName);
    return QStringLiteral("Save%1%2").arg(byKey ? QStringLiteral(" (key)") : QString(), seen);
}

QString Checker::saveAs()
{
    Model& m = m_model;
    const QString name = newName("saved");
    const bool refused = !m.fileBytes();
    QStringList tokens{QStringLiteral("pick ") + name};
    if (refused)
        tokens << QStringLiteral("OK");
    const QString seen = runAnswering(tokens, [&] { m_form.SaveAsItem->trigger(); }, false);
    m.fileName = name;
    if (refused) {
        m.modified = m.marked = true;
        return QStringLiteral("Save As, refused%1").arg(seen);
    }
    m.cleared();
    written(name);
    return QStringLiteral("Save As%1").arg(seen);
}

// The editor's own save to another file: the document's name and state stay.
QString Checker::saveCopy()
{
    const QString name = newName("copy");
    m_form.Edit->Lines().SaveToFile(name);
    written(name, false);
    return QStringLiteral("SaveToFile %1").arg(QFileInfo(name).fileName());
}

// Open through its dialog, or a file dropped on the editor: a new file, or
// one already written (whose text may equal the editor's).
QString Checker::openOrDrop()
{
    Model& m = m_model;
    QString name;
    if (!m_disk.empty() && m_random.chance(30)) {
        auto it = m_disk.begin();
        std::advance(it, m_random.below(int(m_disk.size())));
        name = it->first;
    } else {
        name = newName("doc");
        m_disk[name] = generatedText(m_random, 1 + m_random.below(30), true);
        testsupport::writeBytes(name, m_disk[name]);
    }
    const bool drop = m_random.chance(30);
    QStringList tokens;
    QString savedTo;
    const bool prompted = m.modified;
    const QString reply = answerPrompt(tokens, savedTo);
    if (!drop)
        tokens << QStringLiteral("pick ") + name;
    const QString seen = runAnswering(tokens, [&] {
        if (drop)
            testsupport::dropFiles(m_form.Edit, {name});
        else
            m_form.OpenItem->trigger();
    }, prompted);
    if (!savedTo.isEmpty()) {
        m.fileName = savedTo;
        written(savedTo);
    }
    // Saved first, the document's own file holds its text by now.
    const std::string bytes = m_disk[name];
    m.loaded(bytes, name, m_form.Form.encoding);
    return QStringLiteral("%1 %2 %3%4").arg(drop ? QStringLiteral("drop") : QStringLiteral("open"),
                                           QFileInfo(name).fileName(), shown(bytes), seen);
}

QString Checker::newDocument()
{
    Model& m = m_model;
    QStringList tokens;
    QString savedTo;
    const bool prompted = m.modified;
    answerPrompt(tokens, savedTo);
    const QString seen = runAnswering(tokens, [&] { m_form.NewItem->trigger(); }, prompted);
    if (!savedTo.isEmpty()) {
        m.fileName = savedTo;
        written(savedTo);
    }
    m.text.clear();
    m.anchor = m.caret = 0;
    m.fileName.clear();
    m.form = {};
    m.conversionUndoable = false;
    m.cleared();
    return QStringLiteral("New%1").arg(seen);
}

// ---- comparing --------------------------------------------------------------------

QString firstDifference(const std::string& editor, const std::string& model)
{
    size_t at = 0;
    while (at < editor.size() && at < model.size() && editor[at] == model[at])
        ++at;
    const size_t from = at > 8 ? at - 8 : 0;
    return QStringLiteral("Text() differs from the model at byte %1 (editor %2 bytes, model %3): editor %4, model %5")
        .arg(at)
        .arg(editor.size())
        .arg(model.size())
        .arg(shown(editor.substr(std::min(from, editor.size())), 24), shown(model.substr(std::min(from, model.size())), 24));
}

QString Checker::compare()
{
    const Model& m = m_model;
    editor::Memo* edit = m_form.Edit;
    const std::string text = edit->Text();
    if (text != m.text)
        return firstDifference(text, m.text);
    if (edit->Modified() != m.modified)
        return QStringLiteral("Modified() is %1, the model says %2").arg(edit->Modified()).arg(m.modified);
    const QString marker = m_form.StatusBar->PanelText(TMainForm::ModifiedPanel);
    if (marker != (m.marked ? QStringLiteral("Modified") : QString()))
        return QStringLiteral("the status bar shows \"%1\", the model %2").arg(marker, m.marked ? "marked" : "clean");
    if (m_form.FileName != m.fileName)
        return QStringLiteral("FileName is \"%1\", the model \"%2\"").arg(m_form.FileName, m.fileName);
    const QString title = (m.fileName.isEmpty() ? QStringLiteral("[no name]") : QFileInfo(m.fileName).fileName())
        + QStringLiteral(" - Talvex");
    if (m_form.windowTitle() != title)
        return QStringLiteral("the title is \"%1\", the model \"%2\"").arg(m_form.windowTitle(), title);
    const QString language = m.language == 0 ? QStringLiteral("RUS") : QStringLiteral("ENG");
    if (m_form.StatusBar->PanelText(TMainForm::LanguagePanel) != language || m_form.Language != m.language)
        return QStringLiteral("the language is %1 (panel \"%2\"), the model %3")
            .arg(m_form.Language).arg(m_form.StatusBar->PanelText(TMainForm::LanguagePanel), language);
    if (m_form.Edit->WordWrap() != m.wrapped || m_form.WrapItem->isChecked() != m.wrapped)
        return QStringLiteral("word wrap is %1, the model %2").arg(m_form.Edit->WordWrap()).arg(m.wrapped);
    return compareSelection();
}

QString Checker::compareSelection()
{
    const Model& m = m_model;
    const int start = m_form.Edit->SelStart();
    const int length = m_form.Edit->SelLength();
    const int size = int(m.text.size());
    if (start < 0 || length < 0 || start + length > size || m.breakAt(start - 1) || m.breakAt(start + length - 1))
        return QStringLiteral("the selection %1 + %2 lies outside the text's %3 bytes or splits a line break")
            .arg(start).arg(length).arg(size);
    if (m.selectionKnown && (start != m.selStart() || length != m.selLength()))
        return QStringLiteral("the selection is %1 + %2, the model %3 + %4")
            .arg(start).arg(length).arg(m.selStart()).arg(m.selLength());
    const bool selected = length > 0;
    if (m_form.CutItem->isEnabled() != selected || m_form.DeleteItem->isEnabled() != selected)
        return QStringLiteral("Cut and Delete are %1 with %2 bytes selected")
            .arg(m_form.CutItem->isEnabled() ? "enabled" : "disabled").arg(length);
    return QString();
}

// Nothing was written but the files the model wrote, and each holds what it should.
QString Checker::compareFiles()
{
    const QStringList present = QDir(m_folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
    if (present.size() != int(m_disk.size()))
        return QStringLiteral("the folder holds %1 files, the model %2: %3")
            .arg(present.size()).arg(m_disk.size()).arg(present.join(QStringLiteral(", ")));
    for (const auto& [name, bytes] : m_disk) {
        const std::string onDisk = testsupport::readBytes(name);
        if (onDisk != bytes)
            return QStringLiteral("%1 holds %2, the model %3").arg(name, shown(onDisk), shown(bytes));
    }
    return QString();
}

QString Checker::report(const QString& mismatch) const
{
    QString text = QStringLiteral("step %1 of %2: %3\nthe steps so far (\"model_check %1 %4\" replays them):\n")
                       .arg(m_step)
                       .arg(m_steps)
                       .arg(mismatch)
                       .arg(m_startValue);
    for (int i = 0; i < m_log.size(); ++i)
        text += QStringLiteral("%1. %2\n").arg(i + 1, 4).arg(m_log.at(i));
    return text;
}

} // namespace

Outcome Run(std::uint64_t startValue, int steps, const QString& folder)
{
    Checker checker(startValue, folder);
    Outcome outcome = checker.run(steps);
    if (!outcome.passed)
        outcome.report = QStringLiteral("start value %1, ").arg(startValue) + outcome.report;
    return outcome;
}

} // namespace modelcheck
