// The program entry.

#include "AboutUnit.h"
#include "MainUnit.h"
#include "platform/Application.h"
#include "platform/FileNames.h"

#include <QApplication>

#include <cstdio>
#include <cstring>

// "--version" as the first argument answers without opening a window (nor
// needing a display); any other first argument is the file to open.
static bool askedForVersion(int argc, char* argv[])
{
    return argc >= 2 && std::strcmp(argv[1], "--version") == 0;
}

int main(int argc, char* argv[])
{
    if (askedForVersion(argc, argv)) {
        std::printf("Talvex %s\n", TALVEX_VERSION);
        return 0;
    }
    QApplication app(argc, argv);
    QApplication::setApplicationVersion(QStringLiteral(TALVEX_VERSION));
    // Lets the desktop match the window to its installed entry and icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("org.example.talvex"));
    platform::Application::SetTitle(QStringLiteral("Talvex"));
    // The toolkit has taken its own options out of argv by now.
    TMainForm MainForm(platform::CommandLineArguments(argc, argv));
    TAboutBox AboutBox(&MainForm); // hidden until the About command
    MainForm.AboutBox = &AboutBox;
    MainForm.show();
    return app.exec();
}
