// The program entry.

#include "MainUnit.h"
#include "platform/Application.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    platform::Application::SetTitle(QStringLiteral("Talvex"));
    TMainForm form(app.arguments().mid(1));
    form.show();
    return app.exec();
}
