#pragma once
// The Go To Line dialog: a line number and OK. It only asks; the window
// moves the caret when lineChosen is raised and closes the dialog once the
// line is there.

#include <QDialog>

class QLineEdit;
class QPushButton;

namespace platform {

class CommandKeys;

class GoToLineDialog : public QDialog {
    Q_OBJECT
public:
    explicit GoToLineDialog(QWidget* parent = nullptr);

    // The number in the field, from 1; 0 when it holds none.
    int LineNumber() const;
    void SetCommandKeys(const QList<QKeySequence>& keys);

    // Shows the dialog with `current` in the field, selected so that typing
    // replaces it.
    void Execute(int current);

signals:
    void lineChosen(int number);

private:
    void updateOkButton();

    QLineEdit* m_number;
    QPushButton* m_okButton;
    CommandKeys* m_commandKeys;
};

} // namespace platform
