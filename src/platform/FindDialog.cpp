/*
 * Builds a modeless search window and turns what happens in its controls into the dialog's own
 * signals. The controls themselves hold the state: setters write to them and getters read them
 * back, with no copy kept beside them. The constructor sets the starting choices first and
 * connects signals last, so building the dialog announces nothing. Execute can then be called
 * repeatedly on the same object.
 */
#include "FindDialog.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace platform {

FindDialog::FindDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FindDialog"));
    setWindowTitle(tr("Find"));
    setModal(false);

    auto* label = new QLabel(tr("Fi&nd what:"), this);
    m_findField = new SearchField(QStringLiteral("FindWhat"), this);
    // Alt+N on the label moves the focus to the inner edit, since a label takes none itself.
    label->setBuddy(m_findField->Edit());

    m_wholeWord = new QCheckBox(tr("Match &whole word only"), this);
    m_wholeWord->setObjectName(QStringLiteral("WholeWord"));
    m_matchCase = new QCheckBox(tr("Match &case"), this);
    m_matchCase->setObjectName(QStringLiteral("MatchCase"));
    m_wrapAround = new QCheckBox(tr("Wrap ar&ound"), this);
    m_wrapAround->setObjectName(QStringLiteral("WrapAround"));
    m_wrapAround->setChecked(true);

    auto* direction = new QGroupBox(tr("Direction"), this);
    direction->setObjectName(QStringLiteral("Direction"));
    // Sharing the group box as parent makes the two radio buttons exclusive: checking one clears
    // the other, so SearchUp needs to look only at m_up.
    m_up = new QRadioButton(tr("&Up"), direction);
    m_up->setObjectName(QStringLiteral("Up"));
    m_down = new QRadioButton(tr("&Down"), direction);
    m_down->setObjectName(QStringLiteral("Down"));
    m_down->setChecked(true);
    auto* directions = new QHBoxLayout(direction);
    directions->addWidget(m_up);
    directions->addWidget(m_down);

    m_findButton = new QPushButton(tr("&Find Next"), this);
    m_findButton->setObjectName(QStringLiteral("FindNext"));
    // Enter in the text field presses this button.
    m_findButton->setDefault(true);
    auto* cancelButton = new QPushButton(tr("Cancel"), this);
    cancelButton->setObjectName(QStringLiteral("Cancel"));

    auto* fields = new QGridLayout;
    fields->addWidget(label, 0, 0);
    fields->addWidget(m_findField, 0, 1);
    auto* options = new QVBoxLayout;
    options->addWidget(m_wholeWord);
    options->addWidget(m_matchCase);
    options->addWidget(m_wrapAround);
    options->addStretch();
    auto* lower = new QHBoxLayout;
    lower->addLayout(options);
    lower->addWidget(direction, 0, Qt::AlignTop);
    fields->addLayout(lower, 1, 0, 1, 2);

    auto* buttons = new QVBoxLayout;
    buttons->addWidget(m_findButton);
    buttons->addWidget(cancelButton);
    buttons->addStretch();

    auto* layout = new QHBoxLayout(this);
    layout->addLayout(fields, 1);
    layout->addLayout(buttons);
    // Holds the window at the size its contents ask for; the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    m_commandKeys = new CommandKeys(this);
    m_commandKeys->Watch(m_findField->Edit());

    // Slots run in the order they were connected, so the button is already up to date when
    // receivers of findTextChanged are called.
    connect(m_findField, &SearchField::textChanged, this, &FindDialog::updateFindButton);
    connect(m_findField, &SearchField::textChanged, this, &FindDialog::findTextChanged);
    for (QCheckBox* option : {m_matchCase, m_wholeWord, m_wrapAround})
        connect(option, &QCheckBox::toggled, this, &FindDialog::optionsChanged);
    connect(m_findButton, &QPushButton::clicked, this, &FindDialog::findNext);
    // reject hides the dialog without deleting it, so text and options remain for the next
    // Execute.
    connect(cancelButton, &QPushButton::clicked, this, &FindDialog::reject);
    // No textChanged has come yet, so the button's first state is set by hand.
    updateFindButton();
}

QString FindDialog::FindText() const { return m_findField->Text(); }
void FindDialog::SetFindText(const QString& text) { m_findField->SetText(text); }
void FindDialog::SetKeyMapper(KeyMapper mapper) { m_findField->SetKeyMapper(std::move(mapper)); }
void FindDialog::SetLanguage(const QString& mark) { m_findField->SetLanguage(mark); }
void FindDialog::SetCommandKeys(const QList<QKeySequence>& keys) { m_commandKeys->SetKeys(keys); }

bool FindDialog::MatchCase() const { return m_matchCase->isChecked(); }
// A call that changes the box raises optionsChanged just as a click does; setting the value it
// already has raises nothing.
void FindDialog::SetMatchCase(bool on) { m_matchCase->setChecked(on); }
bool FindDialog::WholeWord() const { return m_wholeWord->isChecked(); }
void FindDialog::SetWholeWord(bool on) { m_wholeWord->setChecked(on); }
bool FindDialog::WrapAround() const { return m_wrapAround->isChecked(); }
void FindDialog::SetWrapAround(bool on) { m_wrapAround->setChecked(on); }
bool FindDialog::SearchUp() const { return m_up->isChecked(); }
// Checks the opposite button rather than unchecking one, because an exclusive radio button ignores
// setChecked(false) while it is the checked one. SetSearchUp(false) therefore checks m_down, which
// clears m_up.
void FindDialog::SetSearchUp(bool up) { (up ? m_up : m_down)->setChecked(true); }

void FindDialog::Execute()
{
    // show() does nothing for a dialog that is already visible; the next two calls are what bring
    // that one to the front.
    show();
    raise();
    activateWindow();
    m_findField->Edit()->selectAll();
    m_findField->Edit()->setFocus();
}

// There is nothing to look for in an empty text.
void FindDialog::updateFindButton()
{
    // While the default button is disabled, Enter starts no search either.
    m_findButton->setEnabled(!m_findField->Text().isEmpty());
}

} // namespace platform
