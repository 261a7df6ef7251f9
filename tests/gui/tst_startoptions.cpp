#include "VarnelVersion.h"
#include "app/profiles/ProfileStore.h"
#include "app/startup/StartOptions.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

const QString Program = u"varnel-client"_s;
const QString Key = u"s3cret key"_s;
const QString Folder = u"%dir%"_s;  // stands for the test's folder of key files

using Outcome = StartOptions::Outcome;

}  // namespace

Q_DECLARE_METATYPE(StartOptions::Outcome)

// The command line: what each option gives, and the one-line refusals. Also the built program's answers to --help,
// --version and a wrong option, which must come without a display.
class TestStartOptions : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void parse_data();
    void parse();
    void refuse_data();
    void refuse();
    void profile_data();
    void profile();
    void caFile_data();
    void caFile();
    void programAnswersWithoutDisplay_data();
    void programAnswersWithoutDisplay();

private:
    void writeKeyFile(const QString& name, const QByteArray& content) const;
    QStringList withFolder(const QStringList& arguments) const;

    QTemporaryDir m_dir;
};

void TestStartOptions::initTestCase() {
    QVERIFY(m_dir.isValid());
    writeKeyFile(u"crlf"_s, Key.toUtf8() + "\r\n");
    writeKeyFile(u"plain"_s, Key.toUtf8());
    writeKeyFile(u"lines"_s, Key.toUtf8() + "\n\n\r\n");
    writeKeyFile(u"blanks"_s, " " + Key.toUtf8() + " \n");
    writeKeyFile(u"empty"_s, QByteArray());
    writeKeyFile(u"breaks"_s, "\r\n\n");
    writeKeyFile(u"ca.pem"_s, "-----BEGIN CERTIFICATE-----\nMIIB\n-----END CERTIFICATE-----\n");
    ServerProfile lab;
    lab.name = u"Lab Server"_s;
    lab.server = u"127.0.0.1"_s;
    QCOMPARE(ProfileStore::add(lab), QString());
}

void TestStartOptions::writeKeyFile(const QString& name, const QByteArray& content) const {
    QFile file(m_dir.filePath(name));
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(content), content.size());
}

QStringList TestStartOptions::withFolder(const QStringList& arguments) const {
    QStringList result{Program};
    for (const QString& argument : arguments) {
        result.append(QString(argument).replace(Folder, m_dir.path()));
    }
    return result;
}

void TestStartOptions::parse_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<Outcome>("outcome");
    QTest::addColumn<QVariant>("server");  // no value: not given
    QTest::addColumn<QVariant>("port");
    QTest::addColumn<QVariant>("group");
    QTest::addColumn<QVariant>("key");
    QTest::addColumn<bool>("connect");
    const QVariant none;
    const QString keyFile = Folder + u"/crlf"_s;

    QTest::newRow("nothing") << QStringList() << Outcome::OpenWindow << none << none << none << none << false;
    QTest::newRow("server") << QStringList{u"--server"_s, u"127.0.0.1"_s} << Outcome::OpenWindow
                            << QVariant(u"127.0.0.1"_s) << none << none << none << false;
    QTest::newRow("server with =") << QStringList{u"--server=http://127.0.0.1"_s} << Outcome::OpenWindow
                                   << QVariant(u"http://127.0.0.1"_s) << none << none << none << false;
    QTest::newRow("port") << QStringList{u"--port"_s, u"8081"_s} << Outcome::OpenWindow << none << QVariant(u"8081"_s)
                          << none << none << false;
    QTest::newRow("lowest port") << QStringList{u"--port"_s, u"1"_s} << Outcome::OpenWindow << none << QVariant(u"1"_s)
                                 << none << none << false;
    QTest::newRow("highest port") << QStringList{u"--port=65535"_s} << Outcome::OpenWindow << none
                                  << QVariant(u"65535"_s) << none << none << false;
    // The Port box shows the number that is used.
    QTest::newRow("port with a sign and a leading zero") << QStringList{u"--port"_s, u"+08081"_s} << Outcome::OpenWindow
                                                         << none << QVariant(u"8081"_s) << none << none << false;
    QTest::newRow("group") << QStringList{u"--group"_s, u"5"_s} << Outcome::OpenWindow << none << none << QVariant(5)
                           << none << false;
    QTest::newRow("group largest") << QStringList{u"--group"_s, u"2147483647"_s} << Outcome::OpenWindow << none << none
                                   << QVariant(2147483647) << none << false;
    QTest::newRow("group smallest") << QStringList{u"--group=-2147483648"_s} << Outcome::OpenWindow << none << none
                                    << QVariant(qint32(-2147483647 - 1)) << none << false;
    QTest::newRow("key file, CR LF at the end") << QStringList{u"--key-file"_s, keyFile} << Outcome::OpenWindow << none
                                                << none << none << QVariant(Key) << false;
    QTest::newRow("key file without line break")
        << QStringList{u"--key-file"_s, Folder + u"/plain"_s} << Outcome::OpenWindow << none << none << none
        << QVariant(Key) << false;
    QTest::newRow("key file, several line breaks")
        << QStringList{u"--key-file"_s, Folder + u"/lines"_s} << Outcome::OpenWindow << none << none << none
        << QVariant(Key) << false;
    QTest::newRow("key file, blanks are the key's")
        << QStringList{u"--key-file"_s, Folder + u"/blanks"_s} << Outcome::OpenWindow << none << none << none
        << QVariant(u" "_s + Key + u' ') << false;
    QTest::newRow("connect") << QStringList{u"--connect"_s} << Outcome::OpenWindow << none << none << none << none
                             << true;
    QTest::newRow("all together") << QStringList{u"--server"_s,   u"127.0.0.1"_s, u"--port"_s,
                                                 u"8081"_s,       u"--group"_s,   u"5"_s,
                                                 u"--key-file"_s, keyFile,        u"--connect"_s}
                                  << Outcome::OpenWindow << QVariant(u"127.0.0.1"_s) << QVariant(u"8081"_s)
                                  << QVariant(5) << QVariant(Key) << true;
    QTest::newRow("the last of a repeated option")
        << QStringList{u"--port"_s, u"1"_s, u"--port"_s, u"2"_s} << Outcome::OpenWindow << none << QVariant(u"2"_s)
        << none << none << false;
    QTest::newRow("help") << QStringList{u"--help"_s} << Outcome::PrintHelp << none << none << none << none << false;
    QTest::newRow("-h") << QStringList{u"-h"_s} << Outcome::PrintHelp << none << none << none << none << false;
    QTest::newRow("help among others") << QStringList{u"--server"_s, u"127.0.0.1"_s, u"--help"_s, u"--connect"_s}
                                       << Outcome::PrintHelp << none << none << none << none << false;
    QTest::newRow("version") << QStringList{u"--version"_s} << Outcome::PrintVersion << none << none << none << none
                             << false;
}

void TestStartOptions::parse() {
    QFETCH(QStringList, arguments);
    QFETCH(Outcome, outcome);
    QFETCH(QVariant, server);
    QFETCH(QVariant, port);
    QFETCH(QVariant, group);
    QFETCH(QVariant, key);
    QFETCH(bool, connect);
    const StartOptions options = StartOptions::parse(withFolder(arguments));
    QCOMPARE(options.outcome(), outcome);
    QCOMPARE(options.exitCode(), 0);
    QCOMPARE(options.server().has_value(), server.isValid());
    QCOMPARE(options.server().value_or(QString()), server.toString());
    QCOMPARE(options.port().has_value(), port.isValid());
    QCOMPARE(options.port().value_or(QString()), port.toString());
    QCOMPARE(options.groupId().has_value(), group.isValid());
    QCOMPARE(options.groupId().value_or(0), group.toInt());
    QCOMPARE(options.key().has_value(), key.isValid());
    QCOMPARE(options.key().value_or(QString()), key.toString());
    QCOMPARE(options.connectAtStart(), connect);
    switch (outcome) {
        case Outcome::OpenWindow:
            QCOMPARE(options.text(), QString());
            break;
        case Outcome::PrintHelp:
            QVERIFY2(options.text().startsWith(u"Usage: varnel-client [options]\n"_s), qPrintable(options.text()));
            for (const QString& option :
                 {u"--profile <NAME>"_s, u"--server <ADDRESS>"_s, u"--port <PORT>"_s, u"--group <ID>"_s,
                  u"--key-file <FILE>"_s, u"--ca-file <FILE>"_s, u"--connect"_s, u"--version"_s}) {
                QVERIFY2(options.text().contains(option), qPrintable(option));
            }
            break;
        case Outcome::PrintVersion:
            QCOMPARE(options.text(), u"Varnel Client "_s + QStringLiteral(VARNEL_VERSION));
            break;
        case Outcome::Refuse:
            QFAIL("refusals are checked in refuse()");
    }
}

void TestStartOptions::refuse_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("message");  // what the line says after "varnel-client: "
    const QString groupRange = u"--group needs a whole number from -2147483648 to 2147483647, not '"_s;
    QTest::newRow("missing key file") << QStringList{u"--key-file"_s, Folder + u"/missing"_s}
                                      << u"cannot read the key file '%dir%/missing': No such file or directory."_s;
    QTest::newRow("key file is a folder")
        << QStringList{u"--key-file"_s, Folder} << u"cannot read the key file '%dir%': it is a folder."_s;
    QTest::newRow("empty key file") << QStringList{u"--key-file"_s, Folder + u"/empty"_s}
                                    << u"the key file '%dir%/empty' holds no key."_s;
    QTest::newRow("key file of line breaks only")
        << QStringList{u"--key-file"_s, Folder + u"/breaks"_s} << u"the key file '%dir%/breaks' holds no key."_s;
    QTest::newRow("group not a number") << QStringList{u"--group"_s, u"abc"_s} << groupRange + u"abc'."_s;
    QTest::newRow("group, digits then text") << QStringList{u"--group"_s, u"5x"_s} << groupRange + u"5x'."_s;
    QTest::newRow("group empty") << QStringList{u"--group"_s, QString()} << groupRange + u"'."_s;
    QTest::newRow("group one above range")
        << QStringList{u"--group"_s, u"2147483648"_s} << groupRange + u"2147483648'."_s;
    QTest::newRow("group one below range") << QStringList{u"--group=-2147483649"_s} << groupRange + u"-2147483649'."_s;
    const QString portRange = u"--port needs a whole number from 1 to 65535, not '"_s;
    QTest::newRow("port 0") << QStringList{u"--port"_s, u"0"_s} << portRange + u"0'."_s;
    QTest::newRow("port one above range") << QStringList{u"--port"_s, u"65536"_s} << portRange + u"65536'."_s;
    QTest::newRow("port negative") << QStringList{u"--port=-1"_s} << portRange + u"-1'."_s;
    QTest::newRow("port not a number") << QStringList{u"--port"_s, u"abc"_s} << portRange + u"abc'."_s;
    QTest::newRow("port empty") << QStringList{u"--port"_s, QString()} << portRange + u"'."_s;
    // As for --group, blanks are not part of a number.
    QTest::newRow("port, blank before") << QStringList{u"--port"_s, u" 80"_s} << portRange + u" 80'."_s;
    QTest::newRow("port, blank after") << QStringList{u"--port"_s, u"80 "_s} << portRange + u"80 '."_s;
    QTest::newRow("port far above range")
        << QStringList{u"--port"_s, u"99999999999"_s} << portRange + u"99999999999'."_s;
    QTest::newRow("unknown option") << QStringList{u"--verbose"_s} << u"Unknown option 'verbose'."_s;
    QTest::newRow("unknown profile") << QStringList{u"--profile"_s, u"Lab"_s} << u"Unknown server profile: Lab"_s;
    QTest::newRow("unknown profile among others")
        << QStringList{u"--server"_s, u"127.0.0.1"_s, u"--profile=Lab Server 2"_s, u"--connect"_s}
        << u"Unknown server profile: Lab Server 2"_s;
    QTest::newRow("profile without value") << QStringList{u"--profile"_s} << u"Missing value after '--profile'."_s;
    QTest::newRow("no option takes the key") << QStringList{u"--key"_s, Key} << u"Unknown option 'key'."_s;
    QTest::newRow("server without value") << QStringList{u"--server"_s} << u"Missing value after '--server'."_s;
    QTest::newRow("key file without value")
        << QStringList{u"--connect"_s, u"--key-file"_s} << u"Missing value after '--key-file'."_s;
    QTest::newRow("argument that is no option") << QStringList{u"127.0.0.1"_s} << u"Unexpected argument '127.0.0.1'."_s;
    QTest::newRow("missing CA file") << QStringList{u"--ca-file"_s, Folder + u"/missing.pem"_s}
                                     << u"cannot use the CA file '%dir%/missing.pem': No such file or directory."_s;
    QTest::newRow("CA file is a folder") << QStringList{u"--ca-file"_s, Folder}
                                         << u"cannot use the CA file '%dir%': it is a folder."_s;
    QTest::newRow("CA file without certificate")
        << QStringList{u"--ca-file"_s, Folder + u"/plain"_s}
        << u"cannot use the CA file '%dir%/plain': it holds no certificate in PEM form (-----BEGIN CERTIFICATE-----)."_s;
}

void TestStartOptions::refuse() {
    QFETCH(QStringList, arguments);
    QFETCH(QString, message);
    const StartOptions options = StartOptions::parse(withFolder(arguments));
    QCOMPARE(options.outcome(), Outcome::Refuse);
    QCOMPARE(options.exitCode(), 2);
    QCOMPARE(options.text(), Program + u": "_s + message.replace(Folder, m_dir.path()));
    QVERIFY(!options.text().contains(u'\n'));
    QVERIFY(!options.key().has_value());
}

void TestStartOptions::profile_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("profile");  // empty: none
    QTest::addColumn<QVariant>("server");  // no value: not given
    QTest::newRow("none") << QStringList() << QString() << QVariant();
    QTest::newRow("as saved") << QStringList{u"--profile"_s, u"Lab Server"_s} << u"Lab Server"_s << QVariant();
    // Names are one whatever the case of their letters; the profile keeps its own spelling.
    QTest::newRow("other case") << QStringList{u"--profile=lab server"_s} << u"Lab Server"_s << QVariant();
    QTest::newRow("with a server of its own")
        << QStringList{u"--server"_s, u"127.0.0.2"_s, u"--profile"_s, u"LAB SERVER"_s} << u"Lab Server"_s
        << QVariant(u"127.0.0.2"_s);
}

// A known profile is taken; what the other options give stays theirs, to go over the profile's values.
void TestStartOptions::profile() {
    QFETCH(QStringList, arguments);
    QFETCH(QString, profile);
    QFETCH(QVariant, server);
    const StartOptions options = StartOptions::parse(withFolder(arguments));
    QCOMPARE(options.outcome(), Outcome::OpenWindow);
    QCOMPARE(options.profile().has_value(), !profile.isEmpty());
    QCOMPARE(options.profile().value_or(QString()), profile);
    QCOMPARE(options.server().value_or(QString()), server.toString());
}

void TestStartOptions::caFile_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("caFile");  // empty: none
    QTest::newRow("not given") << QStringList() << QString();
    QTest::newRow("absolute") << QStringList{u"--ca-file"_s, Folder + u"/ca.pem"_s} << Folder + u"/ca.pem"_s;
    QTest::newRow("relative to the working folder") << QStringList{u"--ca-file=ca.pem"_s} << Folder + u"/ca.pem"_s;
}

// The file is checked at start and kept by its absolute path, so that a later change of folder does not lose it.
void TestStartOptions::caFile() {
    QFETCH(QStringList, arguments);
    QFETCH(QString, caFile);
    const QString workingFolder = QDir::currentPath();
    QVERIFY(QDir::setCurrent(m_dir.path()));
    const StartOptions options = StartOptions::parse(withFolder(arguments));
    QVERIFY(QDir::setCurrent(workingFolder));
    QCOMPARE(options.outcome(), Outcome::OpenWindow);
    QCOMPARE(options.caFile().value_or(QString()), caFile.replace(Folder, m_dir.path()));
}

void TestStartOptions::programAnswersWithoutDisplay_data() {
    QTest::addColumn<QString>("platform");  // empty: QT_QPA_PLATFORM unset
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("output");  // the start of standard output
    QTest::addColumn<QString>("errors");  // all of standard error
    const QString version = u"Varnel Client "_s + QStringLiteral(VARNEL_VERSION) + u'\n';
    const QString usage = u"Usage: varnel-client [options]\n"_s;
    QTest::newRow("version") << QString() << QStringList{u"--version"_s} << 0 << version << QString();
    QTest::newRow("version, xcb") << u"xcb"_s << QStringList{u"--version"_s} << 0 << version << QString();
    QTest::newRow("help") << QString() << QStringList{u"--help"_s} << 0 << usage << QString();
    QTest::newRow("help, xcb") << u"xcb"_s << QStringList{u"--help"_s} << 0 << usage << QString();
    QTest::newRow("group not a number")
        << QString() << QStringList{u"--group"_s, u"abc"_s} << 2 << QString()
        << u"varnel-client: --group needs a whole number from -2147483648 to 2147483647, not 'abc'.\n"_s;
    QTest::newRow("port out of range") << QString() << QStringList{u"--port"_s, u"0"_s} << 2 << QString()
                                       << u"varnel-client: --port needs a whole number from 1 to 65535, not '0'.\n"_s;
    QTest::newRow("unknown option") << u"xcb"_s << QStringList{u"--password"_s, u"x"_s} << 2 << QString()
                                    << u"varnel-client: Unknown option 'password'.\n"_s;
    QTest::newRow("unknown profile") << QString() << QStringList{u"--profile"_s, u"Lab"_s, u"--connect"_s} << 2
                                     << QString() << u"varnel-client: Unknown server profile: Lab\n"_s;
}

void TestStartOptions::programAnswersWithoutDisplay() {
    QFETCH(QString, platform);
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, output);
    QFETCH(QString, errors);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const QString& name : {u"DISPLAY"_s, u"WAYLAND_DISPLAY"_s, u"QT_QPA_PLATFORM"_s}) {
        environment.remove(name);
    }
    if (!platform.isEmpty()) {
        environment.insert(u"QT_QPA_PLATFORM"_s, platform);
    }
    // Settings of its own, where no server profile is saved: the user's are never read.
    environment.insert(u"XDG_CONFIG_HOME"_s, m_dir.path());
    QProcess program;
    program.setProcessEnvironment(environment);
    program.start(QStringLiteral(VARNEL_CLIENT_PROGRAM), arguments);
    QVERIFY2(program.waitForFinished(30000), qPrintable(program.errorString()));
    const QString standardOutput = QString::fromLocal8Bit(program.readAllStandardOutput());
    const QString standardError = QString::fromLocal8Bit(program.readAllStandardError());
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), exitCode);
    QVERIFY2(output.isEmpty() ? standardOutput.isEmpty() : standardOutput.startsWith(output),
             qPrintable(standardOutput));
    QCOMPARE(standardError, errors);
}

QTEST_GUILESS_MAIN(TestStartOptions)
#include "tst_startoptions.moc"
