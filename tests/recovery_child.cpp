// The real window in a process of its own, driven by a script on its
// command line, for the tests that kill it: recovery_child FILE|- STEP...
// Steps: type:TEXT (typed as bytes, no key mapping), sync (the journal on
// disk now), wait:MS, say:WORD (a line on standard output), todos (the
// Windows To DOS conversion), save, session-end-no (the session asks to
// end, the user answers No to saving, and the end is then cancelled),
// left (says "left:N", the number of journals of FILE it would offer),
// koi8-lf (File > Encoding: KOI8-R, and Line Breaks: Unix),
// serve (runs until killed), save-held (serves while a thread saves 32 MiB
// as FILE, saying "writing" and stopping at its first progress).

#include "MainUnit.h"
#include "editor/Memo.h"
#include "files/JournalFolder.h"
#include "files/ProgressWatch.h"
#include "files/RecoveryJournal.h"
#include "files/DocumentFile.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEventLoop>
#include <QMessageBox>
#include <QTimer>

#include <cstdio>
#include <string>
#include <thread>

#include <unistd.h>

namespace {

void wait(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    const QStringList arguments = QApplication::arguments();
    if (arguments.size() < 2)
        return 2;
    const QString file = arguments[1];
    TMainForm form(file == QLatin1String("-") ? QStringList() : QStringList{file});
    form.show();
    // As a user would: the window shown and a long file read before a key.
    while (form.GivenFilePending())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents); // sleeps until an event comes
    for (const QString& step : arguments.mid(2)) {
        if (step.startsWith(QLatin1String("type:"))) {
            for (const char c : step.mid(5).toLatin1())
                form.Edit->TypeCharacter(static_cast<unsigned char>(c));
        } else if (step == QLatin1String("sync")) {
            form.Recovery->Journal().Sync();
        } else if (step.startsWith(QLatin1String("wait:"))) {
            wait(step.mid(5).toInt());
        } else if (step.startsWith(QLatin1String("say:"))) {
            std::printf("%s\n", qPrintable(step.mid(4)));
            std::fflush(stdout);
        } else if (step == QLatin1String("todos")) {
            form.ToDosItemClick();
        } else if (step == QLatin1String("save")) {
            form.SaveItemClick();
        } else if (step == QLatin1String("session-end-no")) {
            QTimer answer;
            QObject::connect(&answer, &QTimer::timeout, [] {
                if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()))
                    box->button(QMessageBox::No)->click();
            });
            answer.start(5);
            form.SessionMayEnd([] { return true; });
        } else if (step == QLatin1String("koi8-lf")) {
            form.EncodingItemClick(cyrillic::Encoding::Koi8R);
            form.LineBreaksItemClick(cyrillic::LineBreaks::Lf);
        } else if (step == QLatin1String("left")) {
            std::printf("left:%zu\n", files::journal::FindLeft(files::journal::NameOf(file)).size());
            std::fflush(stdout);
        } else if (step == QLatin1String("serve")) {
            return app.exec();
        } else if (step == QLatin1String("save-held")) {
            // As the window saves a long text: on a thread of its own while
            // the window goes on. It stays in the middle of the write.
            std::thread([file] {
                const std::string text(size_t(32) << 20, 'x');
                const files::ProgressWatch watch([](size_t, size_t) {
                    std::printf("writing\n");
                    std::fflush(stdout);
                    for (;;)
                        ::pause();
                    return true;
                });
                files::WriteDocumentFile(file, files::TextPieces{text});
            }).detach();
            return app.exec();
        } else {
            return 2;
        }
    }
    return 0;
}
