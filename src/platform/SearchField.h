#pragma once
// The one-line text fields of the search dialogs. A search field holds only
// characters a Windows-1251 text can contain, types through the window's
// key mapper (so that it follows the input language as the editor does) and
// shows beside it the language it types in. Every line edit of a dialog can
// be told the window's command keys, which it then never takes for its own
// bindings (such as Ctrl+E for the end of the line on some desktops).

#include <QKeySequence>
#include <QList>
#include <QObject>
#include <QString>
#include <QWidget>

#include <functional>

class QInputMethodEvent;
class QKeyEvent;
class QLabel;
class QLineEdit;

namespace platform {

// Leaves the given keys to the window's shortcuts while a widget has focus.
class CommandKeys : public QObject {
public:
    using QObject::QObject;
    void SetKeys(const QList<QKeySequence>& keys) { m_keys = keys; }
    // Watches `widget` from now on.
    void Watch(QWidget* widget);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QList<QKeySequence> m_keys;
};

class SearchField : public QWidget {
    Q_OBJECT
public:
    explicit SearchField(const QString& objectName, QWidget* parent = nullptr);

    QLineEdit* Edit() const { return m_edit; }
    QString Text() const;
    // The first line of text, with every character Windows-1251 lacks as '?'.
    void SetText(const QString& text);

    // What typing into the field goes through, one 8-bit code at a time as
    // the editor's keys do (Windows-1252 code where there is one, else
    // Windows-1251); the code it returns is the Windows-1251 character that
    // goes in. None: characters go in as typed.
    using KeyMapper = std::function<unsigned char(unsigned char, QChar)>;
    void SetKeyMapper(KeyMapper mapper) { m_keyMapper = std::move(mapper); }
    // The mark of the language typing gives, such as "RUS" or "ENG".
    void SetLanguage(const QString& mark);
    QString Language() const;

signals:
    void textChanged(const QString& text);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QString mapped(const QString& typed) const;
    bool retype(QKeyEvent* event);
    bool recommit(QInputMethodEvent* event);

    QLineEdit* m_edit;
    QLabel* m_language;
    KeyMapper m_keyMapper;
    bool m_retyping = false;
};

} // namespace platform
