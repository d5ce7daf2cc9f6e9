#pragma once
// Work that grows with the document (a conversion of the whole text, say),
// run on a worker thread while the window stays live: it keeps painting and
// scrolling, a progress bar and a Cancel button stand in a panel of the
// status bar, and Esc cancels. Meanwhile the text must not change under the
// work, so every other key, click and command is kept and carried out once
// the work has ended, as if it had taken no time; a modal dialog that opens
// meanwhile is left alone. Work that ends within a moment shows no progress
// at all. One piece of work at a time.

#include <QObject>
#include <QString>
#include <QTimer>

#include <atomic>
#include <exception>
#include <functional>
#include <memory>

class QLabel;
class QProgressBar;
class QThread;
class QToolButton;
class QWidget;

namespace platform {

class StatusBar;
class TypeAhead;

class LongWork : public QObject {
    Q_OBJECT
public:
    // What the work tells of its progress, and how it learns it is cancelled.
    class Progress {
    public:
        // Done so much of `total`; false once the work is cancelled, when
        // it should stop as soon as it can.
        bool Report(qint64 done, qint64 total);
        bool Cancelled() const { return m_cancelled.load(); }

    private:
        friend class LongWork;
        std::atomic<qint64> m_done{0};
        std::atomic<qint64> m_total{0};
        std::atomic<bool> m_cancelled{false};
    };
    using Work = std::function<void(Progress& progress)>;
    // Told on the window's thread how the work ended: true when it ran to
    // its end, false when it was cancelled or failed.
    using Done = std::function<void(bool finished)>;

    // The progress shows in this panel of the status bar.
    LongWork(StatusBar* statusBar, int panel, QObject* parent = nullptr);
    // Cancels work still running and waits for it.
    ~LongWork() override;

    // Runs `work` on a worker thread, `what` shown beside the progress, and
    // then `done` on this thread. A failure of the work (files::Error, out
    // of memory) is shown as any command's is, after done(false).
    void Start(const QString& what, Work work, Done done);
    bool Running() const { return m_thread != nullptr; }
    // Asks the work to stop; `done` follows once it has.
    void Cancel();
    // Waits until the work has ended and `done` has run (for closing the
    // window, and for tests); returns at once when nothing runs. Input kept
    // meanwhile is carried out afterwards, by the event loop.
    void Wait();

    // A command: run at once, or in its turn after the work and the input
    // kept while it ran.
    void RunInTurn(std::function<void()> command);
    // While a command waits for work in an event loop of its own, input is
    // kept until the command has returned, not only until the work ends.
    class Hold {
    public:
        explicit Hold(LongWork& work);
        ~Hold();
        Hold(const Hold&) = delete;
        Hold& operator=(const Hold&) = delete;

    private:
        LongWork& m_work;
    };
    // Forgets the input kept (the window is closing).
    void DropKeptInput();
    // Whether input is kept now, or kept input waits to be carried out.
    bool KeepingInput() const;

    // What the panel shows: the work's name, or that it is cancelling.
    QString Message() const;
    // The progress in per mille, as the bar shows it.
    int ProgressValue() const;
    QToolButton* CancelButton() const { return m_cancel; }
    bool ProgressShown() const;

    // Work shorter than this shows no progress (300 ms; 0 shows it at once,
    // as tests that look at the progress of short work ask).
    static void SetQuietPeriod(int milliseconds);

signals:
    // After `done` has run.
    void finished();

private:
    void finish(quint64 run);
    void showIndicator();
    void hideIndicator();
    void showProgress();
    bool allowed(QWidget* widget) const;

    StatusBar* m_statusBar;
    int m_panel;
    QWidget* m_indicator;
    QLabel* m_label;
    QProgressBar* m_bar;
    QToolButton* m_cancel;
    QTimer m_poll;
    QTimer m_quiet;
    bool m_indicatorShown = false;
    TypeAhead* m_typeAhead;
    QThread* m_thread = nullptr;
    quint64 m_run = 0;
    std::shared_ptr<Progress> m_progress;
    std::shared_ptr<std::exception_ptr> m_error;
    Done m_done;
};

} // namespace platform
