/*
 * Feeds captions to LinkLauncher::LaunchLink and checks which ones it opens and in what form. A
 * recording launcher replaces the real one around each data row, so no program is started and
 * m_calls holds only the calls of the current row. An accepted caption must yield exactly one
 * call, a refused one none.
 */
#include "platform/LinkLauncher.h"

#include <QtTest>

using namespace Qt::StringLiterals;
using platform::LinkLauncher;

class TstLinkLauncher : public QObject {
    Q_OBJECT

private:
    struct Call {
        QString program;
        QStringList args;
    };
    QList<Call> m_calls;

private slots:
    void init() {
        m_calls.clear();
        LinkLauncher::setLauncherForTests([this](const QString& program, const QStringList& args) {
            m_calls.append({program, args});
        });
    }
    // The recording function captures this, so it is withdrawn after each row and cannot outlive
    // the test object.
    void cleanup() { LinkLauncher::setLauncherForTests({}); }

    void launch_data() {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("opened");  // empty: refused, nothing started
        QTest::newRow("http") << u"http://www.varnel.example/"_s << u"http://www.varnel.example/"_s;
        QTest::newRow("https with path") << u"https://support.varnel.example/dns/client"_s
                                         << u"https://support.varnel.example/dns/client"_s;
        QTest::newRow("trimmed") << u"\t  https://www.varnel.example/ \n"_s << u"https://www.varnel.example/"_s;
        // Accepted, but passed on with the scheme in lower case, so the caption is not simply
        // forwarded as typed.
        QTest::newRow("upper-case scheme") << u"HTTP://www.varnel.example/"_s << u"http://www.varnel.example/"_s;
        QTest::newRow("empty") << QString() << QString();
        QTest::newRow("only blanks") << u"  \t "_s << QString();
        QTest::newRow("no scheme") << u"www.varnel.example"_s << QString();
        QTest::newRow("file") << u"file:///etc/passwd"_s << QString();
        QTest::newRow("javascript") << u"javascript:alert(1)"_s << QString();
        QTest::newRow("option") << u"--help"_s << QString();
        QTest::newRow("option before link") << u"-a http://www.varnel.example/"_s << QString();
        // Blanks are trimmed only at the ends; one inside the caption refuses the whole of it,
        // rather than cutting the link there.
        QTest::newRow("inner blank") << u"http://www.varnel.example/ x"_s << QString();
        QTest::newRow("inner quote") << u"http://www.varnel.example/\"x"_s << QString();
        QTest::newRow("inner line break") << u"http://www.varnel.example/\nx"_s << QString();
        QTest::newRow("shell characters") << u"http://www.varnel.example/;rm$(x)`y`"_s << QString();
        QTest::newRow("no host") << u"http:///path"_s << QString();
        // Without the double slash there is no authority part: the name is read as a path and the
        // host is missing.
        QTest::newRow("single slash") << u"http:/www.varnel.example/"_s << QString();
    }
    void launch() {
        QFETCH(QString, caption);
        QFETCH(QString, opened);
        QCOMPARE(LinkLauncher::LaunchLink(caption), !opened.isEmpty());
        if (opened.isEmpty()) {
            QVERIFY(m_calls.isEmpty());
            return;
        }
        QCOMPARE(m_calls.size(), 1);
        QVERIFY(!m_calls.first().program.isEmpty());
        // The link has to be the last argument; which program is used, and which arguments come
        // before the link, is left open.
        QCOMPARE(m_calls.first().args.last(), opened);
    }
};

QTEST_GUILESS_MAIN(TstLinkLauncher)
#include "tst_linklauncher.moc"
