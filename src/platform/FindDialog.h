#pragma once
// The find dialog: a small modeless window with the text to look for, two
// options and Find Next. It only asks; the window does the searching when
// findNext is raised.

#include <QDialog>
#include <QString>

class QCheckBox;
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

    // Shows the dialog beside its window, or brings it forward, with the
    // text ready to be typed over.
    void Execute();

signals:
    void findNext();

private:
    void updateFindButton();

    QLineEdit* m_findEdit;
    QCheckBox* m_matchCase;
    QCheckBox* m_wholeWord;
    QPushButton* m_findButton;
};

} // namespace platform
