// The main window and recovery: the events it tells the recovery part, and
// what that part asks of the window.

#include "MainUnit.h"

#include "editor/Memo.h"
#include "platform/Application.h"
#include "platform/StatusBar.h"

#include <QTimer>

using platform::Application;

void TMainForm::connectRecovery()
{
    Recovery = std::make_unique<recovery::Recovery>(*Edit, *this, this);
    // Said without taking the keyboard: the notice stays in the message
    // panel until the document is saved.
    connect(Recovery.get(), &recovery::Recovery::noticeChanged, this, [this](const QString& notice) {
        StatusBar->SetPanelText(MessagePanel, StandingMessage());
        StatusBar->SetPanelToolTip(MessagePanel, notice); // whole, however narrow the panel
    });
}

// Once the window is on screen, so that the questions appear over it.
void TMainForm::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    if (!m_fileToOpen.isEmpty())
        QTimer::singleShot(0, this, &TMainForm::OpenGivenFile);
    else if (m_startUpOffer != NoOffer)
        QTimer::singleShot(0, this, &TMainForm::offerLeftJournals);
}

// The long file of the command line; cancelled or failed, the document
// stays unnamed and empty.
void TMainForm::OpenGivenFile()
{
    if (m_fileToOpen.isEmpty() || m_startUpQuestionsRunning)
        return;
    m_startUpQuestionsRunning = true;
    const QString name = m_fileToOpen;
    bool read = false;
    Application::Guard([&] { read = LoadDocumentFile(name); });
    m_fileToOpen.clear();
    m_startUpQuestionsRunning = false;
    if (!read)
        return;
    StartDocument(name);
    m_startUpOffer = OfferForFile;
    offerLeftJournals();
}

void TMainForm::offerLeftJournals()
{
    const StartUpOffer offer = m_startUpOffer;
    if (offer == NoOffer || m_startUpQuestionsRunning)
        return;
    m_startUpQuestionsRunning = true;
    if (offer == OfferForFile)
        Recovery->OfferLeftJournals(FileName);
    else
        Recovery->OfferEveryLeftJournal();
    m_startUpOffer = NoOffer;
    m_startUpQuestionsRunning = false;
}

bool TMainForm::OpenForRecovery(const QString& name)
{
    bool read = false;
    return Application::Guard([&] {
        read = LoadDocumentFile(name);
        if (read)
            StartDocument(name);
    }) && read;
}

void TMainForm::ShowRecovered(std::string text, cyrillic::DocumentForm form)
{
    Form = form;
    ShowForm();
    Recovery->FormChanged(form);
    Edit->SetText(text);
    MarkModified();
}

void TMainForm::ShowAsNewDocument(std::string text, cyrillic::DocumentForm form)
{
    Edit->Clear();
    Recovery->Started();
    Form = form;
    StartDocument(QString());
    Edit->SetText(text);
    MarkModified();
}

void TMainForm::Reload()
{
    Application::Guard([&] { ReadDocument(FileName); });
}
