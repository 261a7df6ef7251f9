/*
 * Covers TRegExpr through a table of expressions and texts, then checks that a changed expression
 * replaces the earlier one. Each row of exec_data() gives exec() an expression, the case flag, a
 * text and the expected answer. Exec searches anywhere in the text, so only anchors in the
 * expression force a match of the whole.
 */
#include "platform/TRegExpr.h"

#include <QtTest>

class TestTRegExpr : public QObject {
    Q_OBJECT

private slots:
    void exec_data() {
        QTest::addColumn<QString>("expression");
        QTest::addColumn<bool>("caseInsensitive");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("matches");

        const QString ip = QStringLiteral(R"(\d{1,3}\.\d{1,3}\.\d{1,3}\.\d{1,3})");
        // Anchored at both ends and with a plus, so one foreign character or an empty text fails,
        // while a lone dot passes.
        const QString name = QStringLiteral(R"(^([a-zA-Z\d\-\.]+)$)");
        QTest::newRow("ip plain") << ip << true << QStringLiteral("127.0.0.1") << true;
        QTest::newRow("ip inside text") << ip << true << QStringLiteral("abc127.0.0.1xyz") << true;
        QTest::newRow("ip long outer groups") << ip << true << QStringLiteral("1234.5.6.7890") << true;
        QTest::newRow("ip three groups") << ip << true << QStringLiteral("10.0.1") << false;
        QTest::newRow("ip host name") << ip << true << QStringLiteral("localhost") << false;
        // These are decimal digits in Unicode, but \d is expected to take ASCII digits only.
        QTest::newRow("ip arabic-indic digits") << ip << true << QStringLiteral("\u0661.\u0662.\u0663.\u0664") << false;
        QTest::newRow("name ok") << name << false << QStringLiteral("a-b.c9") << true;
        QTest::newRow("name lone dot") << name << false << QStringLiteral(".") << true;
        QTest::newRow("name empty") << name << false << QString() << false;
        QTest::newRow("name underscore") << name << false << QStringLiteral("_sip") << false;
        QTest::newRow("name blank") << name << false << QStringLiteral("a b") << false;
        QTest::newRow("case-insensitive") << QStringLiteral("abc") << true << QStringLiteral("xABCx") << true;
        QTest::newRow("case-sensitive") << QStringLiteral("abc") << false << QStringLiteral("xABCx") << false;
    }

    void exec() {
        QFETCH(QString, expression);
        QFETCH(bool, caseInsensitive);
        QFETCH(QString, text);
        QFETCH(bool, matches);
        platform::TRegExpr re;
        re.setModifierI(caseInsensitive);
        re.setExpression(expression);
        QCOMPARE(re.Exec(text), matches);
    }

    void expressionChangeTakesEffect() {
        platform::TRegExpr re(QStringLiteral("a"));
        // Using the first expression before changing it matters: a compiled pattern kept from this
        // call would make the last check fail.
        QVERIFY(re.Exec(QStringLiteral("a")));
        re.setExpression(QStringLiteral("b"));
        QVERIFY(!re.Exec(QStringLiteral("a")));
    }
};

QTEST_GUILESS_MAIN(TestTRegExpr)
#include "tst_tregexpr.moc"
