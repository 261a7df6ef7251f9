/*
 * Exercises the guard that asks about unsaved record edits before a move away from a record, with
 * a plain value standing in for the editors. init() builds a window and a guard whose callbacks
 * read and write m_editors and count saves. A test tells the guard what was loaded with
 * editorFilled(), calls leave() with the move to make, and lets ModalAnswer answer the question
 * that comes up while the event loop runs. The save never touches a server: the test ends it
 * itself by calling saveFinished(). That is how the tests can look at the state between the start
 * and the end of a save.
 */
#include "ModalAnswer.h"
#include "app/mainwindow/UnsavedEditGuard.h"

#include <QTest>
#include <QWidget>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Upper bound in milliseconds for the QTRY macros. They return as soon as their condition holds,
// so a large value costs time only when a test fails.
constexpr int Timeout = 15000;

// Only the id serves: the guard never reads a record.
constexpr RecordId Record(7);

// Differs from Typed in the TTL alone, so m_editors.ttl tells which of the two the editors hold:
// 3600 as loaded, 7200 as typed.
const IMainView::RecordEdits Loaded{u"3600"_s, u"web"_s, {u"192.0.2.10"_s}, false};
const IMainView::RecordEdits Typed{u"7200"_s, u"web"_s, {u"192.0.2.10"_s}, false};

}  // namespace

// QTest::addColumn and QFETCH need the button type as a metatype. The macro has to stand outside
// the anonymous namespace.
Q_DECLARE_METATYPE(QMessageBox::StandardButton)

// The question about unsaved record edits, on a window whose editors are a value the test sets.
class TestUnsavedEditGuard : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void leaveAsksOnlyAboutEdits_data();
    void leaveAsksOnlyAboutEdits();
    void saveThatIsNotAskedForKeepsWaiting();
    void leaveDuringASaveIsDecidedWhenItIsDone_data();
    void leaveDuringASaveIsDecidedWhenItIsDone();
    void oneQuestionAtATime();
    void serverValuesShowOnlyOverNoEdits_data();
    void serverValuesShowOnlyOverNoEdits();

private:
    std::unique_ptr<QWidget> m_window;
    // Valid only between init() and cleanup(): cleanup() resets the window alone, and the next
    // init() sets a new pointer.
    UnsavedEditGuard* m_guard = nullptr;
    IMainView::RecordEdits m_editors;  // what the editors hold
    int m_saves = 0;
    bool m_saveAsked = true;  // what the window answers when the guard asks for a save
};

void TestUnsavedEditGuard::init() {
    m_window = std::make_unique<QWidget>();
    m_editors = {};
    m_saves = 0;
    m_saveAsked = true;
    // The callbacks, in order: read the editors, replace their content, ask for a save, name the
    // record for the question, and run a continuation, here at once.
    m_guard = new UnsavedEditGuard(
        *m_window, {[this] { return m_editors; }, [this](const IMainView::RecordEdits& edits) { m_editors = edits; },
                    [this] {
                        ++m_saves;
                        if (m_saveAsked) {
                            // Reported before the callback returns true, so saveInFlight() already
                            // holds when the guard goes on. With m_saveAsked false the call is
                            // counted but no save starts.
                            m_guard->saveStarted();
                        }
                        return m_saveAsked;
                    },
                    [] { return u"www.example.com A"_s; }, [](const std::function<void()>& then) { then(); }});
}

void TestUnsavedEditGuard::cleanup() {
    m_window.reset();
}

void TestUnsavedEditGuard::leaveAsksOnlyAboutEdits_data() {
    QTest::addColumn<bool>("filled");
    QTest::addColumn<bool>("edited");
    QTest::addColumn<QMessageBox::StandardButton>("answer");
    QTest::addColumn<bool>("asked");
    QTest::addColumn<bool>("leaves");
    QTest::addColumn<int>("saves");
    QTest::addColumn<QString>("ttlAfter");
    // Rows without a question still carry Cancel: a question that came up wrongly would keep the
    // move from happening and show in reply.seen().
    QTest::newRow("empty editors") << false << false << QMessageBox::Cancel << false << true << 0 << QString();
    QTest::newRow("no edit") << true << false << QMessageBox::Cancel << false << true << 0 << u"3600"_s;
    QTest::newRow("edit, Save") << true << true << QMessageBox::Save << true << true << 1 << u"7200"_s;
    // Discard puts the loaded values back, so the TTL returns from 7200 to 3600 without a save.
    // Cancel in the next row keeps 7200 and stays.
    QTest::newRow("edit, Discard") << true << true << QMessageBox::Discard << true << true << 0 << u"3600"_s;
    QTest::newRow("edit, Cancel") << true << true << QMessageBox::Cancel << true << false << 0 << u"7200"_s;
}

void TestUnsavedEditGuard::leaveAsksOnlyAboutEdits() {
    QFETCH(bool, filled);
    QFETCH(bool, edited);
    QFETCH(QMessageBox::StandardButton, answer);
    QFETCH(bool, asked);
    QFETCH(bool, leaves);
    QFETCH(int, saves);
    QFETCH(QString, ttlAfter);
    if (filled) {
        m_editors = Loaded;
        // The guard compares the editors with the values passed here, not with what the editors
        // hold at the time of the call. Other tests rely on this and set Typed first.
        m_guard->editorFilled(Record, Loaded);
    }
    if (edited) {
        m_editors = Typed;
    }
    QCOMPARE(m_guard->hasUnsavedEdits(), edited);

    ModalAnswer reply(answer);
    bool left = false;
    m_guard->leave([&left] { left = true; });
    if (asked) {
        QVERIFY(!left);  // never inside the event that asked
        QTRY_VERIFY_WITH_TIMEOUT(reply.seen().shown, Timeout);
        QCOMPARE(reply.seen().text, u"Save the changes to www.example.com A?"_s);
        QCOMPARE(reply.seen().defaultButton, QMessageBox::Save);
    }
    if (answer == QMessageBox::Save) {
        QVERIFY(m_guard->saveInFlight());
        QVERIFY(!left);  // only once the save is done
        // The values passed are those now stored. They equal the editors, so no edit is left and
        // the waiting move can go ahead.
        m_guard->saveFinished(Record, true, Typed);
        QVERIFY(!m_guard->hasUnsavedEdits());
    }
    QTRY_COMPARE_WITH_TIMEOUT(left, leaves, Timeout);
    QCOMPARE(reply.seen().shown, asked);
    QCOMPARE(m_saves, saves);
    QCOMPARE(m_editors.ttl, ttlAfter);
    // Holds for each answer: a move is either made or given up, and none stays behind to happen
    // later.
    QVERIFY(!m_guard->moveWaits());
}

// A save that the window did not ask for (the names were not confirmed): the move never happens, the edits stay.
void TestUnsavedEditGuard::saveThatIsNotAskedForKeepsWaiting() {
    m_editors = Typed;
    m_guard->editorFilled(Record, Loaded);
    m_saveAsked = false;
    ModalAnswer reply(QMessageBox::Save);
    bool left = false;
    m_guard->leave([&left] { left = true; });
    QTRY_VERIFY_WITH_TIMEOUT(reply.seen().shown, Timeout);
    QCOMPARE(m_saves, 1);
    QVERIFY(!m_guard->saveInFlight());
    QVERIFY(m_guard->hasUnsavedEdits());
    QVERIFY(!left);
    QVERIFY(!m_guard->moveWaits());
}

void TestUnsavedEditGuard::leaveDuringASaveIsDecidedWhenItIsDone_data() {
    QTest::addColumn<bool>("saved");
    QTest::addColumn<bool>("typedMeanwhile");
    QTest::addColumn<bool>("leaves");
    QTest::newRow("saved") << true << false << true;
    QTest::newRow("saved, more typed meanwhile") << true << true << false;
    QTest::newRow("refused") << false << false << false;
}

void TestUnsavedEditGuard::leaveDuringASaveIsDecidedWhenItIsDone() {
    QFETCH(bool, saved);
    QFETCH(bool, typedMeanwhile);
    QFETCH(bool, leaves);
    m_editors = Typed;
    m_guard->editorFilled(Record, Loaded);
    // Starts the save directly, as if the user had pressed Save before leaving, so the save
    // callback is not involved and m_saves stays 0.
    m_guard->saveStarted();
    ModalAnswer reply(QMessageBox::Cancel);
    bool left = false;
    m_guard->leave([&left] { left = true; });
    QVERIFY(m_guard->moveWaits());
    QVERIFY(m_guard->editsWait());
    if (typedMeanwhile) {
        // Makes the editors differ from Typed, the values that saveFinished() reports as stored,
        // so an edit remains even after a successful save.
        m_editors.comments = u"typed while saving"_s;
    }
    m_guard->saveFinished(Record, saved, Typed);
    // Waits for either outcome, the move or the question. In the refused row neither is expected:
    // the move is given up without a question and the edits stay.
    QTRY_COMPARE_WITH_TIMEOUT(left || reply.seen().shown, leaves || typedMeanwhile, Timeout);
    QCOMPARE(left, leaves);
    QCOMPARE(reply.seen().shown, typedMeanwhile);  // what was typed after the save is asked about
    QCOMPARE(m_guard->hasUnsavedEdits(), !saved || typedMeanwhile);
}

void TestUnsavedEditGuard::oneQuestionAtATime() {
    m_editors = Typed;
    m_guard->editorFilled(Record, Loaded);
    ModalAnswer reply(QMessageBox::Discard);
    int first = 0;
    int second = 0;
    m_guard->leave([&first] { ++first; });
    QVERIFY(m_guard->moveWaits());
    // The first move still waits for its answer, so this one is dropped and not queued: Discard
    // runs the first move once and the second never.
    m_guard->leave([&second] { ++second; });
    QTRY_COMPARE_WITH_TIMEOUT(first, 1, Timeout);
    QCOMPARE(second, 0);
    QCOMPARE(m_editors, Loaded);
}

void TestUnsavedEditGuard::serverValuesShowOnlyOverNoEdits_data() {
    QTest::addColumn<bool>("edited");
    QTest::addColumn<bool>("sameRecord");
    QTest::addColumn<QString>("ttlAfter");
    QTest::newRow("no edits") << false << true << u"60"_s;
    QTest::newRow("edits stay") << true << true << u"7200"_s;
    QTest::newRow("another record") << false << false << u"3600"_s;
}

void TestUnsavedEditGuard::serverValuesShowOnlyOverNoEdits() {
    QFETCH(bool, edited);
    QFETCH(bool, sameRecord);
    QFETCH(QString, ttlAfter);
    m_editors = edited ? Typed : Loaded;
    m_guard->editorFilled(Record, Loaded);
    const IMainView::RecordEdits onServer{u"60"_s, u"web"_s, {u"192.0.2.10"_s}, false};
    constexpr RecordId other(8);
    // Values are shown only for the record last passed to editorFilled(). Id 8 against the filled
    // 7 leaves the TTL at 3600.
    m_guard->showAsOnServer(sameRecord ? Record : other, onServer);
    QCOMPARE(m_editors.ttl, ttlAfter);
    // In the row without edits the editors now hold 60 although 3600 was loaded. That this is no
    // edit shows that the guard also took the server's values as its new basis for comparison.
    QCOMPARE(m_guard->hasUnsavedEdits(), edited);
}

QTEST_MAIN(TestUnsavedEditGuard)
#include "tst_unsavededitguard.moc"
