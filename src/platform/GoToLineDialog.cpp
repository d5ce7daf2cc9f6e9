/*
 * Builds a modeless dialog that asks for a line number and hands it out by a signal, staying open
 * after OK. Every change of the field rechecks whether OK may be pressed, so a click emits a
 * number the validator has accepted. Execute fills the field first and then brings the dialog to
 * the front.
 */
#include "GoToLineDialog.h"

#include "SearchField.h"

#include <QGridLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <climits>

namespace platform {

GoToLineDialog::GoToLineDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("GoToLineDialog"));
    setWindowTitle(tr("Go To Line"));
    setModal(false);

    auto* label = new QLabel(tr("&Line number:"), this);
    m_number = new QLineEdit(this);
    m_number->setObjectName(QStringLiteral("LineNumber"));
    // An empty field or a 0 passes as unfinished input while typing, so the validator alone does
    // not keep them from OK; updateOkButton does.
    m_number->setValidator(new QIntValidator(1, INT_MAX, m_number));
    label->setBuddy(m_number);

    m_okButton = new QPushButton(tr("OK"), this);
    m_okButton->setObjectName(QStringLiteral("OK"));
    m_okButton->setDefault(true);
    auto* cancelButton = new QPushButton(tr("Cancel"), this);
    cancelButton->setObjectName(QStringLiteral("Cancel"));

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_okButton);
    buttons->addWidget(cancelButton);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addWidget(m_number);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    m_commandKeys = new CommandKeys(this);
    m_commandKeys->Watch(m_number);

    connect(m_number, &QLineEdit::textChanged, this, &GoToLineDialog::updateOkButton);
    connect(m_okButton, &QPushButton::clicked, this, [this] { emit lineChosen(LineNumber()); });
    connect(cancelButton, &QPushButton::clicked, this, &GoToLineDialog::reject);
    // The field is still empty and has raised no textChanged, so OK is disabled by this call.
    updateOkButton();
}

int GoToLineDialog::LineNumber() const
{
    bool ok = false;
    const int number = m_number->text().toInt(&ok);
    return ok ? number : 0;
}

void GoToLineDialog::SetCommandKeys(const QList<QKeySequence>& keys) { m_commandKeys->SetKeys(keys); }

void GoToLineDialog::Execute(int current)
{
    m_number->setText(QString::number(current));
    show();
    raise();
    activateWindow();
    // Selecting has to follow setText, which drops the selection.
    m_number->selectAll();
    m_number->setFocus();
}

void GoToLineDialog::updateOkButton()
{
    m_okButton->setEnabled(m_number->hasAcceptableInput());
}

} // namespace platform
