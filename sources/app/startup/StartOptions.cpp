/*
 * Turns the command line into a set of choices and carries it out. parse() either fills the
 * options or ends early with an outcome and a text, for help, the version or a refusal. answer()
 * prints that text and gives the exit code, while applyTo() hands the options to the main window.
 * Profile, port, group, key file and CA file are checked while parsing, and the first one that
 * fails decides the message. A profile, group or CA file that is not given stays unset, and
 * applyTo() skips it.
 */
#include "app/startup/StartOptions.h"

#include "VarnelVersion.h"
#include "app/mainwindow/TFrmMain.h"
#include "app/profiles/ProfileCommands.h"
#include "app/profiles/ProfileStore.h"
#include "app/startup/AppTitle.h"
#include "platform/StrictInt32.h"
#include "platform/TrustedAuthorities.h"
#include "worker/ConvertError.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>

#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

const QString DefaultProgramName = u"varnel-client"_s;

// Takes the file name without its folders: "/opt/tools/client" gives "client". An empty list, or a
// first argument without a file name, gives the default.
QString programNameOf(const QStringList& arguments) {
    const QString name = arguments.isEmpty() ? QString() : QFileInfo(arguments.constFirst()).fileName();
    return name.isEmpty() ? DefaultProgramName : name;
}

// The number as the Port box shows it (a sign or leading zeros dropped), or nothing when it is no port: the same
// strict reading as --group's, blanks included.
std::optional<QString> portText(const QString& text) {
    constexpr qint32 LowestPort = 1;
    constexpr qint32 HighestPort = 65535;
    const std::optional<qint32> value = platform::strictInt32(text);
    if (!value || *value < LowestPort || *value > HighestPort) {
        return std::nullopt;
    }
    // Written back from the number, so "0443" becomes "443"; 0 and 65536 have been turned away
    // above.
    return QString::number(*value);
}

// Works on its own copy and takes off both kinds of break in whatever order they come: "abc\r\n"
// becomes "abc". Blanks at the end and breaks inside the text stay.
QString withoutTrailingLineBreaks(QString text) {
    while (text.endsWith(u'\n') || text.endsWith(u'\r')) {
        text.chop(1);
    }
    return text;
}

}  // namespace

StartOptions StartOptions::parse(const QStringList& arguments) {
    const QString programName = programNameOf(arguments);
    QCommandLineParser parser;
    parser.setApplicationDescription(
        u"Manages the DNS zones and records of a PowerDNS Authoritative server through its HTTP API."_s);
    const QCommandLineOption help({u"h"_s, u"help"_s}, u"Shows this help and ends."_s);
    const QCommandLineOption version(u"version"_s, u"Shows the program's version and ends."_s);
    const QCommandLineOption profile(
        u"profile"_s,
        QCoreApplication::translate("StartOptions",
                                    "Fills the connection from the saved server profile NAME (File > Servers...): "
                                    "its server, port, group, CA file and remembered key; the other options "
                                    "take precedence over its values."),
        u"NAME"_s);
    const QCommandLineOption server(u"server"_s, u"The server's IPv4 address (alone or after http:// or https://)."_s,
                                    u"ADDRESS"_s);
    const QCommandLineOption port(u"port"_s, u"The port of the server's HTTP API."_s, u"PORT"_s);
    const QCommandLineOption group(u"group"_s, u"The group whose zones are listed (a whole number)."_s, u"ID"_s);
    const QCommandLineOption keyFile(u"key-file"_s,
                                     u"Reads the API key from FILE (line breaks at its end are dropped); the key "
                                     u"itself is never taken on the command line, where others could read it."_s,
                                     u"FILE"_s);
    const QCommandLineOption caFile(u"ca-file"_s,
                                    u"Trusts the certificate authorities in FILE (PEM) besides the system's for "
                                    u"https:// servers, for this run; File > CA File remembers one."_s,
                                    u"FILE"_s);
    const QCommandLineOption connect(u"connect"_s, u"Connects as soon as the window shows."_s);
    parser.addOptions({profile, server, port, group, keyFile, caFile, connect, help, version});

    // The parser's parse() only reports an error, where its process() would print it and end the
    // program. A refusal can thus leave by the same way as help and version, through answer().
    if (!parser.parse(arguments)) {
        return refused(programName, parser.errorText());
    }
    if (!parser.positionalArguments().isEmpty()) {
        return refused(programName, u"Unexpected argument '"_s + parser.positionalArguments().constFirst() + u"'."_s);
    }
    StartOptions options;
    // Help and version are answered before the values are looked at, so "--help --port 0" shows
    // the help. An unknown option or a stray argument has been refused by now, even beside --help.
    if (parser.isSet(help)) {
        options.m_outcome = Outcome::PrintHelp;
        options.m_text = helpText(programName, parser.helpText());
        return options;
    }
    if (parser.isSet(version)) {
        options.m_outcome = Outcome::PrintVersion;
        options.m_text = AppTitle::text() + u' ' + QStringLiteral(VARNEL_VERSION);
        return options;
    }
    if (parser.isSet(profile)) {
        const std::optional<ServerProfile> saved = ProfileStore::find(parser.value(profile));
        if (!saved) {
            return refused(
                programName,
                QCoreApplication::translate("StartOptions", "Unknown server profile: %1").arg(parser.value(profile)));
        }
        // Only the name is kept, as the store spells it; applyTo() passes it to the window's
        // profile commands.
        options.m_profile = saved->name;
    }
    if (parser.isSet(server)) {
        options.m_server = parser.value(server);
    }
    if (parser.isSet(port)) {
        options.m_port = portText(parser.value(port));
        if (!options.m_port) {
            return refused(programName, QCoreApplication::translate("StartOptions",
                                                                    "--port needs a whole number from 1 to 65535, "
                                                                    "not '%1'.")
                                            .arg(parser.value(port)));
        }
    }
    if (parser.isSet(group)) {
        try {
            // toInt32() reports a bad number by throwing. Only ConvertError becomes a refusal;
            // another exception would leave parse().
            options.m_groupId = ConvertError::toInt32(parser.value(group));
        } catch (const ConvertError&) {
            return refused(programName, u"--group needs a whole number from -2147483648 to 2147483647, not '"_s +
                                            parser.value(group) + u"'."_s);
        }
    }
    if (parser.isSet(keyFile)) {
        QString error;
        // The key is read now and not when connecting, so that an unreadable or empty key file is
        // refused before the options are applied to a window.
        options.m_key = readKeyFile(parser.value(keyFile), &error);
        if (!options.m_key) {
            return refused(programName, error);
        }
    }
    if (parser.isSet(caFile)) {
        // Made absolute so that the path no longer depends on the working directory; the refusal
        // below still quotes it as the user typed it.
        const QString path = QFileInfo(parser.value(caFile)).absoluteFilePath();
        const QString problem = platform::TrustedAuthorities::problemWithFile(path);
        if (!problem.isEmpty()) {
            return refused(programName,
                           u"cannot use the CA file '"_s + parser.value(caFile) + u"': "_s + problem + u"."_s);
        }
        options.m_caFile = path;
    }
    options.m_connect = parser.isSet(connect);
    return options;
}

QStringList StartOptions::argumentsOf(int argc, const char* const* argv) {
    QStringList arguments;
    arguments.reserve(argc);
    for (int i = 0; i < argc; ++i) {
        // Decoded from the system's local encoding. The program's own name stays first in the
        // list, where parse() and Qt's parser expect it.
        arguments.append(QString::fromLocal8Bit(argv[i]));
    }
    return arguments;
}

int StartOptions::answer() const {
    if (!m_text.isEmpty()) {
        // A refusal goes to the error stream, so that it does not mix with the help or version
        // text on standard output.
        std::FILE* stream = m_outcome == Outcome::Refuse ? stderr : stdout;
        // The converted bytes are a temporary that lives until the end of this statement, just
        // long enough for fputs() to read them.
        std::fputs((m_text + u'\n').toLocal8Bit().constData(), stream);
        std::fflush(stream);
    }
    return exitCode();
}

void StartOptions::applyTo(TFrmMain& window) const {
    // The profile first: what the other options give goes over its values.
    if (m_profile) {
        window.profileCommands().choose(*m_profile);
    }
    // Called whether or not these options were given; an unset port or key is passed on as an
    // empty optional.
    window.presetConnection(m_server, m_port, m_key);
    if (m_groupId) {
        window.useGroupId(*m_groupId);
    }
    if (m_caFile) {
        window.useCaFileForThisRun(*m_caFile);
    }
    // Last, so that the profile, address, key, group and CA file are in place before the
    // connection is asked for.
    if (m_connect) {
        window.connectSoon();
    }
}

StartOptions StartOptions::refused(const QString& programName, const QString& message) {
    StartOptions options;
    options.m_outcome = Outcome::Refuse;
    // The program's name goes in front, as command-line tools do: "client: Unexpected argument
    // 'x'."
    options.m_text = programName + u": "_s + message;
    return options;
}

// Gives the key, or nothing with the reason in *error. *error is written on failure only, and the
// pointer must not be null.
std::optional<QString> StartOptions::readKeyFile(const QString& path, QString* error) {
    const QString cannotRead = u"cannot read the key file '"_s + path + u"': "_s;
    if (QFileInfo(path).isDir()) {
        *error = cannotRead + u"it is a folder."_s;
        return std::nullopt;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = cannotRead + file.errorString() + u"."_s;
        return std::nullopt;
    }
    // Read as UTF-8. A file of nothing but line breaks comes out empty here and is refused below
    // like an empty file.
    const QString key = withoutTrailingLineBreaks(QString::fromUtf8(file.readAll()));
    if (key.isEmpty()) {
        *error = u"the key file '"_s + path + u"' holds no key."_s;
        return std::nullopt;
    }
    return key;
}

// The parser names the program only once an application object exists; the usage line is written here instead.
QString StartOptions::helpText(const QString& programName, const QString& parserHelp) {
    // The first line is the parser's own usage line. Cutting at its line break, not after it,
    // keeps that break to end the new usage line. The breaks at the end go, so that one blank line
    // sets off the paragraph added next.
    const qsizetype firstLineEnd = parserHelp.indexOf(u'\n');
    return u"Usage: "_s + programName + u" [options]"_s + withoutTrailingLineBreaks(parserHelp.mid(firstLineEnd)) +
           u"\n\nA connection that worked (server, port and group, never the key) is remembered\n"
           u"for the next start, as is the CA file chosen in File > CA File; the options above\n"
           u"take precedence over them."_s +
           QCoreApplication::translate(
               "StartOptions",
               "\n\nServer profiles are saved in File > Servers...; the one last connected with is\n"
               "offered at the next start. A profile's key is kept only in the desktop's\n"
               "secret store, never in a file.");
}
