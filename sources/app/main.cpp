#include "app/AppTitle.h"
#include "app/AppWindows.h"
#include "app/ScreenshotRun.h"
#include "app/TFrmMain.h"
#include "component/PowerDnsComponent.h"
#include "platform/CoreDumps.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    // Before the key can be typed: a crash must not write it to disk.
    platform::CoreDumps::disable();
    QApplication application(argc, argv);
    QApplication::setApplicationName(AppTitle::text());
    component::registerPowerDnsComponent();

    AppWindows windows;
    windows.frmMain().show();

    ScreenshotRun::Settings pictures = ScreenshotRun::fromEnvironment();
    std::unique_ptr<ScreenshotRun> screenshotRun;
    if (!pictures.outputDir.isEmpty()) {
        screenshotRun = std::make_unique<ScreenshotRun>(windows, pictures);
        screenshotRun->start();
    }

    const int exitCode = QApplication::exec();
    // The window has closed and asked the worker to stop; let it leave its pass before the windows go.
    windows.frmMain().stopWorker();
    return exitCode;
}
