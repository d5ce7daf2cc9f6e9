// The About box.

#include "AboutUnit.h"

#include "Resources.h"

#include "platform/Fonts.h"

#include <QDesktopServices>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QUrl>
#include <QVersionNumber>

#include <algorithm>

namespace {

const char* const kHomePage = "https://talvex.example.org/";
const char* const kMailAddress = "talvex@example.org";

QFont dialogFont() { return platform::DesignFont(QStringLiteral("System"), 13); }
QFont labelFont() { return platform::DesignFont(QStringLiteral("MS Sans Serif"), 11); }

QFont linkFont()
{
    QFont font = platform::DesignFont(QStringLiteral("System"), 13, true);
    font.setUnderline(true);
    return font;
}

} // namespace

TAboutBox::TAboutBox(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint
                          | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
{
    InitTalvexResources();
    setObjectName(QStringLiteral("AboutBox"));
    setWindowTitle(tr("About Talvex"));
    setFont(dialogFont());
    setFixedSize(332, 165);

    ProgramIcon = new QLabel(this);
    ProgramIcon->setObjectName(QStringLiteral("ProgramIcon"));
    ProgramIcon->setGeometry(8, 8, 32, 32);
    ProgramIcon->setScaledContents(true);
    ProgramIcon->setPixmap(QPixmap(QStringLiteral(":/icon/talvex-32.xpm")));

    const QFont productFont = platform::DesignFont(QStringLiteral("Arial"), 27, true);
    ProductName = addLabel("ProductName", QStringLiteral("Talvex"), 48, 8, productFont, Qt::black);
    Version = addLabel("Version", VersionText(), 48, 48, labelFont(), Qt::black);
    Copyright = addLabel("Copyright", QStringLiteral("\u00A9 2026 The Talvex authors"), 48, 64, labelFont(),
                         Qt::black);
    WebLabel = addLabel("WebLabel", tr("Visit My Home Page "), 48, 92, labelFont(), Qt::black);
    MailLabel = addLabel("MailLabel", tr("Or Mail Me"), 48, 116, labelFont(), Qt::black);
    HTMLLabel = addLink("HTMLLabel", QLatin1String(kHomePage), 152, 90);
    MailtoLabel = addLink("MailtoLabel", QLatin1String(kMailAddress), 152, 114);

    createOkButton();
    placeLinksAfterCaptions();
}

// Each link follows its caption: a translation longer than the design's
// pushes the links right and widens the box, the OK button keeping to its
// corner, so that every text fits whatever the language.
void TAboutBox::placeLinksAfterCaptions()
{
    constexpr int kDesignedLinkLeft = 152;
    constexpr int kGap = 1; // the web caption ends in a space of its own
    const int captions = std::max(WebLabel->geometry().right(), MailLabel->geometry().right()) + 1;
    const int left = std::max(kDesignedLinkLeft, captions + kGap);
    HTMLLabel->move(left, HTMLLabel->y());
    MailtoLabel->move(left, MailtoLabel->y());
    const int links = std::max(HTMLLabel->geometry().right(), MailtoLabel->geometry().right()) + 1;
    const int width = std::max(minimumWidth(), links + 8);
    const int fromRight = minimumWidth() - OkButton->x();
    setFixedSize(width, height());
    OkButton->move(width - fromRight, OkButton->y());
}

QString TAboutBox::VersionText()
{
    const QVersionNumber version = QVersionNumber::fromString(QLatin1String(TALVEX_VERSION));
    return tr("Version %1.%2").arg(version.majorVersion()).arg(version.minorVersion());
}

// A label sized to its text, as plain text whatever it holds.
QLabel* TAboutBox::addLabel(const char* name, const QString& text, int left, int top, const QFont& font,
                            const QColor& color)
{
    auto* label = new QLabel(this);
    label->setObjectName(QLatin1String(name));
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
    label->move(left, top);
    label->adjustSize();
    return label;
}

// A link is a label that looks like one and reports its clicks here.
QLabel* TAboutBox::addLink(const char* name, const QString& text, int left, int top)
{
    QLabel* label = addLabel(name, text, left, top, linkFont(), Qt::blue);
    label->setCursor(Qt::PointingHandCursor);
    label->installEventFilter(this);
    return label;
}

void TAboutBox::createOkButton()
{
    OkButton = new QPushButton(tr("OK"), this);
    OkButton->setObjectName(QStringLiteral("OkButton"));
    OkButton->setIcon(style()->standardIcon(QStyle::SP_DialogOkButton, nullptr, OkButton));
    OkButton->setFont(labelFont());
    OkButton->setGeometry(248, 138, 77, 25);
    OkButton->setDefault(true);
    connect(OkButton, &QPushButton::clicked, this, &QDialog::accept);
}

void TAboutBox::HTMLLabelClick()
{
    QDesktopServices::openUrl(QUrl(HTMLLabel->text()));
}

void TAboutBox::MailtoLabelClick()
{
    QDesktopServices::openUrl(QUrl(QStringLiteral("mailto:") + MailtoLabel->text()));
}

// A click is a left button released over the link it was pressed on.
bool TAboutBox::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonRelease) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        auto* label = static_cast<QLabel*>(watched);
        if (mouse->button() == Qt::LeftButton && label->rect().contains(mouse->position().toPoint())) {
            if (label == HTMLLabel)
                HTMLLabelClick();
            else if (label == MailtoLabel)
                MailtoLabelClick();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// OK is the default button but not a cancel button: Escape leaves the box open.
void TAboutBox::keyPressEvent(QKeyEvent* event)
{
    if (event->matches(QKeySequence::Cancel)) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

// Each showing starts afresh: centred, with OK focused.
void TAboutBox::showEvent(QShowEvent* event)
{
    centreOnScreen();
    OkButton->setFocus();
    QDialog::showEvent(event);
}

// Centred on the screen, not on the main window.
void TAboutBox::centreOnScreen()
{
    QRect frame = frameGeometry();
    frame.moveCenter(screen()->availableGeometry().center());
    move(frame.topLeft());
}
