#include "app/mainwindow/TFrmMain.h"
#include "app/mainwindow/WindowSet.h"
#include "app/startup/AppTitle.h"
#include "app/startup/StartOptions.h"
#include "component/PowerDnsComponent.h"
#include "platform/CoreDumps.h"
#include "platform/LargeBlocks.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    // Before the key can be read or typed: a crash must not write it to disk.
    platform::CoreDumps::disable();
    platform::LargeBlocks::returnToSystem();
    // Answered before there is an application object: help, version and errors need no display.
    const StartOptions options = StartOptions::parse(StartOptions::argumentsOf(argc, argv));
    if (options.outcome() != StartOptions::Outcome::OpenWindow) {
        return options.answer();
    }
    QApplication application(argc, argv);
    QApplication::setApplicationName(AppTitle::text());
    // Desktops match the window to the installed entry (and its icon) by this name.
    QGuiApplication::setDesktopFileName(QStringLiteral("org.varnel.VarnelClient"));
    component::registerPowerDnsComponent();

    WindowSet windows;
    TFrmMain& first = windows.open();
    options.applyTo(first);
    first.show();

    const int exitCode = QApplication::exec();
    // The windows have closed and asked their workers to stop; let them leave their passes before the windows go.
    windows.stopWorkers();
    return exitCode;
}
