#pragma once
// Access keys for a Latin keyboard. A Russian interface marks its menus,
// buttons and labels with Cyrillic letters ("&Файл"), which such a keyboard
// cannot press. Each of those letters also answers to the key that types it
// in Russian mode by the phonetic key table: Alt+F opens «Файл», P inside an
// open menu picks its «&Печать...». A Latin access letter ("&KOI8-R") keeps
// answering to its own key first.

#include <QChar>
#include <QObject>

class QKeyEvent;
class QWidget;

namespace platform {

// The capital Russian letter that the key with Qt key code `key` types in
// Russian mode, by the phonetic key table; a null character for a key that
// types no Russian letter.
QChar RussianLetterOfKey(int key);

// The key of a Latin (ASCII) keyboard that reaches the access letter
// `letter`: its own key for an ASCII character, the key the key table types
// it with for a Russian letter; 0 when no such key exists (ы is typed with ö).
int LatinKeyOf(QChar letter);

// The application-wide filter that lets the Latin keys reach Russian access
// letters. Install() is enough once for the whole run.
class AccessKeys : public QObject {
public:
    static void Install();

protected:
    bool eventFilter(QObject* receiver, QEvent* event) override;

private:
    explicit AccessKeys(QObject* parent);
    // Inside a menu or on the menu bar the letter is matched by the menu itself.
    bool retypeInMenu(QWidget* menu, QKeyEvent* key, QChar letter);
    // Elsewhere Alt with a letter is a shortcut: tries the Russian letter's.
    bool tryRussianShortcut(QObject* receiver, QKeyEvent* key, QChar letter);

    // The Russian twin of a key being tried as a shortcut, and whether it
    // reached a widget, which tells that no shortcut took it.
    const QKeyEvent* m_twin = nullptr;
    bool m_twinReached = false;
    // The key last tried: a key no widget takes is seen again by each parent.
    const QKeyEvent* m_tried = nullptr;
};

} // namespace platform
