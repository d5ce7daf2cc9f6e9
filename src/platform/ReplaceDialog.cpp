/*
 * Lays out a modeless search and replace dialog and turns its buttons into signals; the searching
 * itself is left to whoever receives them. The receiver reads the texts and options through the
 * getters and answers with ShowOutcome. That answer stands until the next edit, option change or
 * command, which clears it. Much of the behaviour rests on the order of the connections in the
 * constructor, because Qt calls directly connected slots in the order they were connected.
 */
#include "ReplaceDialog.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace platform {

ReplaceDialog::ReplaceDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("ReplaceDialog"));
    setWindowTitle(tr("Replace"));
    setModal(false);

    auto* findLabel = new QLabel(tr("Fi&nd what:"), this);
    m_findField = new SearchField(QStringLiteral("FindWhat"), this);
    // The buddy is the line edit inside the field, so the label's access key puts the caret
    // straight into it.
    findLabel->setBuddy(m_findField->Edit());
    auto* replaceLabel = new QLabel(tr("Re&place with:"), this);
    m_replaceField = new SearchField(QStringLiteral("ReplaceWith"), this);
    replaceLabel->setBuddy(m_replaceField->Edit());

    m_wholeWord = new QCheckBox(tr("Match &whole word only"), this);
    m_wholeWord->setObjectName(QStringLiteral("WholeWord"));
    m_matchCase = new QCheckBox(tr("Match &case"), this);
    m_matchCase->setObjectName(QStringLiteral("MatchCase"));
    m_wrapAround = new QCheckBox(tr("Wrap ar&ound"), this);
    m_wrapAround->setObjectName(QStringLiteral("WrapAround"));
    // Set before toggled is connected below, so this default raises no optionsChanged.
    m_wrapAround->setChecked(true);

    m_outcome = new QLabel(this);
    m_outcome->setObjectName(QStringLiteral("Outcome"));

    m_findButton = new QPushButton(tr("&Find Next"), this);
    m_findButton->setObjectName(QStringLiteral("FindNext"));
    m_findButton->setDefault(true);
    m_replaceButton = new QPushButton(tr("&Replace"), this);
    m_replaceButton->setObjectName(QStringLiteral("Replace"));
    m_replaceAllButton = new QPushButton(tr("Replace &All"), this);
    m_replaceAllButton->setObjectName(QStringLiteral("ReplaceAll"));
    auto* cancelButton = new QPushButton(tr("Cancel"), this);
    cancelButton->setObjectName(QStringLiteral("Cancel"));

    auto* fields = new QGridLayout;
    fields->addWidget(findLabel, 0, 0);
    fields->addWidget(m_findField, 0, 1);
    fields->addWidget(replaceLabel, 1, 0);
    fields->addWidget(m_replaceField, 1, 1);
    auto* options = new QVBoxLayout;
    options->addWidget(m_wholeWord);
    options->addWidget(m_matchCase);
    options->addWidget(m_wrapAround);
    options->addWidget(m_outcome);
    options->addStretch();
    // The options take row 2 across both columns, below the labels and their fields.
    fields->addLayout(options, 2, 0, 1, 2);

    auto* buttons = new QVBoxLayout;
    for (QPushButton* button : {m_findButton, m_replaceButton, m_replaceAllButton, cancelButton})
        buttons->addWidget(button);
    buttons->addStretch();

    auto* layout = new QHBoxLayout(this);
    layout->addLayout(fields, 1);
    layout->addLayout(buttons);
    // The dialog follows its layout's size hint and cannot be resized by hand, so a long outcome
    // text can widen it.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    m_commandKeys = new CommandKeys(this);
    m_commandKeys->Watch(m_findField->Edit());
    m_commandKeys->Watch(m_replaceField->Edit());

    connect(m_findField, &SearchField::textChanged, this, &ReplaceDialog::updateButtons);
    connect(m_findField, &SearchField::textChanged, this, &ReplaceDialog::findTextChanged);
    // Clearing comes after findTextChanged, so an outcome set by a directly connected receiver of
    // that signal would be wiped at once. The same holds for optionsChanged below.
    connect(m_findField, &SearchField::textChanged, this, &ReplaceDialog::clearOutcome);
    connect(m_replaceField, &SearchField::textChanged, this, &ReplaceDialog::clearOutcome);
    for (QCheckBox* option : {m_matchCase, m_wholeWord, m_wrapAround}) {
        connect(option, &QCheckBox::toggled, this, &ReplaceDialog::optionsChanged);
        connect(option, &QCheckBox::toggled, this, &ReplaceDialog::clearOutcome);
    }
    // The outcome shown is always of the last command.
    for (QPushButton* button : {m_findButton, m_replaceButton, m_replaceAllButton})
        connect(button, &QPushButton::clicked, this, &ReplaceDialog::clearOutcome);
    // These come after the clearing above, so the old outcome is gone before the command runs and
    // the one it shows stays. Connected the other way round, each command would lose its own
    // outcome.
    connect(m_findButton, &QPushButton::clicked, this, &ReplaceDialog::findNext);
    connect(m_replaceButton, &QPushButton::clicked, this, &ReplaceDialog::replace);
    connect(m_replaceAllButton, &QPushButton::clicked, this, &ReplaceDialog::replaceAll);
    // Rejecting hides the dialog and resets nothing, so the texts and options are as they were
    // when Execute shows it again.
    connect(cancelButton, &QPushButton::clicked, this, &ReplaceDialog::reject);
    // No textChanged has been handled yet, so the buttons get their first state here.
    updateButtons();
}

QString ReplaceDialog::FindText() const { return m_findField->Text(); }
void ReplaceDialog::SetFindText(const QString& text) { m_findField->SetText(text); }
QString ReplaceDialog::ReplaceText() const { return m_replaceField->Text(); }
void ReplaceDialog::SetReplaceText(const QString& text) { m_replaceField->SetText(text); }

void ReplaceDialog::SetKeyMapper(KeyMapper mapper)
{
    // Both fields need the mapper: the first call passes it on intact and only the last one may
    // move it away.
    m_findField->SetKeyMapper(mapper);
    m_replaceField->SetKeyMapper(std::move(mapper));
}

void ReplaceDialog::SetLanguage(const QString& mark)
{
    m_findField->SetLanguage(mark);
    m_replaceField->SetLanguage(mark);
}

void ReplaceDialog::SetCommandKeys(const QList<QKeySequence>& keys) { m_commandKeys->SetKeys(keys); }

bool ReplaceDialog::MatchCase() const { return m_matchCase->isChecked(); }
// setChecked emits toggled when the state changes, so setting an option from code raises
// optionsChanged and clears the outcome just as a click does. Setting the value it already has
// does neither. The other two option setters work alike.
void ReplaceDialog::SetMatchCase(bool on) { m_matchCase->setChecked(on); }
bool ReplaceDialog::WholeWord() const { return m_wholeWord->isChecked(); }
void ReplaceDialog::SetWholeWord(bool on) { m_wholeWord->setChecked(on); }
bool ReplaceDialog::WrapAround() const { return m_wrapAround->isChecked(); }
void ReplaceDialog::SetWrapAround(bool on) { m_wrapAround->setChecked(on); }

void ReplaceDialog::ShowOutcome(const QString& text) { m_outcome->setText(text); }
QString ReplaceDialog::Outcome() const { return m_outcome->text(); }
void ReplaceDialog::clearOutcome() { m_outcome->clear(); }

void ReplaceDialog::Execute()
{
    show();
    raise();
    activateWindow();
    // The previous search text stays in the field but is selected, so typing replaces it and Enter
    // can search for it again.
    m_findField->Edit()->selectAll();
    m_findField->Edit()->setFocus();
}

// There is nothing to look for in an empty text.
void ReplaceDialog::updateButtons()
{
    // Only the search text counts; an empty replacement leaves the buttons enabled.
    const bool any = !m_findField->Text().isEmpty();
    for (QPushButton* button : {m_findButton, m_replaceButton, m_replaceAllButton})
        button->setEnabled(any);
}

} // namespace platform
