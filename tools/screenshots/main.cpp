/*
 * Starts the client's windows for a picture run: reads the settings, registers the component,
 * shows the main window and lets ScreenshotRun work inside the event loop. The exit code is 2 for
 * unusable arguments or an unreadable key file, otherwise the one the run ends with.
 */
#include "ScreenshotRun.h"
#include "app/mainwindow/AppWindows.h"
#include "app/mainwindow/TFrmMain.h"
#include "app/startup/AppTitle.h"
#include "component/PowerDnsComponent.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QFile>
#include <QTextStream>

#include <optional>

using namespace Qt::StringLiterals;

namespace {

// The pictures' settings from the command line; the key is read from a file, never given on the command line.
std::optional<ScreenshotRun::Settings> settingsFrom(const QStringList& arguments, QString* error) {
    QCommandLineParser parser;
    parser.setApplicationDescription(u"Saves pictures of the client's windows, connected to a server on 127.0.0.1."_s);
    const QCommandLineOption port(u"port"_s, u"The server's API port."_s, u"PORT"_s);
    const QCommandLineOption keyFile(u"key-file"_s, u"The file that holds the API key."_s, u"FILE"_s);
    const QCommandLineOption zone(u"zone"_s, u"The zone to open (default: the first one listed)."_s, u"NAME"_s);
    const QCommandLineOption recordType(u"record-type"_s, u"The type of the record to open."_s, u"TYPE"_s, u"MX"_s);
    parser.addOptions({port, keyFile, zone, recordType});
    parser.addPositionalArgument(u"folder"_s, u"Where the pictures go."_s);
    // parse() reports errors instead of exiting, which leaves the output to main. Exactly one
    // folder, the port and the key file are required; if one is absent without a parse error, the
    // help text serves as the message.
    if (!parser.parse(arguments) || parser.positionalArguments().size() != 1 || !parser.isSet(port) ||
        !parser.isSet(keyFile)) {
        *error = parser.errorText().isEmpty() ? parser.helpText() : parser.errorText();
        return std::nullopt;
    }
    QFile file(parser.value(keyFile));
    if (!file.open(QIODevice::ReadOnly)) {
        *error = u"cannot read the key file: "_s + file.errorString();
        return std::nullopt;
    }
    ScreenshotRun::Settings settings;
    settings.outputDir = parser.positionalArguments().first();
    settings.port = parser.value(port);
    // Trimmed because a text file often ends with a newline, which would become part of the key.
    settings.apiKey = QString::fromUtf8(file.readAll()).trimmed();
    settings.zone = parser.value(zone);
    settings.recordType = parser.value(recordType);
    return settings;
}

}  // namespace

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    QApplication::setApplicationName(AppTitle::text());
    QString error;
    const std::optional<ScreenshotRun::Settings> settings = settingsFrom(QApplication::arguments(), &error);
    if (!settings) {
        QTextStream(stderr) << error << Qt::endl;
        return 2;
    }
    // Registered before the windows are created and a connection is attempted.
    component::registerPowerDnsComponent();

    AppWindows windows;
    windows.frmMain().show();
    // Declared after the windows it refers to, so it is destroyed before them.
    ScreenshotRun run(windows, *settings);
    run.start();
    const int exitCode = QApplication::exec();
    // The worker is stopped while the windows still exist.
    windows.frmMain().stopWorker();
    return exitCode;
}
