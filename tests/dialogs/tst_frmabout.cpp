/*
 * Opens the about dialog and checks its texts, layout, links and ways of closing. Before each test
 * init() puts a recording function in place of the program launcher, so a click on a link only
 * adds its address to m_opened, and cleanup() takes it out again. Tests that must not open a link
 * check that the list is still empty.
 */
#include "VarnelVersion.h"
#include "app/about/TFrmAbout.h"
#include "platform/LinkLauncher.h"

#include <QLabel>
#include <QPushButton>
#include <QtTest>

using namespace Qt::StringLiterals;
using platform::LinkLauncher;

class TstFrmAbout : public QObject {
    Q_OBJECT

private:
    QStringList m_opened;

private slots:
    void init() {
        m_opened.clear();
        // The function captures this test object and keeps only the last argument, which is where
        // the address stands. It must be removed after each test, which cleanup() does.
        LinkLauncher::setLauncherForTests(
            [this](const QString&, const QStringList& args) { m_opened.append(args.last()); });
    }
    void cleanup() { LinkLauncher::setLauncherForTests({}); }

    void showsNameVersionAndPlatform() {
        TFrmAbout about;
        QCOMPARE(about.objectName(), u"FrmAbout"_s);
        QCOMPARE(about.windowTitle(), u"About..."_s);
        QCOMPARE(about.width(), 394);
        // Equal minimum and maximum sizes mean that the user cannot resize the dialog.
        QCOMPARE(about.minimumSize(), about.maximumSize());

        auto* title = about.findChild<QLabel*>(u"Label1"_s);
        QVERIFY(title);
        QCOMPARE(title->text(), u"Varnel Client"_s);
        QVERIFY(title->font().bold());
        QCOMPARE(title->font().pixelSize(), 21);

        auto* version = about.findChild<QLabel*>(u"Label2"_s);
        auto* platformLine = about.findChild<QLabel*>(u"Label3"_s);
        QVERIFY(version && platformLine);
        QVERIFY(version->text().contains(QStringLiteral(VARNEL_VERSION)));
        QCOMPARE(platformLine->text(), u"for Windows 2003"_s);

        // Positions are compared only once the window is shown, when its layout is settled. The
        // platform text has to start right of the version and overlap it in height, so both read
        // as one line.
        about.show();
        QVERIFY(QTest::qWaitForWindowExposed(&about));
        QVERIFY(platformLine->geometry().left() >= version->geometry().right());
        QVERIFY(platformLine->geometry().top() < version->geometry().bottom());
    }

    void eachLinkOpensItsOwnCaption_data() {
        QTest::addColumn<QString>("label");
        QTest::newRow("Label4") << u"Label4"_s;
        QTest::newRow("Label5") << u"Label5"_s;
    }
    void eachLinkOpensItsOwnCaption() {
        QFETCH(QString, label);
        TFrmAbout about;
        about.show();
        QVERIFY(QTest::qWaitForWindowExposed(&about));
        auto* link = about.findChild<QLabel*>(label);
        QVERIFY(link);
        QVERIFY(link->font().underline());
        QCOMPARE(link->palette().color(QPalette::WindowText), QColor(Qt::blue));

        QTest::mouseClick(link, Qt::LeftButton);
        // Comparing the whole list proves one launch per click, with the caption itself as
        // address. The dialog stays open afterwards.
        QCOMPARE(m_opened, QStringList{link->text()});
        QVERIFY(about.isVisible());
    }

    void linksShowDifferentAddresses() {
        TFrmAbout about;
        const QString first = about.findChild<QLabel*>(u"Label4"_s)->text();
        const QString second = about.findChild<QLabel*>(u"Label5"_s)->text();
        QVERIFY(first != second);
        QVERIFY(!LinkLauncher::AcceptedUrl(first).isEmpty());
        QVERIFY(!LinkLauncher::AcceptedUrl(second).isEmpty());
    }

    void closesWithOk_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("OK button") << u"button"_s;
        QTest::newRow("Enter") << u"enter"_s;
    }
    void closesWithOk() {
        QFETCH(QString, how);
        TFrmAbout about;
        // open() returns at once, unlike exec(), so the test can go on to send its click or key.
        about.open();
        QVERIFY(QTest::qWaitForWindowActive(&about));
        auto* ok = about.findChild<QPushButton*>(u"btnOK"_s);
        QVERIFY(ok);
        QCOMPARE(ok->text(), u"&OK"_s);
        if (how == u"button"_s) {
            QTest::mouseClick(ok, Qt::LeftButton);
        } else {
            // The key goes to the dialog, not to the button, so this works only while Enter
            // reaches OK as the default button.
            QTest::keyClick(&about, Qt::Key_Return);
        }
        QTRY_VERIFY_WITH_TIMEOUT(!about.isVisible(), 15000);
        QCOMPARE(about.result(), int(QDialog::Accepted));
        QVERIFY(m_opened.isEmpty());
    }

    void closeBoxChangesNothing() {
        TFrmAbout about;
        about.open();
        QVERIFY(QTest::qWaitForWindowActive(&about));
        about.close();
        QVERIFY(!about.isVisible());
        QVERIFY(m_opened.isEmpty());
    }
};

QTEST_MAIN(TstFrmAbout)
#include "tst_frmabout.moc"
