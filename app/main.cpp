#include "startup/Startup.h"

#ifdef TESSAVIEW_HAS_UI
#include "startup/WindowModule.h"
#endif

#include <QCoreApplication>
#include <QStringList>

#include <clocale>
#include <memory>

int main(int argc, char* argv[])
{
    StartupHooks hooks;
    std::unique_ptr<QCoreApplication> app;
#ifdef TESSAVIEW_HAS_UI
    // Only a start that may show something loads the windows.
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    if (StartWantsWidgets(arguments))
        app = StartWindowApplication(argc, argv, hooks);
    else
        hooks = WindowlessStartupHooks();
#endif
    if (!app)
        app = std::make_unique<QCoreApplication>(argc, argv);
    // The reasons the system gives for a failure (a file that cannot be
    // opened, a library that cannot be loaded) come in English, as the
    // program's own do, and the language files translate them into the
    // language the user chose; the application took the user's locale for
    // everything else.
    std::setlocale(LC_MESSAGES, "C");
    return Main(QCoreApplication::arguments().mid(1), hooks);
}
