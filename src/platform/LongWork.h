#pragma once
// Work that grows with the document (a conversion of the whole text, say),
// run on a worker thread while the window stays live: it keeps painting and
// scrolling, a progress bar and a Cancel button stand in a panel of the
// status bar, and Esc cancels. Meanwhile the text must not change under the
// work, so every other key, click or drop in the program is refused with a
// message beside the progress; a modal dialog that opens meanwhile is left
// alone. One piece of work at a time.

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
    // window, and for tests); returns at once when nothing runs.
    void Wait();

    // What the panel shows: the work's name, or why input was refused.
    QString Message() const;
    // The progress in per mille, as the bar shows it.
    int ProgressValue() const;
    QToolButton* CancelButton() const { return m_cancel; }
    bool ProgressShown() const;

signals:
    // After `done` has run.
    void finished();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void finish(quint64 run);
    void showProgress();
    void refuse();
    bool allowed(QWidget* widget) const;

    StatusBar* m_statusBar;
    int m_panel;
    QWidget* m_indicator;
    QLabel* m_label;
    QProgressBar* m_bar;
    QToolButton* m_cancel;
    QTimer m_poll;
    QString m_what;
    QThread* m_thread = nullptr;
    quint64 m_run = 0;
    std::shared_ptr<Progress> m_progress;
    std::shared_ptr<std::exception_ptr> m_error;
    Done m_done;
};

} // namespace platform
