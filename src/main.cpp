// The program entry.

#include "AboutUnit.h"
#include "MainUnit.h"
#include "Translations.h"
#include "files/FileNames.h"
#include "platform/Application.h"

#include <QApplication>

#include <cstdio>
#include <cstring>

static const char kUsage[] = QT_TRANSLATE_NOOP("main",
    "Usage: talvex [FILE]\n"
    "       talvex [TOOLKIT OPTIONS] -- FILE\n"
    "Opens FILE in the Talvex editor; without FILE, an empty document.\n"
    "FILE may be Windows-1251, UTF-8 with or without BOM, KOI8-R, DOS 866,\n"
    "ISO-8859-5 or Mac Cyrillic text: its encoding is found on opening.\n"
    "Everything after \"--\" is a file name, even when it begins with \"-\"\n"
    "like the toolkit's options (-style NAME, -reverse).\n"
    "\n"
    "  --help       print this help and exit\n"
    "  --version    print the version and exit\n");

// "--help" and "--version" as the first argument answer without opening a
// window (nor needing a display); "talvex -- --help" opens a file of that name.
static bool askedFor(const char* option, int argc, char* argv[])
{
    return argc >= 2 && std::strcmp(argv[1], option) == 0;
}

int main(int argc, char* argv[])
{
    if (askedFor("--version", argc, argv)) {
        std::printf("Talvex %s\n", TALVEX_VERSION);
        return 0;
    }
    if (askedFor("--help", argc, argv)) {
        std::fputs(TranslatedText("main", kUsage).toLocal8Bit().constData(), stdout);
        return 0;
    }
    files::CommandLine commandLine(argc, argv);
    QApplication app(commandLine.ToolkitArgc(), commandLine.ToolkitArgv());
    const Translations translations; // before any window is made
    QApplication::setApplicationVersion(QStringLiteral(TALVEX_VERSION));
    // Lets the desktop match the window to its installed entry and icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("org.example.talvex"));
    platform::Application::SetTitle(QStringLiteral("Talvex"));
    // The toolkit has taken its own options out of its part by now.
    TMainForm MainForm(commandLine.Files());
    TAboutBox AboutBox(&MainForm); // hidden until the About command
    MainForm.AboutBox = &AboutBox;
    MainForm.show();
    return app.exec();
}
