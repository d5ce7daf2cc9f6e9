// The About box: its controls, its keys, its links and how the main window
// shows it.

#include "AboutUnit.h"
#include "MainUnit.h"
#include "TestSupport.h"
#include "Translations.h"
#include "platform/Application.h"

#include <QAction>
#include <QDesktopServices>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QUrl>

using testsupport::whenModal;

namespace {

// Stands in for the desktop's default programs.
class UrlRecorder : public QObject {
    Q_OBJECT
public:
    // Addresses in the order they were opened. One recorder serves the whole run, so init()
    // empties the list before each test function and each data row.
    QList<QUrl> urls;
public slots:
    // QDesktopServices looks this slot up by the name "open" at run time, so renaming it or
    // changing its QUrl parameter would still compile, but no address would be recorded.
    void open(const QUrl& url) { urls.append(url); }
};

// The window and its About box, wired as the program entry wires them.
struct Program {
    TMainForm MainForm;
    // Declared after MainForm because it takes that window's address. Members are destroyed in
    // reverse order, so the box goes first and never outlives the window it was given.
    TAboutBox AboutBox{&MainForm};
    // MainForm keeps a plain pointer to a member of the same struct, so a Program has to stay
    // where it was built.
    Program() { MainForm.AboutBox = &AboutBox; }
};

// The QVERIFY in here returns from this helper alone. When the window never becomes active the
// test is marked as failed, but the caller carries on with its next line.
void showAndActivate(QWidget& widget)
{
    widget.show();
    // Activation is granted by the window system some time after show(). Focus checks and key
    // clicks that come before it would find no focus widget.
    QVERIFY(QTest::qWaitForWindowActive(&widget));
}

// Compares whole pixels with no tolerance. The frame is counted in, so a title bar shifts the
// client area but not the result, and the available area leaves out desktop panels.
bool isCentredOnScreen(const QWidget& window)
{
    return window.frameGeometry().center() == window.screen()->availableGeometry().center();
}

} // namespace

class TestAbout : public QObject {
    Q_OBJECT
    UrlRecorder desktop;

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void theBoxIsAFixedCentredDialog();
    void labels_data();
    void labels();
    void labelsNeitherOverlapNorLeaveTheBox_data();
    void labelsNeitherOverlapNorLeaveTheBox();
    void programIcon();
    void okButtonIsTheFocusedDefault();
    void keys_data();
    void keys();
    void linksOpenTheirAddresses_data();
    void linksOpenTheirAddresses();
    void onlyACompleteLeftClickFollowsALink_data();
    void onlyACompleteLeftClickFollowsALink();
    void linksAreBuiltFromTheLabelsText();
    void aboutCommandShowsTheBoxModally();
    void openingTwiceShowsTheSameBoxAfresh();
};

void TestAbout::initTestCase()
{
    // Runs once before the first test, so the title is in place when the first box is built.
    platform::Application::SetTitle(QStringLiteral("Talvex"));
    // The handlers hold for the whole process: from here on QDesktopServices::openUrl() calls the
    // recorder for these two schemes and starts no browser or mail program. Other schemes would
    // still reach the desktop.
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &desktop, "open");
    QDesktopServices::setUrlHandler(QStringLiteral("mailto"), &desktop, "open");
}

void TestAbout::init()
{
    desktop.urls.clear();
}

void TestAbout::cleanupTestCase()
{
    // The recorder is a member of this test object while the handlers belong to the process, so
    // they are taken off before the object goes.
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    QDesktopServices::unsetUrlHandler(QStringLiteral("mailto"));
}

void TestAbout::theBoxIsAFixedCentredDialog()
{
    Program program;
    TAboutBox& box = program.AboutBox;
    // Checked before anything is shown. The program builds the box together with its window, so a
    // box that showed itself would pop up at start.
    QVERIFY2(!box.isVisible(), "created hidden");
    QCOMPARE(box.windowTitle(), QStringLiteral("About Talvex"));
    QCOMPARE(box.font().pixelSize(), 13);
    QVERIFY(!(box.windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
    QVERIFY(box.windowFlags() & Qt::WindowCloseButtonHint);

    program.MainForm.show();
    program.MainForm.move(0, 0); // the box centres on the screen, not on the window
    showAndActivate(box);
    // Equal minimum, maximum and actual sizes are what make the box fixed: the user has no room to
    // resize it.
    QCOMPARE(box.size(), QSize(332, 165));
    QCOMPARE(box.minimumSize(), QSize(332, 165));
    QCOMPARE(box.maximumSize(), QSize(332, 165));
    QVERIFY2(isCentredOnScreen(box), qPrintable(QStringLiteral("box at %1,%2")
                                                    .arg(box.frameGeometry().x())
                                                    .arg(box.frameGeometry().y())));
}

// A row's name is the label's object name, by which labels() finds it. Positions are the label's
// top left corner inside its parent, and one flag stands for all the marks of a link.
void TestAbout::labels_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QPoint>("position");
    QTest::addColumn<int>("pixelSize");
    QTest::addColumn<bool>("link"); // bold, underlined, blue, hand cursor

    const QString copyright = QStringLiteral("\u00A9 2026 The Talvex authors");
    QTest::newRow("ProductName") << "ProductName" << "Talvex" << QPoint(48, 8) << 27 << false;
    QTest::newRow("Version") << "Version" << "Version 1.0" << QPoint(48, 48) << 11 << false;
    QTest::newRow("Copyright") << "Copyright" << copyright << QPoint(48, 64) << 11 << false;
    // The blank at the end belongs to the label's text. The overlap test compares with the same
    // string, blank included, so the two have to change together.
    QTest::newRow("WebLabel") << "WebLabel" << "Visit My Home Page " << QPoint(48, 92) << 11 << false;
    QTest::newRow("MailLabel") << "MailLabel" << "Or Mail Me" << QPoint(48, 116) << 11 << false;
    QTest::newRow("HTMLLabel") << "HTMLLabel" << "https://talvex.example.org/" << QPoint(152, 90) << 13 << true;
    QTest::newRow("MailtoLabel") << "MailtoLabel" << "talvex@example.org" << QPoint(152, 114) << 13 << true;
}

void TestAbout::labels()
{
    QFETCH(QString, name);
    QFETCH(QString, text);
    QFETCH(QPoint, position);
    QFETCH(int, pixelSize);
    QFETCH(bool, link);

    TAboutBox box;
    showAndActivate(box);
    // A lookup by object name, so the test fails here, before it reads a null pointer, when a
    // label was renamed or left out.
    auto* label = box.findChild<QLabel*>(name);
    QVERIFY(label);
    QCOMPARE(label->text(), text);
    // Plain text means QLabel itself finds no link in it. The look and the hand cursor checked
    // below, and the clicks tested further down, therefore have to come from the box.
    QCOMPARE(label->textFormat(), Qt::PlainText);
    QCOMPARE(label->pos(), position);
    QCOMPARE(label->font().pixelSize(), pixelSize);
    // The product name is bold too; the links add underline, blue and the hand.
    QCOMPARE(label->font().bold(), link || name == QLatin1String("ProductName"));
    QCOMPARE(label->font().underline(), link);
    QCOMPARE(label->palette().color(QPalette::WindowText), link ? QColor(Qt::blue) : QColor(Qt::black));
    QCOMPARE(label->cursor().shape(), link ? Qt::PointingHandCursor : Qt::ArrowCursor);
    // Sized to its text: nothing cut off.
    QVERIFY(label->width() >= label->sizeHint().width());
    QVERIFY(label->height() >= label->sizeHint().height());
}

// The design places each link right after its caption; a font wider than the
// designed one, or a longer translation, would push text into its neighbour
// or past the border.
void TestAbout::labelsNeitherOverlapNorLeaveTheBox_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::newRow("English") << QLocale(QLocale::English, QLocale::UnitedStates);
    QTest::newRow("Russian") << QLocale(QLocale::Russian, QLocale::Russia);
}

void TestAbout::labelsNeitherOverlapNorLeaveTheBox()
{
    QFETCH(QLocale, locale);
    // Built before the box, since the next check wants translated text as soon as the box exists.
    // Locals are destroyed in reverse order, so it also outlives the box.
    const Translations translations(locale);
    TAboutBox box;
    // Without this the Russian row would pass on English texts if no translation were found, and
    // would measure nothing new.
    QVERIFY(locale.language() == QLocale::English || box.WebLabel->text() != QStringLiteral("Visit My Home Page "));
    showAndActivate(box);
    // QFontInfo names the font really in use, which may differ from the one asked for. The failure
    // messages carry it because the widths depend on it.
    const QString family = QFontInfo(box.WebLabel->font()).family();
    const QList<QWidget*> controls = {box.ProgramIcon, box.ProductName, box.Version, box.Copyright,
                                      box.WebLabel, box.MailLabel, box.HTMLLabel, box.MailtoLabel,
                                      box.OkButton};
    for (QWidget* control : controls) {
        // geometry() is relative to the parent widget, so comparing it with the box's own
        // rectangle takes the controls to be direct children of the box.
        QVERIFY2(box.rect().contains(control->geometry()),
                 qPrintable(control->objectName() + QStringLiteral(" leaves the box in ") + family));
        // Compares all pairs, in both orders. A control is left out against itself, because a
        // rectangle that isn't empty intersects itself.
        for (QWidget* other : controls)
            QVERIFY2(control == other || !control->geometry().intersects(other->geometry()),
                     qPrintable(control->objectName() + QStringLiteral(" overlaps ") + other->objectName()
                                + QStringLiteral(" in ") + family));
    }
}

void TestAbout::programIcon()
{
    TAboutBox box;
    QCOMPARE(box.ProgramIcon->geometry(), QRect(8, 8, 32, 32));
    QVERIFY(box.ProgramIcon->hasScaledContents());
    const QImage expected(QStringLiteral(":/icon/talvex-32.xpm"));
    // Checks the resource first, so that a missing icon file is reported as such and not as a
    // difference between two pictures.
    QVERIFY(!expected.isNull());
    // QImage takes format into account when comparing, so both sides are brought to one format and
    // only the pixels decide.
    QCOMPARE(box.ProgramIcon->pixmap().toImage().convertToFormat(QImage::Format_ARGB32),
             expected.convertToFormat(QImage::Format_ARGB32));
}

void TestAbout::okButtonIsTheFocusedDefault()
{
    TAboutBox box;
    showAndActivate(box);
    QCOMPARE(box.OkButton->geometry(), QRect(248, 138, 77, 25));
    QCOMPARE(box.OkButton->text(), QStringLiteral("OK"));
    QVERIFY2(!box.OkButton->icon().isNull(), "the OK button shows its glyph");
    QCOMPARE(box.OkButton->font().pixelSize(), 11);
    QVERIFY(box.OkButton->isDefault());
    // The application has a focus widget only while one of its windows is active, which is why
    // showAndActivate() comes first.
    QCOMPARE(QApplication::focusWidget(), box.OkButton);
}

void TestAbout::keys_data()
{
    QTest::addColumn<Qt::Key>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<bool>("closes");

    QTest::newRow("Return") << Qt::Key_Return << Qt::KeyboardModifiers() << true;
    // The keypad's key differs from Return in both its code and its modifier, so it needs a row of
    // its own.
    QTest::newRow("keypad Enter") << Qt::Key_Enter << Qt::KeyboardModifiers(Qt::KeypadModifier) << true;
    QTest::newRow("Space on OK") << Qt::Key_Space << Qt::KeyboardModifiers() << true;
    // QDialog by itself closes on Escape. This row holds the box to staying open, and
    // aboutCommandShowsTheBoxModally() checks the same while the command runs.
    QTest::newRow("Escape") << Qt::Key_Escape << Qt::KeyboardModifiers() << false;
    QTest::newRow("a letter") << Qt::Key_A << Qt::KeyboardModifiers() << false;
}

void TestAbout::keys()
{
    QFETCH(Qt::Key, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(bool, closes);

    TAboutBox box;
    showAndActivate(box);
    // Keys go to the widget with the focus, as real ones do. Space closes the box because the
    // focus is on OK, while a key that widget ignores travels on to the dialog.
    QWidget* focus = QApplication::focusWidget();
    QVERIFY(focus);
    QTest::keyClick(focus, key, modifiers);
    QCOMPARE(box.isVisible(), !closes);
    // A box that is still open has no outcome yet, so the result is read just for the keys that
    // close it.
    if (closes)
        QCOMPARE(box.result(), int(QDialog::Accepted));
}

void TestAbout::linksOpenTheirAddresses_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QUrl>("url");

    QTest::newRow("home page") << "HTMLLabel" << QUrl(QStringLiteral("https://talvex.example.org/"));
    QTest::newRow("mail") << "MailtoLabel" << QUrl(QStringLiteral("mailto:talvex@example.org"));
}

void TestAbout::linksOpenTheirAddresses()
{
    QFETCH(QString, name);
    QFETCH(QUrl, url);

    TAboutBox box;
    showAndActivate(box);
    auto* label = box.findChild<QLabel*>(name);
    QVERIFY(label);
    QTest::mouseClick(label, Qt::LeftButton, {}, label->rect().center());
    // Compares the whole list, so an address opened twice by a single click fails too.
    QCOMPARE(desktop.urls, QList<QUrl>{url});
    QVERIFY2(box.isVisible(), "the box stays open while a link is followed");
}

void TestAbout::onlyACompleteLeftClickFollowsALink_data()
{
    QTest::addColumn<Qt::MouseButton>("button");
    QTest::addColumn<QPoint>("releaseOffset"); // from the label's centre
    QTest::addColumn<int>("opened");

    QTest::newRow("left click") << Qt::LeftButton << QPoint(0, 0) << 1;
    QTest::newRow("right click") << Qt::RightButton << QPoint(0, 0) << 0;
    // Forty pixels below the centre of a label with 13 pixel text is well outside it, which makes
    // this a press that the user takes back by dragging away.
    QTest::newRow("released off the link") << Qt::LeftButton << QPoint(0, 40) << 0;
}

void TestAbout::onlyACompleteLeftClickFollowsALink()
{
    QFETCH(Qt::MouseButton, button);
    QFETCH(QPoint, releaseOffset);
    QFETCH(int, opened);

    TAboutBox box;
    showAndActivate(box);
    const QPoint centre = box.HTMLLabel->rect().center();
    QTest::mousePress(box.HTMLLabel, button, {}, centre);
    // The release goes to the label even when its position lies outside, as Qt delivers it to the
    // widget that took the press. The label's side has to compare the position itself.
    QTest::mouseRelease(box.HTMLLabel, button, {}, centre + releaseOffset);
    QCOMPARE(int(desktop.urls.size()), opened);
}

// The links open whatever their labels say.
void TestAbout::linksAreBuiltFromTheLabelsText()
{
    TAboutBox box;
    showAndActivate(box);
    // The texts change after the box is built and shown, so an address worked out earlier, at
    // construction, would fail the comparison. The mail label holds a bare address and the
    // "mailto:" is added on the way.
    box.HTMLLabel->setText(QStringLiteral("https://other.example.net/page"));
    box.MailtoLabel->setText(QStringLiteral("someone@other.example.net"));
    QTest::mouseClick(box.HTMLLabel, Qt::LeftButton, {}, box.HTMLLabel->rect().center());
    QTest::mouseClick(box.MailtoLabel, Qt::LeftButton, {}, box.MailtoLabel->rect().center());
    const QList<QUrl> expected = {QUrl(QStringLiteral("https://other.example.net/page")),
                                  QUrl(QStringLiteral("mailto:someone@other.example.net"))};
    QCOMPARE(desktop.urls, expected);
}

void TestAbout::aboutCommandShowsTheBoxModally()
{
    Program program;
    showAndActivate(program.MainForm);
    // What the callback sees is stored here and checked after whenModal() returns. A failing
    // QVERIFY inside the callback would leave it at once, with the dialog still open and the
    // command still waiting.
    bool commandReturned = false;
    QWidget* modal = nullptr;
    bool modalWhileOpen = false;
    QWidget* focus = nullptr;
    bool escapeKeptItOpen = false;
    const bool opened = whenModal(
        [&](QWidget* widget) {
            modal = widget;
            // commandReturned is still false here only if trigger() is waiting inside the dialog.
            // A box shown without waiting would have let the next statement set it.
            modalWhileOpen = !commandReturned && widget->windowModality() == Qt::ApplicationModal;
            (void)QTest::qWaitFor([&] { return QApplication::focusWidget() == program.AboutBox.OkButton; }, 2000);
            // The wait above may time out after two seconds. Its result is dropped because the
            // focus is read again here and compared at the end.
            focus = QApplication::focusWidget();
            QWidget* keyboard = focus ? focus : widget;
            // Escape comes first, since Return closes the box. If Escape closed it,
            // escapeKeptItOpen records that before the second key is sent.
            QTest::keyClick(keyboard, Qt::Key_Escape);
            escapeKeptItOpen = widget->isVisible();
            QTest::keyClick(keyboard, Qt::Key_Return);
            if (widget->isVisible()) // never leave the command waiting
                program.AboutBox.reject();
        },
        [&] {
            program.MainForm.AboutItem->trigger();
            commandReturned = true;
        });
    QVERIFY2(opened, "the About command opens a modal dialog");
    QCOMPARE(modal, &program.AboutBox);
    QVERIFY2(modalWhileOpen, "the command waits while the box is open, and the box is application modal");
    QCOMPARE(focus, program.AboutBox.OkButton);
    QVERIFY(escapeKeptItOpen);
    QCOMPARE(program.AboutBox.result(), int(QDialog::Accepted));
    QVERIFY(commandReturned);
    QVERIFY(!program.AboutBox.isVisible());
}

// It keeps no state: moved away the first time, it opens centred again.
void TestAbout::openingTwiceShowsTheSameBoxAfresh()
{
    Program program;
    showAndActivate(program.MainForm);
    QList<QWidget*> shown;
    QList<bool> centred;
    for (int time = 0; time < 2; ++time) {
        const bool opened = whenModal(
            [&](QWidget* widget) {
                shown.append(widget);
                centred.append(isCentredOnScreen(*widget));
                // Leaves the box off centre for the next round. Were the place remembered, the
                // second entry in centred would be false.
                widget->move(5, 5);
                program.AboutBox.OkButton->click();
            },
            [&] { program.MainForm.AboutItem->trigger(); });
        QVERIFY(opened);
    }
    // The extra parentheses keep the commas inside the braces from being read as separate macro
    // arguments.
    QCOMPARE(shown, (QList<QWidget*>{&program.AboutBox, &program.AboutBox}));
    QCOMPARE(centred, (QList<bool>{true, true}));
}

QTEST_MAIN(TestAbout)
#include "test_about.moc"
