/*
 * Runs one piece of work at a time on a worker thread and reports its end on the window's thread.
 * Start holds the user's input, starts the quiet timer and then the thread; when that timer fires
 * first, the indicator appears and a second timer polls the progress. The worker shares only the
 * atomics in Progress and an error slot with the window. Both the thread's end and Wait lead to
 * finish, which takes the indicator down, releases the input, calls the callback and emits the
 * signal, in that order.
 */
#include "LongWork.h"

#include "Application.h"
#include "StatusBar.h"
#include "TypeAhead.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QScrollBar>
#include <QThread>
#include <QToolButton>

#include <algorithm>

namespace platform {

namespace {

// How often the bar follows the work.
constexpr int kPollMilliseconds = 100;
// The bar counts in int, so qint64 totals of any size are scaled to this fixed range.
constexpr int kPerMille = 1000;

// Shared by all LongWork objects and read in Start, so a change counts from the next run on.
int quietMilliseconds = 300;

} // namespace

bool LongWork::Progress::Report(qint64 done, qint64 total)
{
    // The worker writes these while showProgress reads them on the window's thread. They are two
    // separate stores, so a poll may pair a new total with an old count; the clamp there keeps the
    // bar in range.
    m_total.store(total);
    m_done.store(done);
    return !Cancelled();
}

LongWork::LongWork(StatusBar* statusBar, int panel, QObject* parent)
    : QObject(parent), m_statusBar(statusBar), m_panel(panel), m_indicator(new QWidget(statusBar)),
      m_label(new QLabel(m_indicator)), m_bar(new QProgressBar(m_indicator)), m_cancel(new QToolButton(m_indicator)),
      m_typeAhead(new TypeAhead([this](QWidget* widget) { return allowed(widget); }, [this] { Cancel(); }, this))
{
    m_indicator->setObjectName(QStringLiteral("LongWorkIndicator"));
    m_indicator->setAutoFillBackground(true);
    m_indicator->hide();
    auto* layout = new QHBoxLayout(m_indicator);
    layout->setContentsMargins(2, 0, 0, 0);
    layout->setSpacing(6);
    m_label->setTextFormat(Qt::PlainText);
    layout->addWidget(m_label, 1);
    m_bar->setRange(0, kPerMille);
    m_bar->setTextVisible(false);
    m_bar->setFixedWidth(120);
    layout->addWidget(m_bar);
    m_cancel->setText(tr("Cancel"));
    m_cancel->setToolTip(tr("Cancel (Esc)"));
    m_cancel->setAutoRaise(true);
    m_cancel->setFocusPolicy(Qt::NoFocus);
    layout->addWidget(m_cancel);
    connect(m_cancel, &QToolButton::clicked, this, &LongWork::Cancel);
    m_poll.setInterval(kPollMilliseconds);
    connect(&m_poll, &QTimer::timeout, this, &LongWork::showProgress);
    m_quiet.setSingleShot(true);
    connect(&m_quiet, &QTimer::timeout, this, &LongWork::showIndicator);
}

LongWork::~LongWork()
{
    // Cancel only asks, and Wait still calls the callback, so whatever the callback uses must
    // outlive this object.
    Cancel();
    Wait();
}

void LongWork::Start(const QString& what, Work work, Done done)
{
    Q_ASSERT(!Running());
    m_done = std::move(done);
    // Each run gets its own progress and error slot, so no cancelled flag carries over. The
    // thread's function shares their ownership and can use them as long as it runs.
    m_progress = std::make_shared<Progress>();
    m_error = std::make_shared<std::exception_ptr>();
    m_thread = QThread::create([work = std::move(work), progress = m_progress, error = m_error] {
        // An exception leaving the thread would end the program, so it is stored here and rethrown
        // by finish on the window's thread.
        try {
            work(*progress);
        } catch (...) {
            *error = std::current_exception();
        }
    });
    m_thread->setObjectName(QStringLiteral("long work")); // the thread's name, for profilers
    // The thread's signal arrives through the event loop, possibly after Wait has finished that
    // run and the callback has started another. The number tells them apart: a late signal of run
    // 1 finds m_run at 2 and is ignored.
    const quint64 run = ++m_run;
    connect(m_thread, &QThread::finished, this, [this, run] { finish(run); });

    m_label->setText(what);
    m_bar->setValue(0);
    m_cancel->setEnabled(true);
    m_typeAhead->Hold();
    if (quietMilliseconds > 0)
        m_quiet.start(quietMilliseconds);
    else
        showIndicator();
    m_thread->start();
}

void LongWork::SetQuietPeriod(int milliseconds)
{
    quietMilliseconds = milliseconds;
}

void LongWork::showIndicator()
{
    m_indicatorShown = true;
    m_statusBar->SetPanelWidget(m_panel, m_indicator);
    QApplication::setOverrideCursor(Qt::BusyCursor);
    showProgress();
    m_poll.start();
}

void LongWork::hideIndicator()
{
    m_quiet.stop();
    // Override cursors form a stack, so restoring one that was never set here would take away
    // somebody else's.
    if (!m_indicatorShown)
        return;
    m_indicatorShown = false;
    m_poll.stop();
    QApplication::restoreOverrideCursor();
    m_statusBar->SetPanelWidget(m_panel, nullptr);
}

void LongWork::Cancel()
{
    // Running is asked first because m_progress is null until the first Start.
    if (!Running() || m_progress->Cancelled())
        return;
    m_progress->m_cancelled.store(true);
    m_label->setText(tr("Cancelling..."));
    m_cancel->setEnabled(false);
}

// Work that its `done` starts anew (one step after another) is waited for
// too.
void LongWork::Wait()
{
    while (Running())
        finish(m_run);
}

// Once per run, whether the thread's end or a Wait comes first.
void LongWork::finish(quint64 run)
{
    if (!Running() || run != m_run)
        return;
    // Once the thread has ended nothing writes the error slot any more, so it is read below
    // without a lock.
    m_thread->wait();
    m_thread->deleteLater();
    m_thread = nullptr;
    hideIndicator();

    // The callback may call Start, which replaces m_done, m_progress and m_error, so all that is
    // needed of this run is taken out before the call. m_thread is already null for the same
    // reason: Start asserts that nothing runs.
    const Done done = std::move(m_done);
    m_done = nullptr;
    const std::exception_ptr error = *m_error;
    const bool ranToEnd = !m_progress->Cancelled() && !error;
    // What was kept comes once the event loop turns: after `done`, and into
    // a dialog it opens, as if the work had taken no time; work that `done`
    // starts anew holds it on.
    m_typeAhead->Release();
    Application::Guard([&] {
        done(ranToEnd);
        if (error)
            std::rethrow_exception(error);
    });
    emit this->finished();
}

void LongWork::RunInTurn(std::function<void()> command)
{
    m_typeAhead->Run(std::move(command));
}

LongWork::Hold::Hold(LongWork& work) : m_work(work)
{
    m_work.m_typeAhead->Hold();
}

LongWork::Hold::~Hold()
{
    m_work.m_typeAhead->Release();
}

void LongWork::DropKeptInput()
{
    m_typeAhead->Drop();
}

bool LongWork::KeepingInput() const
{
    return m_typeAhead->Held() || m_typeAhead->Waiting();
}

void LongWork::showProgress()
{
    const qint64 total = m_progress->m_total.load();
    const qint64 done = m_progress->m_done.load();
    // For example, 512 of 2048 gives 512 * 1000 / 2048 = 250. While the total is 0, as before the
    // first Report, the bar stays where it is.
    if (total > 0)
        m_bar->setValue(int(std::clamp<qint64>(done * kPerMille / total, 0, kPerMille)));
}

QString LongWork::Message() const
{
    return m_label->text();
}

int LongWork::ProgressValue() const
{
    return m_bar->value();
}

bool LongWork::ProgressShown() const
{
    return m_indicator->isVisible();
}

// The Cancel button, a modal dialog that opened meanwhile, and the scroll
// bars, which only look.
bool LongWork::allowed(QWidget* widget) const
{
    if (widget == m_cancel || qobject_cast<QScrollBar*>(widget))
        return true;
    const QWidget* modal = QApplication::activeModalWidget();
    // isAncestorOf is false for the dialog itself, hence the separate comparison.
    return modal && (modal == widget || modal->isAncestorOf(widget));
}

} // namespace platform
