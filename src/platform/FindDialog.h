#pragma once
// The find dialog: a small modeless window with the text to look for, two
// options and Find Next. It only asks; the window does the searching when
// findNext is raised.

#include <QDialog>
#include <QString>

#include <functional>

class QCheckBox;
class QInputMethodEvent;
class QKeyEvent;
class QLineEdit;
class QPushButton;

namespace platform {

class FindDialog : public QDialog {
    Q_OBJECT
public:
    explicit FindDialog(QWidget* parent = nullptr);

    // The text to look for. It holds only characters a Windows-1251 text can
    // contain: any other arrives as '?', as it would in the editor.
    QString FindText() const;
    void SetFindText(const QString& text);

    bool MatchCase() const;
    void SetMatchCase(bool on);
    bool WholeWord() const;
    void SetWholeWord(bool on);

    // What typing into the text goes through, one 8-bit code at a time as
    // the editor's keys do (Windows-1252 code where there is one, else
    // Windows-1251); the code it returns is the Windows-1251 character that
    // goes in. None: characters go in as typed.
    using KeyMapper = std::function<unsigned char(unsigned char)>;
    void SetKeyMapper(KeyMapper mapper);

    // Shows the dialog beside its window, or brings it forward, with the
    // text ready to be typed over.
    void Execute();

signals:
    void findNext();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void updateFindButton();
    QString mapped(const QString& typed) const;
    bool retype(QKeyEvent* event);
    bool recommit(QInputMethodEvent* event);

    QLineEdit* m_findEdit;
    QCheckBox* m_matchCase;
    QCheckBox* m_wholeWord;
    QPushButton* m_findButton;
    KeyMapper m_keyMapper;
    bool m_retyping = false;
};

} // namespace platform
