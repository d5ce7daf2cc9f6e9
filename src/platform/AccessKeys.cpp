#include "AccessKeys.h"

#include "editor/Win1251.h"
#include "text/cyrillic.h"

#include <QApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>

#include <array>
#include <utility>

namespace platform {
namespace {

// Key codes 0..255 are the keys of Latin-1 characters (capital for letters),
// the same codes the key table is indexed by; the table is read once.
using LetterTable = std::array<char16_t, 256>;

LetterTable russianLetters()
{
    LetterTable letters{};
    for (int key = 0x21; key < 0x100; ++key) {
        const unsigned char byte = cyrillic::MapKey(static_cast<unsigned char>(key));
        const bool russian = byte >= 0xC0 || byte == 0xA8 || byte == 0xB8; // А..я, Ё, ё
        if (russian)
            letters[key] = editor::Win1251::toChar(byte).toUpper().unicode();
    }
    return letters;
}

const LetterTable& letterTable()
{
    static const LetterTable table = russianLetters();
    return table;
}

// The access letter a text marks with "&", as the key code Qt gives it.
int accessKeyOf(const QString& text)
{
    const QKeySequence mnemonic = QKeySequence::mnemonic(text);
    return mnemonic.isEmpty() ? 0 : int(mnemonic[0].key());
}

// Whether an item of the menu (or a title of the menu bar) has the access
// letter, as the menu matches a key's text against its items.
bool hasAccessLetter(const QWidget* menu, QChar letter)
{
    const int key = letter.toUpper().unicode();
    for (const QAction* action : menu->actions())
        if (action->isVisible() && !action->isSeparator() && accessKeyOf(action->text()) == key)
            return true;
    return false;
}

bool isMenu(const QObject* object)
{
    return qobject_cast<const QMenu*>(object) || qobject_cast<const QMenuBar*>(object);
}

} // namespace

QChar RussianLetterOfKey(int key)
{
    if (key < 0 || key >= 0x100)
        return {};
    return QChar(letterTable()[key]);
}

int LatinKeyOf(QChar letter)
{
    const QChar capital = letter.toUpper();
    if (capital.unicode() > 0x20 && capital.unicode() < 0x7F)
        return capital.unicode();
    for (int key = 0x21; key < 0x7F; ++key)
        if (RussianLetterOfKey(key) == capital)
            return key;
    return 0;
}

AccessKeys::AccessKeys(QObject* parent) : QObject(parent) {}

void AccessKeys::Install()
{
    static AccessKeys* installed = nullptr;
    if (installed || !qApp)
        return;
    installed = new AccessKeys(qApp);
    qApp->installEventFilter(installed);
}

bool AccessKeys::eventFilter(QObject* receiver, QEvent* event)
{
    // Every key starts as a shortcut override: a new key, not one seen again.
    if (event->type() == QEvent::ShortcutOverride) {
        m_tried = nullptr;
        return false;
    }
    if (event->type() != QEvent::KeyPress)
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    if (key == m_twin) {
        m_twinReached = true;
        return true;
    }
    if (key == m_tried)
        return false;
    const QChar letter = RussianLetterOfKey(key->key());
    if (letter.isNull() || !receiver->isWidgetType())
        return false;
    const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
    if (isMenu(receiver)) {
        if (mods & ~(Qt::AltModifier | Qt::ShiftModifier))
            return false;
        return retypeInMenu(static_cast<QWidget*>(receiver), key, letter);
    }
    if ((mods & Qt::AltModifier) && !(mods & (Qt::ControlModifier | Qt::MetaModifier)))
        return tryRussianShortcut(receiver, key, letter);
    return false;
}

bool AccessKeys::retypeInMenu(QWidget* menu, QKeyEvent* key, QChar letter)
{
    const QString text = key->text();
    if (text.size() != 1 || hasAccessLetter(menu, text.front()) || !hasAccessLetter(menu, letter))
        return false;
    QKeyEvent russian(QEvent::KeyPress, letter.unicode(), key->modifiers(), QString(letter.toLower()),
                      key->isAutoRepeat(), quint16(key->count()));
    QCoreApplication::sendEvent(menu, &russian);
    key->setAccepted(russian.isAccepted());
    return true;
}

bool AccessKeys::tryRussianShortcut(QObject* receiver, QKeyEvent* key, QChar letter)
{
    // Sent to a widget, a key press is first tried as a shortcut; one that
    // no shortcut takes comes back here and goes no further.
    QKeyEvent russian(QEvent::KeyPress, letter.unicode(), key->modifiers(), QString(letter.toLower()),
                      key->isAutoRepeat(), quint16(key->count()));
    const QKeyEvent* outerTwin = std::exchange(m_twin, &russian);
    const bool outerReached = std::exchange(m_twinReached, false);
    QCoreApplication::sendEvent(receiver, &russian);
    const bool taken = !m_twinReached;
    m_twin = outerTwin;
    m_twinReached = outerReached;
    m_tried = key;
    if (!taken)
        return false;
    key->accept();
    return true;
}

} // namespace platform
