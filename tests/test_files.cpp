// The file commands through the real window: New, Open, Save, Save As,
// dropped files, closing and the end of the desktop session, with the real
// save prompt, file dialogs and error boxes, on real files.

#include "MainUnit.h"
#include "TestSupport.h"
#include "WindowSupport.h"
#include "editor/Memo.h"
#include "files/FileDrop.h"
#include "files/FileIdentity.h"
#include "files/FileNames.h"
#include "files/RecoveryJournal.h"
#include "platform/Application.h"
#include "platform/FindDialog.h"
#include "platform/StatusBar.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeData>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <QWindow>

#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using files::FileDrop;
using testsupport::answering;
using testsupport::dropFiles;
using testsupport::dropOn;
using testsupport::FileSizeLimit;
using testsupport::readBytes;
using testsupport::withNames;
using testsupport::ShownWindow;

namespace {

const QString kNoNamePrompt = QStringLiteral("File [no name] was modified.\r\nSave changes?");

// Builds the save prompt for a named document. The name goes in as FileName holds it, a full path
// with nothing escaped: the file called "<b>letter.txt" must come out with its angle brackets.
QString promptFor(const QString& fileName)
{
    return QStringLiteral("File ") + fileName + QStringLiteral(" was modified.\r\nSave changes?");
}

// Builds the second question, which Save asks when the file on disk is no longer the one that was
// last read or written. When a command would discard changes, it comes after the prompt of
// promptFor and a Yes to it.
QString overwritePromptFor(const QString& fileName)
{
    return QStringLiteral("The file ") + fileName
        + QStringLiteral(" has been changed by another program since it was opened. Overwrite it?");
}

// Moves the file's modification time on by one nanosecond and leaves its
// bytes alone. False when the file system does not keep the difference.
bool nudgeModificationTime(const QString& name)
{
    // The program's own encoder is used here, not QFile::encodeName, because
    // identityIsTheFileTheNameLeadsTo passes a name that DecodeFileName made from bytes that are
    // not UTF-8. It has to turn back into those same bytes for stat to find the file.
    const QByteArray bytes = files::EncodeFileName(name);
    struct stat before {};
    if (::stat(bytes.constData(), &before) != 0)
        return false;
    // utimensat takes the access time first and the modification time second. The access time is
    // handed back as it was, so the modification time is the one thing asked to move.
    timespec times[2] = {before.st_atim, before.st_mtim};
    // The nanosecond field must stay within 0 to 999999999, or the call is rejected. So 41 becomes
    // 42, but 999999999 goes back to 999999998 instead of running over into the next second.
    times[1].tv_nsec = before.st_mtim.tv_nsec == 999999999 ? 999999998 : before.st_mtim.tv_nsec + 1;
    struct stat after {};
    // The time is read back because a file system with coarser time stamps may accept the call and
    // round the value: 0 set to 1 and read as 0 gives false, and the callers then skip the check.
    // The flag 0 follows symbolic links, so a link's name moves the time of the file behind it.
    return ::utimensat(AT_FDCWD, bytes.constData(), times, 0) == 0 && ::stat(bytes.constData(), &after) == 0
        && after.st_mtim.tv_nsec != before.st_mtim.tv_nsec;
}

// Puts a new file in the old one's place, as programs that save safely do.
bool replaceByRename(const QString& name, const std::string& bytes)
{
    // The new file is made beside the old one, so that the rename stays within one file system and
    // swaps the name over in a single step. The name then leads to another inode, even where the
    // new file has the same size as the old.
    const QString fresh = name + QStringLiteral(".fresh");
    return testsupport::writeBytes(fresh, bytes)
        && std::rename(QFile::encodeName(fresh).constData(), QFile::encodeName(name).constData()) == 0;
}

// Points a symbolic link elsewhere in one step.
bool retarget(const QString& link, const QString& target)
{
    // symlink fails if its name is taken, so the new link is made under a spare name and renamed
    // over the old one. rename replaces the link itself and leaves the file it pointed to
    // untouched.
    const QString fresh = link + QStringLiteral(".fresh");
    return ::symlink(QFile::encodeName(target).constData(), QFile::encodeName(fresh).constData()) == 0
        && std::rename(QFile::encodeName(fresh).constData(), QFile::encodeName(link).constData()) == 0;
}

// The close box (and Alt+F4): the window system asks the window to close.
bool closeBox(TMainForm& form)
{
    // The event goes to the native window behind the form, as a request of the window system
    // would, and Qt passes it on to the widget. sendEvent returns after the handlers have run, any
    // prompt included, so the accepted flag is then the final answer. The form must have been
    // shown, or it has no window handle.
    QCloseEvent event;
    QApplication::sendEvent(form.windowHandle(), &event);
    return event.isAccepted();
}

// The cursor shown over the whole program, named as a failure prints it.
QString overrideCursorName()
{
    // Qt returns null when no override cursor is set, which is the usual state. It is given a name
    // of its own so that a text change outside the wait cursor shows up in a list of names.
    const QCursor* cursor = QApplication::overrideCursor();
    if (!cursor)
        return QStringLiteral("none");
    // Any other shape is named by its number, so that a failed comparison tells which cursor was
    // up.
    return cursor->shape() == Qt::WaitCursor ? QStringLiteral("wait cursor")
                                             : QStringLiteral("cursor shape %1").arg(cursor->shape());
}

// Every byte but the line break bytes, which a document holds only as pairs.
std::string everyByte()
{
    // Gives 269 bytes: 254 single values, a CR LF, the 11 letters of the second line and a closing
    // CR LF. The first byte is zero, so the result must be handled by its length and not as a C
    // string.
    std::string bytes;
    // The counter is an int because a byte-sized one could not reach 256 to end the loop. The two
    // break bytes are left out since a lone CR or LF would be shown as CR LF, and the text would
    // no longer equal the file.
    for (int b = 0; b < 256; ++b)
        if (b != '\r' && b != '\n')
            bytes.push_back(char(b));
    return bytes + "\r\nsecond line\r\n";
}

} // namespace

// Drives one real main window per case. Qt Test finds the private slots by name, runs a slot
// ending in _data first and then the test of that name once for each row, with init before each
// run. The dialogs a command opens are modal, so the command runs inside answering, which takes
// its list of answers in order and returns what the boxes and dialogs showed. The number and text
// of those entries prove which questions came and which did not. Files lie in a folder of the
// current run, under one temporary directory that goes with the object.
class TestFiles : public QObject {
    Q_OBJECT
    QTemporaryDir dir;
    // Number of the last folder made. It goes up for each data row as well as for each test, so
    // the folder names 1, 2, 3 do not match the order of the slots below.
    int serial = 0;

    // A fresh folder for each test, so that no test sees another's files.
    QString folder;
    // Builds a full name in the current run's folder and creates nothing, so it also serves for
    // files that must be missing. It is of use once init has set the folder, which is not yet so
    // for a row while a _data slot fills its table.
    QString path(const QString& name) const { return folder + QLatin1Char('/') + name; }
    QString file(const QString& name, const std::string& bytes)
    {
        // The name may hold a subfolder, such as "b/read.txt", but that folder must exist already.
        // A file of the same name is written over, which lets the loop in closing start each pass
        // from known bytes.
        const QString p = path(name);
        testsupport::writeBytes(p, bytes);
        return p;
    }

    // Opens a file through File > Open and its dialog.
    static void open(const ShownWindow& w, const QString& name)
    {
        // Exactly one dialog is expected, so the document must be unmodified at this point:
        // otherwise the save prompt comes first and takes the answer meant for the open dialog.
        QCOMPARE(answering({QStringLiteral("pick ") + name}, [&] { w->OpenItem->trigger(); }).size(), 1);
        // The name must be the full path, since that is what FileName holds after an open. A check
        // that fails here marks the test as failed but returns from this helper alone, and the
        // caller runs on.
        QCOMPARE(w->FileName, name);
    }

private slots:
    void initTestCase();
    void init();

    void promptShowsTheDocumentsName_data();
    void promptShowsTheDocumentsName();
    void newCommand_data();
    void newCommand();
    void openAskYesThenCancelledSaveDialogEndsOpen();
    void openAskNoThenCancelledOpenDialogKeepsTheText();
    void openReadsEveryByteAndSaveWritesItBack();
    void openingTheSameBytesOnlyClearsTheModifiedState();
    void saveOnUnnamedDocumentIsSaveAs();
    void saveAsAddsTxtAndAsksBeforeOverwriting();
    void waitCursorWhileTheTextIsReadOrChanged_data();
    void waitCursorWhileTheTextIsReadOrChanged();
    void dialogsStartAtTheDocumentsFile();
    void typedNameReplacesTheProposedOne();
    void dropOpensTheFirstLocalFile_data();
    void dropOpensTheFirstLocalFile();
    void dropOnModifiedDocumentAsksFirst_data();
    void dropOnModifiedDocumentAsksFirst();
    void dropOfAnyPathLength();
    void dropsTakeOnlyCopiesOfLocalFiles();
    void textDragInsideTheEditorStillWorks();
    void dropRegistrationEndsWithTheWindow();
    void dropOnAFileDialogIsTheDialogs();
    void failedReadChangesNothing_data();
    void failedReadChangesNothing();
    void failedCommandLineReadLeavesUnnamedDocument();
    void failedSaveAsOfACleanDocumentLeavesItModified();
    void failedWriteKeepsFileAndDocument_data();
    void failedWriteKeepsFileAndDocument();
    void failedSaveAsNamesTheNewFile_data();
    void failedSaveAsNamesTheNewFile();
    void closing_data();
    void closing();
    void sessionEnd_data();
    void sessionEnd();
    void newDocumentClearsTheFindText_data();
    void newDocumentClearsTheFindText();

    void identityIsTheFileTheNameLeadsTo();
    void overwritePromptLooksLikeTheSavePrompt();
    void saveAfterAnotherProgramsChange_data();
    void saveAfterAnotherProgramsChange();
    void everyReadIsRemembered_data();
    void everyReadIsRemembered();
    void saveAsNeverAsks_data();
    void saveAsNeverAsks();
    void newForgetsTheFile();
    void promptsBeforeDiscardingAfterAnotherProgramsChange_data();
    void promptsBeforeDiscardingAfterAnotherProgramsChange();
};

void TestFiles::initTestCase()
{
    // Without the temporary directory no test could make its files. A failure in this slot makes
    // Qt Test skip the tests of the class.
    QVERIFY(dir.isValid());
    // Set before any window exists, because the tests expect this name as the caption of message
    // boxes and after the dash in window titles.
    platform::Application::SetTitle(QStringLiteral("Talvex"));
    // The toolkit's own file dialogs, which the tests can drive.
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
}

void TestFiles::init()
{
    // The counter is raised before use, so the first folder is "1". Two rows of the same test thus
    // never meet in one folder, and names such as doc.txt can be used again and again.
    folder = dir.filePath(QString::number(++serial));
    QVERIFY(QDir().mkpath(folder));
}

void TestFiles::promptShowsTheDocumentsName_data()
{
    QTest::addColumn<bool>("named");
    QTest::newRow("unnamed") << false;
    QTest::newRow("named: the full path, as typed") << true;
}

// The file name looks like markup on purpose. A message box left to guess the format could take
// "<b>" for a tag and hide it, so both the text and the plain format are checked.
void TestFiles::promptShowsTheDocumentsName()
{
    QFETCH(bool, named);
    ShownWindow w;
    QVERIFY(w.shown());
    if (named)
        open(w, file(QStringLiteral("<b>letter.txt"), "old"));
    w.type("x");

    // The box is answered with Cancel, so New ends there and the test can look at how the prompt
    // was built: text, format, caption, icon, buttons and modality.
    const testsupport::MessageSeen seen
        = testsupport::answerMessage(QMessageBox::Cancel, [&] { w->NewItem->trigger(); });
    // Checked before the other fields, which describe a box and mean nothing if none came up.
    QVERIFY(seen.shown);
    QCOMPARE(seen.text, named ? promptFor(path(QStringLiteral("<b>letter.txt"))) : kNoNamePrompt);
    QCOMPARE(seen.format, Qt::PlainText); // a name is shown as it is, never as markup
    QCOMPARE(seen.caption, QStringLiteral("Talvex"));
    QCOMPARE(seen.icon, QMessageBox::Warning);
    QCOMPARE(seen.buttons, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    QVERIFY(seen.modal);
}

void TestFiles::newCommand_data()
{
    QTest::addColumn<bool>("named");
    QTest::addColumn<bool>("modified");
    // One answer for each box or dialog, in the order they come: a button's name, "Esc" to cancel
    // a file dialog, or "pick" and a name to choose a file in it.
    QTest::addColumn<QStringList>("answers");
    QTest::addColumn<bool>("cleared");
    QTest::addColumn<bool>("written"); // the typed text reached the document's file

    QTest::newRow("unmodified: no prompt") << true << false << QStringList() << true << false;
    QTest::newRow("No: changes dropped") << true << true << QStringList{"No"} << true << false;
    QTest::newRow("Cancel: all kept") << true << true << QStringList{"Cancel"} << false << false;
    QTest::newRow("Yes: written first") << true << true << QStringList{"Yes"} << true << true;
    // Cancelling the save dialog must stop New as well, not just the save: the user said Yes to
    // keeping the text, and at this point it is stored nowhere.
    QTest::newRow("unnamed, Yes, dialog cancelled") << false << true << QStringList{"Yes", "Esc"} << false << false;
    // The name is given without a folder because init has not yet made the row's folder when this
    // table is filled. The test puts the folder in before it uses the answers.
    QTest::newRow("unnamed, Yes, name chosen") << false << true << QStringList{"Yes", "pick saved.txt"} << true << true;
}

void TestFiles::newCommand()
{
    QFETCH(bool, named);
    QFETCH(bool, modified);
    QFETCH(QStringList, answers);
    QFETCH(bool, cleared);
    QFETCH(bool, written);
    ShownWindow w;
    QVERIFY(w.shown());
    // A named document starts from a file on disk. For an unnamed one the target is merely a name,
    // and the file appears if the row's answers lead to a save.
    const QString target = named ? file(QStringLiteral("doc.txt"), "old text") : path(QStringLiteral("saved.txt"));
    if (named)
        open(w, target);
    if (modified)
        w.type("abc");
    // The expected text is taken from the editor after typing instead of being spelt out, so the
    // test does not depend on where the typed letters went.
    const std::string text = w->Edit->Text();
    const QString nameBefore = w->FileName;
    // Turns "pick saved.txt" into "pick" with the full path in this run's folder. Answers such as
    // "Yes" do not hold the word and stay as they are.
    for (QString& token : answers)
        token.replace(QLatin1String("pick "), QLatin1String("pick ") + folder + QLatin1Char('/'));

    const QStringList seen = answering(answers, [&] { w->NewItem->trigger(); });
    // Equal counts show that no question came beyond those expected and that none was left out. An
    // unmodified document must therefore bring up no box at all.
    QCOMPARE(seen.size(), answers.size());
    if (modified)
        QCOMPARE(seen.first(), named ? promptFor(target) : kNoNamePrompt);

    // Three outcomes: the typed text if the row saves, the old bytes if a named file was left
    // alone, and "<unreadable>", which readBytes gives for a file that is not there, if an unnamed
    // document was not saved.
    QCOMPARE(readBytes(target), written ? text : named ? std::string("old text") : std::string("<unreadable>"));
    if (cleared) {
        QCOMPARE(w->Edit->Text(), std::string());
        QCOMPARE(w->FileName, QString());
        QCOMPARE(w->windowTitle(), QStringLiteral("[no name] - Talvex"));
        // The application's title follows the window's, so both are checked after New, as is the
        // caret, which must be back at the first line and column.
        QCOMPARE(platform::Application::Title(), QStringLiteral("[no name] - Talvex"));
        QVERIFY(!w->Edit->Modified());
        QCOMPARE(w.marker(), QString());
        QCOMPARE(w->StatusBar->PanelText(TMainForm::CaretPanel), QStringLiteral("1: 1"));
    } else {
        QCOMPARE(w->Edit->Text(), text);
        QCOMPARE(w->FileName, nameBefore);
        // Fixed at true because the rows that keep the document are both modified ones. The
        // editor's flag and the marker in the window are checked apart, since one could change
        // without the other.
        QVERIFY(w->Edit->Modified());
        QCOMPARE(w.marker(), QStringLiteral("Modified"));
    }
}

void TestFiles::openAskYesThenCancelledSaveDialogEndsOpen()
{
    ShownWindow w;
    QVERIFY(w.shown());
    w.type("draft");
    const std::string text = w->Edit->Text();
    // The third answer is a spare. If the open dialog did come, it would be cancelled and counted,
    // and the test would fail on the count below instead of standing at an open dialog.
    const QStringList seen = answering({QStringLiteral("Yes"), QStringLiteral("Esc"), QStringLiteral("Esc")},
                                       [&] { w->OpenItem->trigger(); });
    // The prompt and the save dialog; the open dialog never comes.
    QCOMPARE(seen.size(), 2);
    QCOMPARE(seen.at(0), kNoNamePrompt);
    QVERIFY2(seen.at(1).startsWith(QLatin1String("Save As dialog")), qPrintable(seen.at(1)));
    QCOMPARE(w->Edit->Text(), text);
    QCOMPARE(w->FileName, QString());
    QVERIFY(w->Edit->Modified());
    QCOMPARE(w.marker(), QStringLiteral("Modified"));
    // Yes followed by Esc must leave no file behind, not even an empty one.
    QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList());
}

void TestFiles::openAskNoThenCancelledOpenDialogKeepsTheText()
{
    ShownWindow w;
    QVERIFY(w.shown());
    w.type("draft");
    const std::string text = w->Edit->Text();
    // No permits dropping the text, but it is dropped when another file takes its place and not
    // before. With the open dialog cancelled, the draft and its modified state have to be intact.
    const QStringList seen = answering({QStringLiteral("No"), QStringLiteral("Esc")}, [&] { w->OpenItem->trigger(); });
    QCOMPARE(seen.size(), 2);
    QVERIFY2(seen.at(1).startsWith(QLatin1String("Open dialog")), qPrintable(seen.at(1)));
    QCOMPARE(w->Edit->Text(), text);
    QVERIFY(w->Edit->Modified());
    QCOMPARE(w.marker(), QStringLiteral("Modified"));
    QCOMPARE(w->windowTitle(), QStringLiteral("[no name] - Talvex"));
}

void TestFiles::openReadsEveryByteAndSaveWritesItBack()
{
    const std::string bytes = everyByte();
    const QString name = file(QStringLiteral("every byte.txt"), bytes);
    ShownWindow w;
    QVERIFY(w.shown());
    // Typing first makes the open below go through the save prompt, which is why it needs No as
    // well as the file to pick.
    w.type("abc");
    QCOMPARE(answering({QStringLiteral("No"), QStringLiteral("pick ") + name}, [&] { w->OpenItem->trigger(); }).size(), 2);
    // Compared as a std::string with its length, so the zero byte at the start does not cut the
    // comparison short.
    QCOMPARE(w->Edit->Text(), bytes);
    QCOMPARE(w->FileName, name);
    QCOMPARE(w->windowTitle(), QStringLiteral("every byte.txt - Talvex"));
    QVERIFY(!w->Edit->Modified());
    QCOMPARE(w.marker(), QString());
    QCOMPARE(w->StatusBar->PanelText(TMainForm::CaretPanel), QStringLiteral("1: 1"));

    // Ctrl+S writes the same bytes back over the file. Another program's
    // scribble is noticed, and written over once the user agrees.
    testsupport::writeBytes(name, "scribbled over");
    // A key shortcut is acted on in the active window, so the window has to become active before
    // Ctrl+S is sent, or the key would do nothing.
    w->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w.form()));
    // The whole list is compared: the overwrite question must come, and it must be the sole one,
    // because the document itself is unmodified.
    QCOMPARE(answering({QStringLiteral("Yes")}, [&] { QTest::keyClick(w->Edit, Qt::Key_S, Qt::ControlModifier); }),
             QStringList{overwritePromptFor(name)});
    QCOMPARE(readBytes(name), bytes);
}

void TestFiles::openingTheSameBytesOnlyClearsTheModifiedState()
{
    ShownWindow w;
    QVERIFY(w.shown());
    w.type("same");
    // The file gets exactly the text the editor shows now, so opening it changes the name and the
    // modified state but not one letter.
    const QString name = file(QStringLiteral("same.txt"), w->Edit->Text());
    // Connected after the typing, which changes the text itself and would be counted too.
    QSignalSpy changes(w->Edit, &editor::Memo::changed);
    QCOMPARE(answering({QStringLiteral("No"), QStringLiteral("pick ") + name}, [&] { w->OpenItem->trigger(); }).size(), 2);
    // No change signal may come when the new text equals the old. The name, the flag and the
    // marker still have to be brought up to date, so they cannot depend on that signal.
    QCOMPARE(changes.count(), 0);
    QCOMPARE(w->FileName, name);
    QVERIFY(!w->Edit->Modified());
    QCOMPARE(w.marker(), QString());
}

void TestFiles::saveOnUnnamedDocumentIsSaveAs()
{
    ShownWindow w;
    QVERIFY(w.shown());
    w.type("notes");
    const std::string text = w->Edit->Text();

    // The first Save is cancelled in the dialog. It must leave the document unnamed, so that the
    // second Save below asks for a name again instead of writing somewhere.
    QStringList seen = answering({QStringLiteral("Esc")}, [&] { w->SaveItem->trigger(); });
    QCOMPARE(seen.size(), 1);
    QVERIFY2(seen.at(0).startsWith(QLatin1String("Save As dialog")), qPrintable(seen.at(0)));
    QCOMPARE(w.marker(), QStringLiteral("Modified"));
    QVERIFY(w->Edit->Modified());
    QCOMPARE(w->FileName, QString());

    seen = answering({QStringLiteral("pick ") + path(QStringLiteral("notes.txt"))}, [&] { w->SaveItem->trigger(); });
    QCOMPARE(seen.size(), 1);
    QCOMPARE(readBytes(path(QStringLiteral("notes.txt"))), text);
    QCOMPARE(w->FileName, path(QStringLiteral("notes.txt")));
    QCOMPARE(w->windowTitle(), QStringLiteral("notes.txt - Talvex"));
    QCOMPARE(w.marker(), QString());
    QVERIFY(!w->Edit->Modified());
}

void TestFiles::saveAsAddsTxtAndAsksBeforeOverwriting()
{
    ShownWindow w;
    QVERIFY(w.shown());
    w.type("one");
    const std::string text = w->Edit->Text();

    // A name typed without an extension gets ".txt"; one with an extension keeps it.
    answering({QStringLiteral("pick ") + path(QStringLiteral("plain"))}, [&] { w->SaveAsItem->trigger(); });
    // The name picked was "plain", so the document must carry the name with the extension added,
    // the same one under which the file was written.
    QCOMPARE(w->FileName, path(QStringLiteral("plain.txt")));
    QCOMPARE(readBytes(path(QStringLiteral("plain.txt"))), text);
    answering({QStringLiteral("pick ") + path(QStringLiteral("page.htm"))}, [&] { w->SaveAsItem->trigger(); });
    QCOMPARE(w->FileName, path(QStringLiteral("page.htm")));

    // An existing file: the dialog asks first; No goes back to the dialog.
    const QString existing = file(QStringLiteral("existing.txt"), "keep me");
    // Three entries are expected: the save dialog, its own question about replacing the file, and
    // the save dialog again after No, which Esc then closes. The middle entry is checked for the
    // file's name.
    QStringList seen = answering({QStringLiteral("pick ") + existing, QStringLiteral("No"), QStringLiteral("Esc")},
                                 [&] { w->SaveAsItem->trigger(); });
    QCOMPARE(seen.size(), 3);
    QVERIFY2(seen.at(1).contains(QLatin1String("existing.txt")), qPrintable(seen.at(1)));
    QCOMPARE(readBytes(existing), std::string("keep me"));
    // The document keeps the name from the last save that went through, not the one picked and
    // then refused.
    QCOMPARE(w->FileName, path(QStringLiteral("page.htm")));

    seen = answering({QStringLiteral("pick ") + existing, QStringLiteral("Yes")}, [&] { w->SaveAsItem->trigger(); });
    QCOMPARE(seen.size(), 2);
    QCOMPARE(readBytes(existing), text);
    QCOMPARE(w->FileName, existing);
}

void TestFiles::waitCursorWhileTheTextIsReadOrChanged_data()
{
    QTest::addColumn<QString>("command");
    // Where this is false, the text does not change during the command, so there is no moment at
    // which the test can look. Those rows check that the cursor is back to normal afterwards.
    QTest::addColumn<bool>("changesText"); // so that the cursor can be seen while it works
    QTest::addColumn<QString>("error");    // the message it ends with; %1: the file's name

    const QString none;
    QTest::newRow("Open") << QStringLiteral("Open") << true << none;
    QTest::newRow("drop") << QStringLiteral("drop") << true << none;
    QTest::newRow("Windows To DOS") << QStringLiteral("Windows To DOS") << true << none;
    QTest::newRow("DOS To Windows") << QStringLiteral("DOS To Windows") << true << none;
    QTest::newRow("Convert To Latin") << QStringLiteral("Convert To Latin") << true << none;
    QTest::newRow("Save") << QStringLiteral("Save") << false << none;
    // This message holds both marks: the full name in its first line and the file's own name in
    // its second. withNames fills them in at the end of the test.
    QTest::newRow("Open of a missing file") << QStringLiteral("Open of a missing file") << false
                                            << QStringLiteral("Cannot open file %1\n%2: No such file or directory.");
    QTest::newRow("Save that fails") << QStringLiteral("Save that fails") << false
                                     << QStringLiteral("Stream write error\n%2: File too large.");
}

// The wait cursor is up while a file is read or the whole text is converted,
// seen from inside as the editor's text changes; after every command, a
// failed one too, the cursor is the usual one again.
void TestFiles::waitCursorWhileTheTextIsReadOrChanged()
{
    QFETCH(QString, command);
    QFETCH(bool, changesText);
    QFETCH(QString, error);
    const std::string privet = "\xCF\xF0\xE8\xE2\xE5\xF2";    // Привет in Windows-1251
    const std::string privetDos = "\x8F\xE0\xA8\xA2\xA5\xE2"; // and in the DOS code page
    constexpr rlim_t kLimit = 64 * 1024;
    // Matches both "Save" and "Save that fails". These two need a document that was opened from
    // its file and then changed, while the other rows start from an unnamed one.
    const bool saving = command.startsWith(QLatin1String("Save"));
    // Larger than a write may grow while the size limit holds.
    const QString name = file(QStringLiteral("doc.txt"), saving ? std::string(3 * kLimit, 'o') : privet + "\r\n");
    ShownWindow w;
    QVERIFY(w.shown());
    if (command == QLatin1String("DOS To Windows"))
        w.setText(privetDos);
    else if (command == QLatin1String("Windows To DOS") || command == QLatin1String("Convert To Latin"))
        w.setText(privet);
    // The file has 3 x 65536 = 196608 bytes, so writing it back is far past the limit of 65536
    // bytes in the failing row. Without the limit the same save goes through.
    if (saving) {
        open(w, name);
        w.type("new");
    }
    // The setup itself must leave no override cursor behind, or the readings below would not tell
    // what the command did.
    QCOMPARE(QApplication::overrideCursor(), nullptr);

    QStringList cursors; // one at each change of the text
    // The signal is handled at once, in the middle of the command, which is the moment the cursor
    // must be read. It is connected after the setup, so the text put in or opened above leaves no
    // entry.
    const QMetaObject::Connection watch =
        connect(w->Edit, &editor::Memo::changed, this, [&] { cursors << overrideCursorName(); });
    QStringList seen;
    if (command == QLatin1String("Open")) {
        seen = answering({QStringLiteral("pick ") + name}, [&] { w->OpenItem->trigger(); });
    } else if (command == QLatin1String("Open of a missing file")) {
        // The "vanishing" answer picks the file in the dialog, but the file is gone by the time
        // the program reads it. The error box that follows takes the OK.
        seen = answering({QStringLiteral("vanishing ") + name, QStringLiteral("OK")}, [&] { w->OpenItem->trigger(); });
    } else if (command == QLatin1String("drop")) {
        seen = answering({}, [&] { dropFiles(w->Edit, {name}); });
    } else if (command == QLatin1String("Windows To DOS")) {
        w->ToDosItem->trigger();
    } else if (command == QLatin1String("DOS To Windows")) {
        w->ToWinItem->trigger();
    } else if (command == QLatin1String("Convert To Latin")) {
        w->ToLatinItem->trigger();
    } else if (command == QLatin1String("Save")) {
        seen = answering({}, [&] { w->SaveItem->trigger(); });
    } else {
        // The limit holds until the end of this branch, so the write inside the command meets it
        // and the checks after the branch do not.
        FileSizeLimit limit(kLimit);
        if (!limit.active())
            QSKIP("This system does not let a process limit the size of the files it writes.");
        seen = answering({QStringLiteral("OK")}, [&] { w->SaveItem->trigger(); });
    }
    // The handler writes into a local list that is destroyed before the window, so it must not be
    // connected while the window is taken down.
    disconnect(watch);

    // A command may change the text in several steps. Equal readings shrink to one entry, while a
    // single step without the wait cursor leaves a second entry, "none", and the comparison below
    // fails.
    cursors.removeDuplicates();
    QCOMPARE(cursors, changesText ? QStringList{QStringLiteral("wait cursor")} : QStringList());
    // The override has to be gone after failed commands too. Qt keeps a stack of these cursors, so
    // one that is not taken off again would cover the whole program from then on.
    QCOMPARE(QApplication::overrideCursor(), nullptr);
    // The command did its work, or failed as it was made to.
    if (!error.isEmpty())
        QCOMPARE(seen.value(seen.size() - 1), withNames(error, name));
    else if (command == QLatin1String("Open") || command == QLatin1String("drop"))
        QCOMPARE(w->FileName, name);
    else if (command == QLatin1String("Save"))
        QCOMPARE(readBytes(name), w->Edit->Text());
}

void TestFiles::dialogsStartAtTheDocumentsFile()
{
    // Two folders are used so that both the folder and the proposed name change when the document
    // does. With a single folder, a dialog that stayed where it was would look right.
    QVERIFY(QDir().mkpath(path(QStringLiteral("a"))));
    QVERIFY(QDir().mkpath(path(QStringLiteral("b"))));
    const QString opened = file(QStringLiteral("b/read.txt"), "read");
    const QString saved = path(QStringLiteral("a/written.txt"));
    const QString a = path(QStringLiteral("a"));
    const QString b = path(QStringLiteral("b"));
    ShownWindow w;
    QVERIFY(w.shown());
    const auto proposal = [&](QAction* command) {
        // Opens the dialog, cancels it and returns its description: which dialog, in what folder,
        // proposing what name. value(0) gives an empty string if no dialog came, and the
        // comparison then fails cleanly.
        return answering({QStringLiteral("Esc")}, [&] { command->trigger(); }).value(0);
    };

    // An unnamed document proposes no name.
    QVERIFY2(proposal(w->SaveAsItem).endsWith(QLatin1String("proposing \"\"")), qPrintable(proposal(w->SaveAsItem)));

    answering({QStringLiteral("pick ") + saved}, [&] { w->SaveAsItem->trigger(); });
    // Checked with both commands after a save and again after an open, so that neither dialog may
    // follow just its own last use.
    QCOMPARE(proposal(w->SaveAsItem), QStringLiteral("Save As dialog in %1 proposing \"written.txt\"").arg(a));
    QCOMPARE(proposal(w->OpenItem), QStringLiteral("Open dialog in %1 proposing \"written.txt\"").arg(a));

    // Both dialogs follow the document, whichever dialog named it.
    open(w, opened);
    QCOMPARE(proposal(w->OpenItem), QStringLiteral("Open dialog in %1 proposing \"read.txt\"").arg(b));
    QCOMPARE(proposal(w->SaveAsItem), QStringLiteral("Save As dialog in %1 proposing \"read.txt\"").arg(b));

    // A cancelled dialog leaves the document's name alone.
    QCOMPARE(w->FileName, opened);

    // The document is unmodified here, so New asks nothing and needs no answers. The name proposed
    // before must be gone with the document.
    w->NewItem->trigger();
    const QString afterNew = proposal(w->SaveAsItem);
    QVERIFY2(afterNew.endsWith(QLatin1String("proposing \"\"")), qPrintable(afterNew));
}

// Types into whatever has the keyboard, as the window system delivers keys:
// an open popup takes them before the focused widget does.
static void typeIntoFocus(const QString& keys)
{
    // The window is looked up again for each key, because the first letters can open a completion
    // popup that takes the keys after them. Characters must be in Latin-1 for the conversion to a
    // key.
    for (const QChar key : keys)
        QTest::keyClick(QGuiApplication::focusWindow(), key.toLatin1());
}

// Types a name over the proposed one in the Open dialog and presses Enter,
// then keeps typing: the keys belong to the text, and nothing of the dialog
// stays on the screen.
void TestFiles::typedNameReplacesTheProposedOne()
{
    const QString first = file(QStringLiteral("utf8.txt"), "first");
    const QString second = file(QStringLiteral("privet.txt"), "second");
    ShownWindow w;
    // The window must be active before the dialog opens, since the test sends its keys to whatever
    // window has the focus and not to a given widget.
    QVERIFY(QTest::qWaitForWindowActive(&w.form()));
    open(w, first);

    QString selectedOnShow;
    // whenModal runs its first function once a dialog is up, while the second one is still waiting
    // inside the command that opened it.
    const bool shown = testsupport::whenModal(
        [&](QWidget* modal) {
            // This is the object name of the name field in Qt's own file dialog. It can be found
            // because initTestCase turned the native dialogs off.
            auto* field = modal->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            // Without the field there is nothing to type into, and the dialog must be closed here,
            // or the command that opened it would not return. The checks after it then fail.
            if (!field) {
                modal->close();
                return;
            }
            // The proposed name must be selected when the dialog appears. Otherwise the typed
            // letters would be added to "utf8.txt" instead of replacing it.
            selectedOnShow = field->selectedText();
            // "pri" leaves a name to complete, so the completion list is up.
            typeIntoFocus(QStringLiteral("privet.txt"));
            QTest::keyClick(QGuiApplication::focusWindow(), Qt::Key_Return);
        },
        [&] { w->OpenItem->trigger(); });
    QVERIFY(shown);
    QCOMPARE(selectedOnShow, QStringLiteral("utf8.txt"));
    QCOMPARE(w->FileName, second);
    QCOMPARE(w->Edit->Text(), std::string("second"));

    // A completion list left on the screen would go on taking the keyboard, so the digit typed
    // below would not reach the editor.
    QCOMPARE(QApplication::activePopupWidget(), nullptr);
    // The window system hands the keyboard back once the dialog has gone.
    const auto editorHasFocus = [&] {
        // The focus may be on a widget inside the editor, or on none at all while the window
        // system hands it over. isAncestorOf gives false for null, so the check simply waits on.
        QWidget* focus = QApplication::focusWidget();
        return focus == w->Edit || w->Edit->isAncestorOf(focus);
    };
    QTRY_VERIFY(editorHasFocus());
    // A digit, which reads the same in either keyboard language.
    typeIntoFocus(QStringLiteral("7"));
    // The digit comes first because opening a file puts the caret at the start of the text.
    QCOMPARE(w->Edit->Text(), std::string("7second"));
}

void TestFiles::dropOpensTheFirstLocalFile_data()
{
    QTest::addColumn<QString>("where");
    QTest::newRow("on the editor") << QStringLiteral("Edit");
    QTest::newRow("on the window") << QStringLiteral("StatusBar");
}

void TestFiles::dropOpensTheFirstLocalFile()
{
    QFETCH(QString, where);
    const QString first = file(QStringLiteral("first.txt"), "first\r\nfile");
    const QString second = file(QStringLiteral("second.txt"), "second");
    ShownWindow w;
    QVERIFY(w.shown());
    // The row's word is the widget's object name. A drop on the editor and one on another part of
    // the window have to end the same way, although the editor also takes drops of its own.
    QWidget* target = w->findChild<QWidget*>(where);
    QVERIFY(target);

    QMimeData data;
    // The first address is not a local file and must be passed over, not opened and not taken as a
    // reason to refuse the drop. Of the two local files after it, the first is opened and the
    // second is left alone.
    data.setUrls({QUrl(QStringLiteral("https://example.org/remote.txt")), QUrl::fromLocalFile(first),
                  QUrl::fromLocalFile(second)});
    // Starts as "ignored", so that a drop that did not take place cannot pass for an accepted
    // copy.
    Qt::DropAction action = Qt::IgnoreAction;
    QCOMPARE(answering({}, [&] { action = dropOn(target, data); }), QStringList());
    QCOMPARE(action, Qt::CopyAction);
    QCOMPARE(w->Edit->Text(), std::string("first\r\nfile"));
    QCOMPARE(w->FileName, first);
    QCOMPARE(w->windowTitle(), QStringLiteral("first.txt - Talvex"));
    QVERIFY(!w->Edit->Modified());
    QCOMPARE(w.marker(), QString());
    QCOMPARE(w->StatusBar->PanelText(TMainForm::CaretPanel), QStringLiteral("1: 1"));
    QCOMPARE(readBytes(second), std::string("second"));
}

void TestFiles::dropOnModifiedDocumentAsksFirst_data()
{
    QTest::addColumn<QString>("reply");
    QTest::addColumn<bool>("opened");
    QTest::addColumn<bool>("written");
    QTest::newRow("Cancel keeps everything") << QStringLiteral("Cancel") << false << false;
    QTest::newRow("No drops the changes") << QStringLiteral("No") << true << false;
    QTest::newRow("Yes saves first") << QStringLiteral("Yes") << true << true;
}

// A dropped file goes through the same question as New and Open. The reply decides two separate
// things: whether the current file is written, and whether the dropped one takes its place.
void TestFiles::dropOnModifiedDocumentAsksFirst()
{
    QFETCH(QString, reply);
    QFETCH(bool, opened);
    QFETCH(bool, written);
    const QString current = file(QStringLiteral("current.txt"), "current");
    const QString dropped = file(QStringLiteral("dropped.txt"), "dropped");
    ShownWindow w;
    QVERIFY(w.shown());
    open(w, current);
    w.type("edit");
    const std::string text = w->Edit->Text();

    const QStringList seen = answering({reply}, [&] { dropFiles(w->Edit, {dropped}); });
    // The prompt names the current document and not the dropped file, since it is the current one
    // whose changes are at stake.
    QCOMPARE(seen, QStringList{promptFor(current)});
    QCOMPARE(readBytes(current), written ? text : std::string("current"));
    QCOMPARE(w->FileName, opened ? dropped : current);
    QCOMPARE(w->Edit->Text(), opened ? std::string("dropped") : text);
    QCOMPARE(w->Edit->Modified(), !opened);
    QCOMPARE(w.marker(), opened ? QString() : QStringLiteral("Modified"));
}

void TestFiles::dropOfAnyPathLength()
{
    // Longer than any fixed path buffer: three folders of 120 characters.
    QString longPath = folder;
    for (const QChar c : {QLatin1Char('a'), QLatin1Char('b'), QLatin1Char('c')}) {
        // Each step adds 121 characters and the file's name 14, so 3 x 121 + 14 = 377 come on top
        // of the base folder. A single folder name of 120 stays below the usual limit of 255
        // bytes.
        longPath += QLatin1Char('/') + QString(120, c);
        QVERIFY(QDir().mkpath(longPath));
    }
    longPath += QStringLiteral("/long name.txt");
    QVERIFY(longPath.size() > 370);
    QVERIFY(testsupport::writeBytes(longPath, "far away"));
    ShownWindow w;
    QVERIFY(w.shown());
    QCOMPARE(dropFiles(w->Edit, {longPath}), Qt::CopyAction);
    // The full path must come through uncut, while the title shows the last part alone.
    QCOMPARE(w->FileName, longPath);
    QCOMPARE(w->Edit->Text(), std::string("far away"));
    QCOMPARE(w->windowTitle(), QStringLiteral("long name.txt - Talvex"));
}

void TestFiles::dropsTakeOnlyCopiesOfLocalFiles()
{
    const QString name = file(QStringLiteral("moved.txt"), "stay here");
    ShownWindow w;
    QVERIFY(w.shown());

    // A drag that can only move the file is refused: taking it would let
    // the source delete the file.
    QMimeData local;
    local.setUrls({QUrl::fromLocalFile(name)});
    QCOMPARE(dropOn(w->StatusBar, local, Qt::MoveAction), Qt::IgnoreAction);
    // Addresses that are not local files are refused.
    QMimeData remote;
    remote.setUrls({QUrl(QStringLiteral("https://example.org/a.txt"))});
    QCOMPARE(dropOn(w->StatusBar, remote), Qt::IgnoreAction);
    // A refused drop has to leave no trace: no name taken over and no address put into the text.
    QCOMPARE(w->FileName, QString());
    QCOMPARE(w->Edit->Text(), std::string());
    // Offered both, it copies.
    QCOMPARE(dropOn(w->StatusBar, local, Qt::CopyAction | Qt::MoveAction), Qt::CopyAction);
    QCOMPARE(w->FileName, name);
}

void TestFiles::textDragInsideTheEditorStillWorks()
{
    ShownWindow w;
    QVERIFY(w.shown());
    w.type("abc");
    const std::string before = w->Edit->Text();
    QMimeData text;
    text.setText(QStringLiteral("dragged"));
    // The window takes dropped files, but a drag that carries plain text must still reach the
    // editor as text.
    QVERIFY(dropOn(w->Edit, text) != Qt::IgnoreAction);
    QVERIFY2(w->Edit->Text().find("dragged") != std::string::npos, w->Edit->Text().c_str());
    // The text grows by 7, the length of "dragged", so the drop adds the word once and takes
    // nothing away.
    QCOMPARE(w->Edit->Text().size(), before.size() + 7);
    QCOMPARE(w->FileName, QString());
    QVERIFY(w->Edit->Modified());
}

void TestFiles::dropRegistrationEndsWithTheWindow()
{
    const QString name = file(QStringLiteral("late.txt"), "late");
    ShownWindow w;
    QVERIFY(w.shown());
    // Both signs are checked before the end and after it: the registration kept by FileDrop and
    // the widget's own flag, by which Qt decides whether to offer it drags.
    QVERIFY(FileDrop::IsAccepting(&w.form()));
    QVERIFY(w->acceptDrops());

    w->FormDestroy(); // as the window's end runs it
    QVERIFY(!FileDrop::IsAccepting(&w.form()));
    QVERIFY(!w->acceptDrops());
    // With the registration gone, nothing at this place takes files, so the drag is ignored.
    QCOMPARE(dropFiles(w->StatusBar, {name}), Qt::IgnoreAction);
    // The editor may still take the drag as text of its own; no file is opened.
    dropFiles(w->Edit, {name});
    QCOMPARE(w->FileName, QString());
    QVERIFY(w->Edit->Text() != "late");
}

// Taking files dropped on the window must not reach into a dialog that lies above it. The dialog
// has a list that takes drops itself, and a file dropped there must not be opened as a document.
void TestFiles::dropOnAFileDialogIsTheDialogs()
{
    const QString name = file(QStringLiteral("aside.txt"), "aside");
    ShownWindow w;
    QVERIFY(w.shown());
    // Stays false if the list is missing or takes no drops. Without this check the test would pass
    // with nothing dropped.
    bool sidebarFound = false;
    testsupport::whenModal(
        [&](QWidget* dialog) {
            // The places list of the dialog takes drops of its own.
            if (auto* sidebar = dialog->findChild<QWidget*>(QStringLiteral("sidebar"))) {
                sidebarFound = sidebar->acceptDrops();
                dropFiles(sidebar, {name});
            }
            // Ends the dialog in either case, so that the command which opened it returns.
            QTest::keyClick(dialog, Qt::Key_Escape);
        },
        [&] { w->OpenItem->trigger(); });
    QVERIFY(sidebarFound);
    QCOMPARE(w->FileName, QString());
    QCOMPARE(w->Edit->Text(), std::string());
}

void TestFiles::failedReadChangesNothing_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("name"); // in the test's folder, or absolute
    QTest::addColumn<QString>("error"); // %1: the full name, %2: the file's own name

    const QString missing = QStringLiteral("Cannot open file %1\n%2: No such file or directory.");
    const QString notRegular = QStringLiteral("Cannot open file %1\n%2: Not a regular file.");
    QTest::newRow("open a file that vanished") << QStringLiteral("open") << QStringLiteral("vanished.txt") << missing;
    // The number is 1024 x 1024 x 1024, and the file made for this row is one byte larger than the
    // editor's limit. The size counts with lone breaks widened to CR LF, as the message says.
    QTest::newRow("open an oversized file") << QStringLiteral("open") << QStringLiteral("huge.txt")
                                            << QStringLiteral("Text exceeds memo capacity\n%2: more than 1073741824 "
                                                              "bytes with every line break as CR LF.");
    QTest::newRow("drop a folder") << QStringLiteral("drop") << QStringLiteral("folder")
                                   << QStringLiteral("Cannot open file %1\n%2: Is a directory.");
    // Opening a FIFO for reading normally waits until someone writes to it, so the program has to
    // find out what it is before it reads, or this row would hang.
    QTest::newRow("drop a FIFO") << QStringLiteral("drop") << QStringLiteral("fifo") << notRegular;
    // This device gives bytes without end and has no size that tells so. It must be refused for
    // its kind, not for its length.
    QTest::newRow("drop a device") << QStringLiteral("drop") << QStringLiteral("/dev/zero") << notRegular;
    QTest::newRow("drop a missing file") << QStringLiteral("drop") << QStringLiteral("gone.txt") << missing;
    QTest::newRow("drop a missing file named like markup") << QStringLiteral("drop") << QStringLiteral("<b>gone.txt")
                                                           << missing;
}

void TestFiles::failedReadChangesNothing()
{
    QFETCH(QString, how);
    QFETCH(QString, name);
    QFETCH(QString, error);
    // The pipe, the folder and the files are made for each row, whichever of them it uses. The row
    // called gone.txt relies on its file not being made here.
    QCOMPARE(::mkfifo(QFile::encodeName(path(QStringLiteral("fifo"))).constData(), 0600), 0);
    QVERIFY(QDir().mkpath(path(QStringLiteral("folder"))));
    file(QStringLiteral("vanished.txt"), "here for a moment");
    {
        QFile huge(file(QStringLiteral("huge.txt"), ""));
        QVERIFY(huge.resize(editor::Memo::MaxTextBytes + 1)); // sparse: takes no room
    }
    // A name starting with a slash is taken as it stands, which is how the device row gets past
    // the test's folder.
    const QString bad = name.startsWith(QLatin1Char('/')) ? name : path(name);
    const QString current = file(QStringLiteral("current.txt"), "current");
    ShownWindow w;
    QVERIFY(w.shown());
    open(w, current);
    w.type("edit");
    const std::string text = w->Edit->Text();

    const QString vanishing = name == QLatin1String("vanished.txt") ? QStringLiteral("vanishing ") : QStringLiteral("pick ");
    // Both ways start with No to the save prompt, since the document is modified, and end with OK
    // to the error. Open has its dialog between the two, while a drop brings the name with it.
    const QStringList seen = how == QLatin1String("open")
        ? answering({QStringLiteral("No"), vanishing + bad, QStringLiteral("OK")}, [&] { w->OpenItem->trigger(); })
        : answering({QStringLiteral("No"), QStringLiteral("OK")}, [&] { dropFiles(w->Edit, {bad}); });
    QCOMPARE(seen.last(), withNames(error, bad));
    QCOMPARE(w->FileName, current);
    QCOMPARE(w->windowTitle(), QStringLiteral("current.txt - Talvex"));
    QCOMPARE(platform::Application::Title(), QStringLiteral("current.txt - Talvex"));
    // The typed text must still be there although the user said No to saving it: the old document
    // is given up after the new file has been read, and here that reading fails.
    QCOMPARE(w->Edit->Text(), text);
    QVERIFY(w->Edit->Modified());
    QCOMPARE(w.marker(), QStringLiteral("Modified"));
    // A later Save still writes the document's own file.
    w->SaveItem->trigger();
    // The failed name must not have become the target of Save. No prompt is expected either, as
    // the current file has not been touched by anyone else.
    QCOMPARE(readBytes(current), text);
}

void TestFiles::failedCommandLineReadLeavesUnnamedDocument()
{
    const QString missing = path(QStringLiteral("missing.txt"));
    QStringList seen;
    std::unique_ptr<TMainForm> form;
    // The window is built inside answering because the error box comes up while the constructor is
    // still reading the file. The pointer lives outside so that the finished window can be checked
    // afterwards.
    seen = answering({QStringLiteral("OK")}, [&] { form = std::make_unique<TMainForm>(QStringList{missing}); });
    QCOMPARE(seen, QStringList{QStringLiteral("Cannot open file ") + missing + QStringLiteral("\nmissing.txt: No such file or directory.")});
    QCOMPARE(form->FileName, QString());
    QCOMPARE(form->windowTitle(), QStringLiteral("[no name] - Talvex"));
    QCOMPARE(form->Edit->Text(), std::string());
}

// A clean document saved under a new name that cannot be written: the
// title names the new file, and the document is marked modified so that
// closing asks, since that file does not hold it.
void TestFiles::failedSaveAsOfACleanDocumentLeavesItModified()
{
    constexpr rlim_t kLimit = 64 * 1024;
    // 3 x 65536 = 196608 letters, so writing the copy runs into the limit of 65536 bytes, while
    // opening the file is not affected by it.
    const std::string text(3 * kLimit, 't');
    const QString name = file(QStringLiteral("clean.txt"), text);
    const QString copy = path(QStringLiteral("copy.txt"));
    ShownWindow w;
    QVERIFY(w.shown());
    open(w, name);
    QVERIFY(w.unmarked());

    QStringList seen;
    {
        // The limit is lifted at the end of this block, before the window is closed below.
        FileSizeLimit limit(kLimit);
        if (!limit.active())
            QSKIP("This system does not let a process limit the size of the files it writes.");
        seen = answering({QStringLiteral("pick ") + copy, QStringLiteral("OK")}, [&] { w->SaveAsItem->trigger(); });
    }
    QCOMPARE(seen.size(), 2);
    QCOMPARE(seen.last(), QStringLiteral("Stream write error\ncopy.txt: File too large."));
    QCOMPARE(w->windowTitle(), QStringLiteral("copy.txt - Talvex"));
    QVERIFY(w.marked());

    bool closed = false;
    // Nothing was typed, so the question comes solely from the failed save. It must name the copy,
    // which is the document's file now.
    seen = answering({QStringLiteral("No")}, [&] { closed = w->close(); });
    QCOMPARE(seen, QStringList{QStringLiteral("File %1 was modified.\r\nSave changes?").arg(copy)});
    QVERIFY(closed);
    // The file the document came from still holds the whole text, so answering No to the prompt
    // loses nothing.
    QCOMPARE(readBytes(name), text);
}

void TestFiles::failedWriteKeepsFileAndDocument_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("Save (Ctrl+S)") << QStringLiteral("save");
    QTest::newRow("New, Yes") << QStringLiteral("new");
    QTest::newRow("Open, Yes") << QStringLiteral("open");
    QTest::newRow("drop, Yes") << QStringLiteral("drop");
    QTest::newRow("close, Yes") << QStringLiteral("close");
}

// Runs the same failing write through five commands. Save reports the error and stops; the others
// meet it while saving before they go on, and must give up what they were about to do.
void TestFiles::failedWriteKeepsFileAndDocument()
{
    QFETCH(QString, how);
    constexpr rlim_t kLimit = 64 * 1024;
    const std::string original(3 * kLimit, 'o'); // larger than any write may grow now
    const QString name = file(QStringLiteral("big.txt"), original);
    const QString other = file(QStringLiteral("other.txt"), "other");
    ShownWindow w;
    QVERIFY(w.shown());
    open(w, name);
    w.type("new");
    const std::string text = w->Edit->Text();

    QStringList seen;
    bool closed = false;
    {
        FileSizeLimit limit(kLimit);
        if (!limit.active())
            QSKIP("This system does not let a process limit the size of the files it writes.");
        // Yes answers the save prompt and OK the error box that follows. Save itself asks nothing
        // first, so it is given OK alone.
        const QStringList yesThenOk{QStringLiteral("Yes"), QStringLiteral("OK")};
        if (how == QLatin1String("save")) {
            w->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&w.form()));
            seen = answering({QStringLiteral("OK")},
                             [&] { QTest::keyClick(w->Edit, Qt::Key_S, Qt::ControlModifier); });
        } else if (how == QLatin1String("new")) {
            seen = answering(yesThenOk, [&] { w->NewItem->trigger(); });
        } else if (how == QLatin1String("open")) {
            seen = answering(yesThenOk, [&] { w->OpenItem->trigger(); });
        } else if (how == QLatin1String("drop")) {
            seen = answering(yesThenOk, [&] { dropFiles(w->Edit, {other}); });
        } else {
            seen = answering(yesThenOk, [&] { closed = w->close(); });
        }
    }
    // Nothing but the error follows the failed write: no open dialog, no clearing.
    QCOMPARE(seen.last(), QStringLiteral("Stream write error\nbig.txt: File too large."));
    // The count proves that the command ended at the error. For Open, a third entry would be the
    // open dialog.
    QCOMPARE(seen.size(), how == QLatin1String("save") ? 1 : 2);
    QCOMPARE(readBytes(name), original);
    // Hidden files are listed too, so that a half-written temporary file left in the folder would
    // be noticed.
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), (QStringList{"big.txt", "other.txt"}));
    QCOMPARE(w->Edit->Text(), text);
    QCOMPARE(w->FileName, name);
    QVERIFY(w->Edit->Modified());
    QCOMPARE(w.marker(), QStringLiteral("Modified"));
    // The variable is set in the close row and stays false in the others. There it shows that a
    // failed save refuses the closing.
    QVERIFY(!closed);
    QVERIFY(w->isVisible());

    // Once the write can succeed, the same command saves.
    w->SaveItem->trigger();
    // The failure must leave nothing behind that blocks a later save: the same text goes to the
    // same file, now that the limit is lifted.
    QCOMPARE(readBytes(name), text);
}

void TestFiles::failedSaveAsNamesTheNewFile_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("reason");
    // The first name has a plain file where a folder should be, which init's empty folder does not
    // offer, so the test makes it. The second has no such folder at all. The system gives a
    // different reason for each.
    QTest::newRow("folder that is a file") << QStringLiteral("plain/note.txt") << QStringLiteral("Not a directory");
    QTest::newRow("folder that is gone") << QStringLiteral("gone/note.txt") << QStringLiteral("No such file or directory");
}

void TestFiles::failedSaveAsNamesTheNewFile()
{
    QFETCH(QString, name);
    QFETCH(QString, reason);
    file(QStringLiteral("plain"), "a file, not a folder");
    const QString target = path(name);
    ShownWindow w;
    QVERIFY(w.shown());
    w.type("text");
    const std::string text = w->Edit->Text();
    const QStringList seen = answering({QStringLiteral("pick ") + target, QStringLiteral("OK")},
                                       [&] { w->SaveAsItem->trigger(); });
    QCOMPARE(seen.size(), 2);
    // The first line gives the full name and the second the file's own name with the reason, so
    // both parts must belong to the new file.
    QCOMPARE(seen.last(), QStringLiteral("Cannot create file ") + target + QStringLiteral("\nnote.txt: ") + reason + QLatin1Char('.'));
    // The document takes the new name even though nothing was written there. It stays modified, so
    // a later Save tries that name again and closing asks first.
    QCOMPARE(w->FileName, target);
    QCOMPARE(w->windowTitle(), QStringLiteral("note.txt - Talvex"));
    QCOMPARE(w->Edit->Text(), text);
    QVERIFY(w->Edit->Modified());
    QCOMPARE(w.marker(), QStringLiteral("Modified"));
}

void TestFiles::closing_data()
{
    QTest::addColumn<bool>("named");
    QTest::addColumn<bool>("modified");
    QTest::addColumn<QStringList>("answers");
    QTest::addColumn<bool>("closes");
    QTest::addColumn<bool>("written");

    QTest::newRow("unmodified: no prompt") << true << false << QStringList() << true << false;
    QTest::newRow("Cancel keeps the window") << true << true << QStringList{"Cancel"} << false << false;
    QTest::newRow("No closes unsaved") << true << true << QStringList{"No"} << true << false;
    QTest::newRow("Yes saves and closes") << true << true << QStringList{"Yes"} << true << true;
    QTest::newRow("unnamed, Yes, dialog cancelled") << false << true << QStringList{"Yes", "Esc"} << false << false;
    QTest::newRow("unnamed, Yes, name chosen") << false << true << QStringList{"Yes", "pick closing.txt"} << true << true;
}

// Runs each row three times, once for each way of closing. They have to agree on the questions
// asked, the file written and whether the window stays.
void TestFiles::closing()
{
    QFETCH(bool, named);
    QFETCH(bool, modified);
    QFETCH(QStringList, answers);
    QFETCH(bool, closes);
    QFETCH(bool, written);
    // Done once, before the loop, since the three passes share one folder.
    for (QString& token : answers)
        token.replace(QLatin1String("pick "), QLatin1String("pick ") + folder + QLatin1Char('/'));

    // Through the close box, a close request of the program and File > Exit.
    enum Way { CloseBox, CloseRequest, ExitItem };
    for (const Way way : {CloseBox, CloseRequest, ExitItem}) {
        const QString target = path(QStringLiteral("closing.txt"));
        // An earlier pass may have saved into this file. It is removed, and for a named document
        // written again with "old", so that each pass starts alike.
        QFile::remove(target);
        if (named)
            file(QStringLiteral("closing.txt"), "old");
        // A new window for each pass, because the one before may have been closed.
        ShownWindow w;
        QVERIFY(w.shown());
        if (named)
            open(w, target);
        if (modified)
            w.type("abc");
        const std::string text = w->Edit->Text();

        bool closed = false;
        const QStringList seen = answering(answers, [&] {
            if (way == CloseBox) {
                // The three ways report differently: an accepted event, the return value of close,
                // and for the menu item no value at all, so there the window's visibility stands
                // in for it.
                closed = closeBox(w.form());
            } else if (way == CloseRequest) {
                closed = w->close();
            } else {
                w->ExitItem->trigger();
                closed = !w->isVisible();
            }
        });
        QCOMPARE(seen.size(), answers.size());
        QCOMPARE(closed, closes);
        QCOMPARE(w->isVisible(), !closes);
        QCOMPARE(readBytes(target), written ? text : named ? std::string("old") : std::string("<unreadable>"));
        if (!closes) {
            QCOMPARE(w->Edit->Text(), text);
            QVERIFY(w->Edit->Modified());
            QCOMPARE(w.marker(), QStringLiteral("Modified"));
        }
    }
}

// The rows keep apart three things: whether the session may end, whether the program asked to talk
// to the user, and whether the journal is still there after the window is gone.
void TestFiles::sessionEnd_data()
{
    QTest::addColumn<bool>("modified");
    QTest::addColumn<bool>("interactionAllowed");
    QTest::addColumn<QStringList>("answers");
    QTest::addColumn<bool>("mayEnd");
    QTest::addColumn<bool>("askedForInteraction");
    QTest::addColumn<bool>("journalOutlivesTheProgram"); // kept for the next start

    QTest::newRow("unmodified") << false << true << QStringList() << true << false << false;
    // The program asks and is refused, so it can show no prompt. It lets the session end, and the
    // journal keeps the changes for the next start.
    QTest::newRow("no interaction allowed") << true << false << QStringList() << true << true << true;
    QTest::newRow("Cancel refuses the end") << true << true << QStringList{"Cancel"} << false << true << true;
    // The one modified row in which the user gave up the changes, so the journal goes with the
    // window.
    QTest::newRow("No lets it end") << true << true << QStringList{"No"} << true << true << false;
    QTest::newRow("Yes, dialog cancelled") << true << true << QStringList{"Yes", "Esc"} << false << true << true;
}

void TestFiles::sessionEnd()
{
    QFETCH(bool, modified);
    QFETCH(bool, interactionAllowed);
    QFETCH(QStringList, answers);
    QFETCH(bool, mayEnd);
    QFETCH(bool, askedForInteraction);
    QFETCH(bool, journalOutlivesTheProgram);
    // Held by a pointer so that the window can be ended in the middle of the test and the journal
    // looked at afterwards. The reference below must not be used after that point.
    auto shown = std::make_unique<ShownWindow>();
    ShownWindow& w = *shown;
    QVERIFY(w.shown());
    if (modified)
        w.type("abc");

    bool asked = false;
    bool result = false;
    const QStringList seen = answering(answers, [&] {
        // The function passed in stands for the session manager's permission to show a prompt. It
        // notes the call, because an unmodified document must end the session without asking for
        // it.
        result = w->SessionMayEnd([&] {
            asked = true;
            return interactionAllowed;
        });
    });
    QCOMPARE(seen.size(), answers.size());
    if (!answers.isEmpty())
        QCOMPARE(seen.first(), kNoNamePrompt);
    QCOMPARE(result, mayEnd);
    QCOMPARE(asked, askedForInteraction);
    // Answering No does not clear the modified state, since the session's end can still be called
    // off and the text is then as unsaved as before.
    QCOMPARE(w->Edit->Modified(), modified);
    QVERIFY(w->isVisible());
    // Whatever the answer, the window stays and so does its journal: the
    // end may still be cancelled. It goes with the program only when the
    // changes were given up.
    w->Recovery->Journal().Sync();
    // The name is copied while the window exists, because the journal object goes with it. An
    // unmodified document may have no journal, and the name is then empty.
    const QString journal = w->Recovery->Journal().FileName();
    QCOMPARE(!journal.isEmpty() && QFile::exists(journal), modified);
    shown.reset();
    // Looks at the disk again now that the window is gone: the file's presence, not any state in
    // memory, is what the next start depends on.
    QCOMPARE(!journal.isEmpty() && QFile::exists(journal), journalOutlivesTheProgram);
    // The rows that keep the journal would otherwise leave it for a later window or program to
    // find.
    if (!journal.isEmpty())
        QFile::remove(journal);
}

void TestFiles::newDocumentClearsTheFindText_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("new") << "new";
    QTest::newRow("open") << "open";
    QTest::newRow("drop") << "drop";
}

// The document stays unmodified throughout, so none of the three ways asks a question, and New can
// be triggered without answers.
void TestFiles::newDocumentClearsTheFindText()
{
    QFETCH(QString, how);
    ShownWindow w;
    QVERIFY(w.shown());
    w->FindDialog->SetFindText(QStringLiteral("needle"));
    const QString other = file(QStringLiteral("other.txt"), "other");
    if (how == QLatin1String("new"))
        w->NewItem->trigger();
    else if (how == QLatin1String("open"))
        open(w, other);
    else
        QCOMPARE(dropFiles(w->Edit, {other}), Qt::CopyAction);
    QCOMPARE(w->FindDialog->FindText(), QString());
}

void TestFiles::identityIsTheFileTheNameLeadsTo()
{
    // A name spelt in 8-bit bytes that are not UTF-8.
    const QByteArray raw = QFile::encodeName(folder) + "/\xE0\xE1\xE2.txt";
    const QString name = files::DecodeFileName(raw);
    {
        // The file is made with system calls on the raw bytes, so its name on disk does not depend
        // on the conversion that is being tested.
        const int fd = ::open(raw.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        QVERIFY(fd >= 0);
        QCOMPARE(::write(fd, "12345", 5), ssize_t(5));
        QCOMPARE(::close(fd), 0);
    }
    struct stat st {};
    QCOMPARE(::stat(raw.constData(), &st), 0);

    // The name takes the way back from the decoded form to the bytes. If it did not end at the
    // same bytes, the identity would be that of a missing file.
    const files::FileIdentity identity = files::IdentityOf(name);
    QVERIFY(identity.exists);
    QCOMPARE(identity.device, st.st_dev);
    QCOMPARE(identity.inode, st.st_ino);
    QCOMPARE(identity.size, off_t(5));
    QCOMPARE(identity.modified.tv_sec, st.st_mtim.tv_sec);
    QCOMPARE(identity.modified.tv_nsec, st.st_mtim.tv_nsec);
    // Two readings of an untouched file must be equal, or each Save would ask whether to
    // overwrite.
    QVERIFY(identity == files::IdentityOf(name));

    // A link stands for the file it leads to.
    const QString link = path(QStringLiteral("link.txt"));
    QCOMPARE(::symlink(raw.constData(), QFile::encodeName(link).constData()), 0);
    QVERIFY(files::IdentityOf(link) == identity);

    // Missing files are all alike, and unlike any file.
    const files::FileIdentity missing = files::IdentityOf(path(QStringLiteral("missing.txt")));
    QVERIFY(!missing.exists);
    // An empty name counts as a missing file, which fits a document that has no file yet.
    QVERIFY(missing == files::IdentityOf(QString()));
    QVERIFY(missing != identity);

    // Placed last because a skip ends the test, and the checks above do not need such fine times.
    if (!nudgeModificationTime(name))
        QSKIP("This file system does not keep modification times to the nanosecond.");
    // The bytes, size and inode are as before, so the difference can come from the modification
    // time alone.
    QVERIFY(files::IdentityOf(name) != identity);
    QVERIFY(files::IdentityOf(link) != identity);
}

void TestFiles::overwritePromptLooksLikeTheSavePrompt()
{
    const QString name = file(QStringLiteral("<b>letter.txt"), "old");
    ShownWindow w;
    QVERIFY(w.shown());
    open(w, name);
    w.type("x");
    // Changed after the document was opened, so the state remembered at the open no longer fits
    // and Save has to ask.
    QVERIFY(testsupport::writeBytes(name, "changed elsewhere"));

    const testsupport::MessageSeen seen
        = testsupport::answerMessage(QMessageBox::No, [&] { w->SaveItem->trigger(); });
    QVERIFY(seen.shown);
    QCOMPARE(seen.text, overwritePromptFor(name));
    QCOMPARE(seen.format, Qt::PlainText);
    QCOMPARE(seen.caption, QStringLiteral("Talvex"));
    QCOMPARE(seen.icon, QMessageBox::Warning);
    // Two buttons are enough here: No already means that nothing is written and the document stays
    // open and modified.
    QCOMPARE(seen.buttons, QMessageBox::Yes | QMessageBox::No);
    // Enter alone must not write over another program's work.
    QCOMPARE(seen.defaultButton, QMessageBox::No);
    QVERIFY(seen.modal);
    QCOMPARE(readBytes(name), std::string("changed elsewhere"));
}

void TestFiles::saveAfterAnotherProgramsChange_data()
{
    QTest::addColumn<bool>("throughLink"); // the document was opened through a symbolic link
    QTest::addColumn<QString>("change");   // what another program did to the file meanwhile
    QTest::addColumn<QString>("answer");   // to the overwrite prompt; empty: no prompt expected
    QTest::addColumn<std::string>("left"); // the file's bytes when the document is not written

    const QString yes = QStringLiteral("Yes"), no = QStringLiteral("No"), none;
    QTest::newRow("untouched: no prompt") << false << "none" << none << std::string();
    QTest::newRow("rewritten, Yes") << false << "rewrite" << yes << std::string("changed elsewhere");
    QTest::newRow("rewritten, No") << false << "rewrite" << no << std::string("changed elsewhere");
    // Size and bytes are unchanged in this row and the next, so a check that looked at the size or
    // the contents alone would miss it.
    QTest::newRow("same size, only the time moved, Yes") << false << "time" << yes << std::string("original");
    QTest::newRow("same size, only the time moved, No") << false << "time" << no << std::string("original");
    // The new file has eight bytes like the old one and differs in case, so the size gives nothing
    // away. The name now leads to another file.
    QTest::newRow("replaced by rename, Yes") << false << "rename" << yes << std::string("ORIGINAL");
    QTest::newRow("replaced by rename, No") << false << "rename" << no << std::string("ORIGINAL");
    // There is nobody's work to write over, so no question is asked and the file is made again.
    QTest::newRow("deleted: written again, no prompt") << false << "delete" << none << std::string();
    QTest::newRow("through a link, untouched: no prompt") << true << "none" << none << std::string();
    QTest::newRow("through a link, file behind it rewritten, No") << true << "rewrite" << no
                                                                   << std::string("changed elsewhere");
    // The link's name is unchanged but leads to another.txt, whose own bytes, "another", are what
    // must survive a No.
    QTest::newRow("link pointed at another file, Yes") << true << "retarget" << yes << std::string("another");
    QTest::newRow("link pointed at another file, No") << true << "retarget" << no << std::string("another");
}

void TestFiles::saveAfterAnotherProgramsChange()
{
    QFETCH(bool, throughLink);
    QFETCH(QString, change);
    QFETCH(QString, answer);
    QFETCH(std::string, left);
    const QString doc = file(QStringLiteral("doc.txt"), "original");
    const QString another = file(QStringLiteral("another.txt"), "another");
    QString opened = doc;
    if (throughLink) {
        opened = path(QStringLiteral("link.txt"));
        // The link holds a bare name, which the system resolves from the folder of the link, so it
        // leads to doc.txt beside it.
        QCOMPARE(::symlink("doc.txt", QFile::encodeName(opened).constData()), 0);
    }
    ShownWindow w;
    QVERIFY(w.shown());
    open(w, opened);
    w.type("x");
    const std::string text = w->Edit->Text();

    if (change == QLatin1String("rewrite"))
        QVERIFY(testsupport::writeBytes(opened, left));
    else if (change == QLatin1String("time") && !nudgeModificationTime(opened))
        QSKIP("This file system does not keep modification times to the nanosecond.");
    else if (change == QLatin1String("rename"))
        QVERIFY(replaceByRename(opened, left));
    else if (change == QLatin1String("delete"))
        QVERIFY(QFile::remove(opened));
    else if (change == QLatin1String("retarget"))
        QVERIFY(retarget(opened, another));

    const bool asked = !answer.isEmpty();
    // True for Yes and also for an empty answer, which marks the rows where Save writes without
    // asking.
    const bool written = answer != QLatin1String("No");
    const QStringList prompt{overwritePromptFor(opened)};
    QStringList seen = answering(asked ? QStringList{answer} : QStringList(), [&] { w->SaveItem->trigger(); });
    QCOMPARE(seen, asked ? prompt : QStringList());
    // Reading through the opened name follows the link, so in the retarget rows this looks at
    // another.txt. The file that the link used to lead to is checked separately below.
    QCOMPARE(readBytes(opened), written ? text : left);
    QCOMPARE(w->Edit->Text(), text);
    QCOMPARE(w->FileName, opened);
    QCOMPARE(w->Edit->Modified(), !written);
    QCOMPARE(w.marker(), written ? QString() : QStringLiteral("Modified"));
    if (change == QLatin1String("retarget"))
        QCOMPARE(readBytes(doc), std::string("original"));

    // Once written, the file is this program's again and a further Save
    // just writes; refused, the next Save asks again.
    w.type("y");
    const std::string more = w->Edit->Text();
    // After a write the remembered state must be that of the new file, or the program would take
    // its own save for another program's change. After No, the old state stays and the question
    // returns.
    seen = answering(written ? QStringList() : QStringList{answer}, [&] { w->SaveItem->trigger(); });
    QCOMPARE(seen, written ? QStringList() : prompt);
    QCOMPARE(readBytes(opened), written ? more : left);
    QCOMPARE(w->Edit->Modified(), !written);
}

void TestFiles::everyReadIsRemembered_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("changed"); // by another program since the document was read

    // Three ways of reading, each untouched and rewritten, give six rows, and the one after the
    // loop makes seven.
    for (const char* how : {"open", "command line", "drop"}) {
        QTest::addRow("%s, untouched: no prompt", how) << QString::fromLatin1(how) << false;
        QTest::addRow("%s, rewritten: prompt", how) << QString::fromLatin1(how) << true;
    }
    // Here the other program's change falls between two opens, inside the test's own branch, so
    // "changed" stays false: nothing happens after the last read.
    QTest::newRow("rewritten, then opened again: no prompt") << QStringLiteral("open again") << false;
}

void TestFiles::everyReadIsRemembered()
{
    QFETCH(QString, how);
    QFETCH(bool, changed);
    const QString doc = file(QStringLiteral("doc.txt"), "original");
    const std::string elsewhere = "changed elsewhere";
    // For the command line the file is read while the window is being made, so the name has to go
    // into the constructor. The other ways start with an unnamed document.
    ShownWindow w(how == QLatin1String("command line") ? QStringList{doc} : QStringList());
    QVERIFY(w.shown());
    if (how == QLatin1String("open")) {
        open(w, doc);
    } else if (how == QLatin1String("drop")) {
        QCOMPARE(dropFiles(w->Edit, {doc}), Qt::CopyAction);
    } else if (how == QLatin1String("open again")) {
        open(w, doc);
        QVERIFY(testsupport::writeBytes(doc, elsewhere));
        // The second read must replace the remembered state as well as the text. If the state of
        // the first read stayed, Save would ask about a change that the user has already seen.
        open(w, doc);
        QCOMPARE(w->Edit->Text(), elsewhere);
    }
    QCOMPARE(w->FileName, doc);
    if (changed)
        QVERIFY(testsupport::writeBytes(doc, elsewhere));
    w.type("x");
    const std::string text = w->Edit->Text();

    const QStringList seen = answering(changed ? QStringList{"No"} : QStringList(), [&] { w->SaveItem->trigger(); });
    QCOMPARE(seen, changed ? QStringList{overwritePromptFor(doc)} : QStringList());
    QCOMPARE(readBytes(doc), changed ? elsewhere : text);
    QCOMPARE(w->Edit->Modified(), changed);
}

void TestFiles::saveAsNeverAsks_data()
{
    QTest::addColumn<bool>("sameName");
    QTest::newRow("another name") << false;
    QTest::newRow("the document's own name") << true;
}

void TestFiles::saveAsNeverAsks()
{
    QFETCH(bool, sameName);
    const QString doc = file(QStringLiteral("doc.txt"), "original");
    const QString target = sameName ? doc : path(QStringLiteral("copy.txt"));
    ShownWindow w;
    QVERIFY(w.shown());
    open(w, doc);
    w.type("x");
    const std::string text = w->Edit->Text();
    // In both rows the document's own file is changed behind its back. Choosing a name in the
    // dialog must get past that without the overwrite question.
    QVERIFY(testsupport::writeBytes(doc, "changed elsewhere"));

    // The file dialog asks on its own before replacing an existing file.
    const QStringList answers = sameName ? QStringList{QStringLiteral("pick ") + target, QStringLiteral("Yes")}
                                         : QStringList{QStringLiteral("pick ") + target};
    QStringList seen = answering(answers, [&] { w->SaveAsItem->trigger(); });
    QCOMPARE(seen.size(), answers.size());
    // The dialog's question about replacing a file may be there, so the list is searched for the
    // program's own prompt instead of being expected to be empty.
    QVERIFY(!seen.contains(overwritePromptFor(doc)));
    QCOMPARE(readBytes(target), text);
    // Saved under another name, the document must leave its old file with what the other program
    // wrote.
    QCOMPARE(readBytes(doc), sameName ? text : std::string("changed elsewhere"));
    QCOMPARE(w->FileName, target);
    QVERIFY(!w->Edit->Modified());

    // Saving twice in a row asks nothing either.
    for (const char* keys : {"y", "z"}) {
        w.type(keys);
        const std::string more = w->Edit->Text();
        // Each save renews the remembered state, so the second round tests what the first one left
        // behind, and not just what Save As did.
        seen = answering({}, [&] { w->SaveItem->trigger(); });
        QCOMPARE(seen, QStringList());
        QCOMPARE(readBytes(target), more);
        QVERIFY(!w->Edit->Modified());
        QCOMPARE(w.marker(), QString());
    }
}

void TestFiles::newForgetsTheFile()
{
    const QString doc = file(QStringLiteral("doc.txt"), "original");
    ShownWindow w;
    QVERIFY(w.shown());
    open(w, doc);
    // An open must record the file's state at once. The size of 8 is the length of "original".
    QVERIFY(w->Recovery->FileOnDisk().exists);
    QCOMPARE(w->Recovery->FileOnDisk().size, off_t(8));
    w->NewItem->trigger();
    // After New there is no file to compare with. A state left over from doc.txt could bring up
    // the overwrite question for a document that has nothing to do with it.
    QVERIFY(!w->Recovery->FileOnDisk().exists);
}

void TestFiles::promptsBeforeDiscardingAfterAnotherProgramsChange_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("overwrite"); // the answer to the overwrite prompt

    // Seven ways to leave a document, each with both replies to the second question, make fourteen
    // rows.
    for (const char* how : {"close box", "close request", "Exit", "New", "Open", "drop", "session end"}) {
        QTest::addRow("%s: Yes to save, No to overwrite: nothing lost", how) << QString::fromLatin1(how) << "No";
        QTest::addRow("%s: Yes to save, Yes to overwrite: goes on", how) << QString::fromLatin1(how) << "Yes";
    }
}

void TestFiles::promptsBeforeDiscardingAfterAnotherProgramsChange()
{
    QFETCH(QString, how);
    QFETCH(QString, overwrite);
    const QString doc = file(QStringLiteral("doc.txt"), "original");
    const QString other = file(QStringLiteral("other.txt"), "other");
    const std::string elsewhere = "changed elsewhere";
    ShownWindow w;
    QVERIFY(w.shown());
    open(w, doc);
    w.type("x");
    const std::string text = w->Edit->Text();
    QVERIFY(testsupport::writeBytes(doc, elsewhere));

    // Yes to the save prompt starts the save, and the save then finds the changed file and asks
    // the second question, which the row's reply answers.
    QStringList answers{QStringLiteral("Yes"), overwrite};
    if (how == QLatin1String("Open"))
        answers.append(QStringLiteral("Esc")); // the open dialog, should it come
    bool closed = false;
    bool mayEnd = false;
    // The modal questions run inside the command, so the results are noted in the two variables
    // above and looked at once it has returned.
    const QStringList seen = answering(answers, [&] {
        if (how == QLatin1String("close box")) {
            closed = closeBox(w.form());
        } else if (how == QLatin1String("close request")) {
            closed = w->close();
        } else if (how == QLatin1String("Exit")) {
            w->ExitItem->trigger();
            closed = !w->isVisible();
        } else if (how == QLatin1String("New")) {
            w->NewItem->trigger();
        } else if (how == QLatin1String("Open")) {
            w->OpenItem->trigger();
        } else if (how == QLatin1String("drop")) {
            dropFiles(w->Edit, {other});
        } else {
            mayEnd = w->SessionMayEnd([] { return true; });
        }
    });
    // The first two entries must be the same for each way, in this order. Open may add its dialog
    // as a third, so that part is compared on its own.
    QCOMPARE(seen.mid(0, 2), (QStringList{promptFor(doc), overwritePromptFor(doc)}));
    QCOMPARE(readBytes(other), std::string("other"));

    if (overwrite == QLatin1String("No")) {
        // The command ends there: nothing written, nothing discarded.
        QCOMPARE(seen.size(), 2);
        QVERIFY(!closed);
        QVERIFY(!mayEnd); // the session's end is refused
        QVERIFY(w->isVisible());
        QCOMPARE(readBytes(doc), elsewhere);
        QCOMPARE(w->FileName, doc);
        QCOMPARE(w->Edit->Text(), text);
        QVERIFY(w->Edit->Modified());
        QCOMPARE(w.marker(), QStringLiteral("Modified"));
        QCOMPARE(w->windowTitle(), QStringLiteral("doc.txt - Talvex"));
        // The rest concerns a Yes to overwriting, after which each command finishes what it began.
        return;
    }
    // Saved first whatever the command was, and this has to hold before the old document is
    // replaced or the window closed.
    QCOMPARE(readBytes(doc), text);
    if (how == QLatin1String("New")) {
        QCOMPARE(w->FileName, QString());
        QCOMPARE(w->Edit->Text(), std::string());
    } else if (how == QLatin1String("Open")) {
        QCOMPARE(seen.size(), 3); // the open dialog came, and was cancelled
        QCOMPARE(w->FileName, doc);
        QVERIFY(!w->Edit->Modified());
    } else if (how == QLatin1String("drop")) {
        QCOMPARE(w->FileName, other);
        QCOMPARE(w->Edit->Text(), std::string("other"));
    } else if (how == QLatin1String("session end")) {
        QVERIFY(mayEnd);
        // The save went through, so this session end leaves a clean document, unlike a No to the
        // save prompt, after which it stays modified.
        QVERIFY(!w->Edit->Modified());
    } else {
        // The close box, the close request and Exit end up here, and in each case the window must
        // be gone as well as the request accepted.
        QVERIFY(closed);
        QVERIFY(!w->isVisible());
    }
}

// Makes the program's main function, which creates the application object and runs the class. The
// include after it is needed because the class with Q_OBJECT is defined in a source file, so its
// generated code has to be compiled in here.
QTEST_MAIN(TestFiles)
#include "test_files.moc"
