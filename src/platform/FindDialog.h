#pragma once
// The find dialog: a small modeless window with the text to look for, its
// options, the direction and Find Next. It only asks; the window does the
// searching when findNext is raised.

#include "SearchField.h"

#include <QDialog>
#include <QString>

class QCheckBox;
class QPushButton;
class QRadioButton;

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
    bool WrapAround() const;
    void SetWrapAround(bool on);
    bool SearchUp() const;
    void SetSearchUp(bool up);

    using KeyMapper = SearchField::KeyMapper;
    void SetKeyMapper(KeyMapper mapper);
    // The mark of the input language the text field types in.
    void SetLanguage(const QString& mark);
    // Keys that belong to the window's commands, never to the text field.
    void SetCommandKeys(const QList<QKeySequence>& keys);

    // Shows the dialog beside its window, or brings it forward, with the
    // text ready to be typed over.
    void Execute();

signals:
    void findNext();
    // The user changed the text or an option (the window shares them with
    // the replace dialog).
    void findTextChanged(const QString& text);
    void optionsChanged();

private:
    void updateFindButton();

    SearchField* m_findField;
    QCheckBox* m_matchCase;
    QCheckBox* m_wholeWord;
    QCheckBox* m_wrapAround;
    QRadioButton* m_up;
    QRadioButton* m_down;
    QPushButton* m_findButton;
    CommandKeys* m_commandKeys;
};

} // namespace platform
