#include "FindDialog.h"

#include "Win1251.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <QValidator>

namespace platform {

namespace {

// The first line of a text, with every character the editor's text cannot
// hold turned into '?' the way a paste into the editor does.
QString searchLine(const QString& text)
{
    QString line = Win1251::representable(text);
    for (qsizetype i = 0; i < line.size(); ++i)
        if (line.at(i) == QLatin1Char('\n') || line.at(i) == QLatin1Char('\r'))
            return line.left(i);
    return line;
}

class SearchLineValidator : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString& input, int& position) const override
    {
        input = searchLine(input);
        position = qMin(position, int(input.size()));
        return Acceptable;
    }
};

} // namespace

FindDialog::FindDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FindDialog"));
    setWindowTitle(tr("Find"));
    setModal(false);

    auto* label = new QLabel(tr("Fi&nd what:"), this);
    m_findEdit = new QLineEdit(this);
    m_findEdit->setObjectName(QStringLiteral("FindWhat"));
    m_findEdit->setValidator(new SearchLineValidator(m_findEdit));
    m_findEdit->setMinimumWidth(220);
    label->setBuddy(m_findEdit);

    m_matchCase = new QCheckBox(tr("Match &case"), this);
    m_matchCase->setObjectName(QStringLiteral("MatchCase"));
    m_wholeWord = new QCheckBox(tr("Match &whole word only"), this);
    m_wholeWord->setObjectName(QStringLiteral("WholeWord"));

    m_findButton = new QPushButton(tr("&Find Next"), this);
    m_findButton->setObjectName(QStringLiteral("FindNext"));
    m_findButton->setDefault(true);
    auto* cancelButton = new QPushButton(tr("Cancel"), this);
    cancelButton->setObjectName(QStringLiteral("Cancel"));

    auto* fields = new QGridLayout;
    fields->addWidget(label, 0, 0);
    fields->addWidget(m_findEdit, 0, 1);
    auto* options = new QVBoxLayout;
    options->addWidget(m_wholeWord);
    options->addWidget(m_matchCase);
    options->addStretch();
    fields->addLayout(options, 1, 0, 1, 2);

    auto* buttons = new QVBoxLayout;
    buttons->addWidget(m_findButton);
    buttons->addWidget(cancelButton);
    buttons->addStretch();

    auto* layout = new QHBoxLayout(this);
    layout->addLayout(fields, 1);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(m_findEdit, &QLineEdit::textChanged, this, &FindDialog::updateFindButton);
    connect(m_findButton, &QPushButton::clicked, this, &FindDialog::findNext);
    connect(cancelButton, &QPushButton::clicked, this, &FindDialog::reject);
    updateFindButton();
}

QString FindDialog::FindText() const { return m_findEdit->text(); }

void FindDialog::SetFindText(const QString& text)
{
    m_findEdit->setText(searchLine(text));
}

bool FindDialog::MatchCase() const { return m_matchCase->isChecked(); }
void FindDialog::SetMatchCase(bool on) { m_matchCase->setChecked(on); }
bool FindDialog::WholeWord() const { return m_wholeWord->isChecked(); }
void FindDialog::SetWholeWord(bool on) { m_wholeWord->setChecked(on); }

void FindDialog::Execute()
{
    show();
    raise();
    activateWindow();
    m_findEdit->selectAll();
    m_findEdit->setFocus();
}

// There is nothing to look for in an empty text.
void FindDialog::updateFindButton()
{
    m_findButton->setEnabled(!m_findEdit->text().isEmpty());
}

} // namespace platform
