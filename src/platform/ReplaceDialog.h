#pragma once
// The replace dialog: modeless like Find, with the text to look for, the
// text to put in its place, the options and the four buttons. It only asks;
// the window searches and replaces when findNext, replace or replaceAll is
// raised, and tells the dialog what Replace All did.

#include "SearchField.h"

#include <QDialog>
#include <QString>

class QCheckBox;
class QLabel;
class QPushButton;

namespace platform {

class ReplaceDialog : public QDialog {
    Q_OBJECT
public:
    explicit ReplaceDialog(QWidget* parent = nullptr);

    // Both texts hold only characters a Windows-1251 text can contain.
    QString FindText() const;
    void SetFindText(const QString& text);
    QString ReplaceText() const;
    void SetReplaceText(const QString& text);

    bool MatchCase() const;
    void SetMatchCase(bool on);
    bool WholeWord() const;
    void SetWholeWord(bool on);
    bool WrapAround() const;
    void SetWrapAround(bool on);

    using KeyMapper = SearchField::KeyMapper;
    void SetKeyMapper(KeyMapper mapper);
    void SetLanguage(const QString& mark);
    void SetCommandKeys(const QList<QKeySequence>& keys);

    // A line inside the dialog saying how a command went (how many Replace
    // All replaced); cleared by the next change or command.
    void ShowOutcome(const QString& text);
    QString Outcome() const;

    void Execute();

signals:
    void findNext();
    void replace();
    void replaceAll();
    void findTextChanged(const QString& text);
    void optionsChanged();

private:
    void updateButtons();
    void clearOutcome();

    SearchField* m_findField;
    SearchField* m_replaceField;
    QCheckBox* m_matchCase;
    QCheckBox* m_wholeWord;
    QCheckBox* m_wrapAround;
    QPushButton* m_findButton;
    QPushButton* m_replaceButton;
    QPushButton* m_replaceAllButton;
    QLabel* m_outcome;
    CommandKeys* m_commandKeys;
};

} // namespace platform
