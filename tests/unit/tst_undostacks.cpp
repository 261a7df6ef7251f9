/*
 * Feeds a sequence of journal notes to UndoStacks and checks which entry Undo and Redo would act
 * on next. Each row spells its journal as short codes, noteOf turns a code into a JournalNote, and
 * the test passes the notes to follow in order.
 */
#include "app/history/UndoStacks.h"

#include <QTest>

using namespace Qt::StringLiterals;
using Event = JournalNote::Event;

// The window's undo and redo follow the journal entries the worker wrote, in order.
class TestUndoStacks : public QObject {
    Q_OBJECT

private slots:
    void followsTheJournal_data();
    void followsTheJournal();
};

namespace {

// "A3" applied entry 3, "U4:3" entry 4 undid 3, "R5:3" redid 3, "V6:2" reverted 2, "D7" a DNSSEC change (applied,
// cannot be taken back), "O3" entry 3 overwritten.
JournalNote noteOf(const QString& step) {
    const QChar kind = step.front();
    const qint64 id = step.mid(1).section(u':', 0, 0).toLongLong();
    // "U4:3" gives id 4 and back 3. "A3" has no colon, so the section is empty and converts to 0,
    // meaning no entry referred to.
    const qint64 back = step.section(u':', 1).toLongLong();
    // An undo, redo or revert is worded after the change it refers to, so "U3:2" reads "change 2".
    const QString words = u"change %1"_s.arg(back != 0 ? back : id);
    switch (kind.unicode()) {
        case 'U':
            return JournalNote{Event::Undone, id, back, words, true};
        case 'R':
            return JournalNote{Event::Redone, id, back, words, true};
        case 'V':
            return JournalNote{Event::Reverted, id, back, words, true};
        case 'D':
            return JournalNote{Event::Applied, id, 0, words, false};
        case 'O':
            return JournalNote{Event::Overwritten, id, 0, words, true};
        default:
            return JournalNote{Event::Applied, id, 0, words, true};
    }
}

}  // namespace

void TestUndoStacks::followsTheJournal_data() {
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<qint64>("undo");  // the entry Undo would take back; 0 none
    QTest::addColumn<qint64>("redo");

    QTest::newRow("nothing") << QStringList{} << qint64(0) << qint64(0);
    QTest::newRow("two changes") << QStringList{u"A1"_s, u"A2"_s} << qint64(2) << qint64(0);
    QTest::newRow("undo the last") << QStringList{u"A1"_s, u"A2"_s, u"U3:2"_s} << qint64(1) << qint64(2);
    // Entries 3 to 5 are themselves undos and redos, yet the stacks name the original changes:
    // after "R5:1" Undo offers 1, not 5, and Redo still offers 2.
    QTest::newRow("undo both, redo one") << QStringList{u"A1"_s, u"A2"_s, u"U3:2"_s, u"U4:1"_s, u"R5:1"_s} << qint64(1)
                                         << qint64(2);
    QTest::newRow("a new change clears redo") << QStringList{u"A1"_s, u"U2:1"_s, u"A3"_s} << qint64(3) << qint64(0);
    QTest::newRow("DNSSEC is not undone") << QStringList{u"A1"_s, u"D2"_s} << qint64(1) << qint64(0);
    // Entry 2 leaves the undo stack without moving to redo, unlike in the "U3:2" row.
    QTest::newRow("revert from History leaves both")
        << QStringList{u"A1"_s, u"A2"_s, u"V3:2"_s} << qint64(1) << qint64(0);
    QTest::newRow("overwritten stays to be undone") << QStringList{u"A1"_s, u"O1"_s} << qint64(1) << qint64(0);
}

void TestUndoStacks::followsTheJournal() {
    QFETCH(QStringList, steps);
    QFETCH(qint64, undo);
    QFETCH(qint64, redo);
    UndoStacks stacks;
    for (const QString& step : steps) {
        stacks.follow(noteOf(step));
    }
    // An empty stack is mapped to 0, the table's value for no entry.
    QCOMPARE(stacks.nextUndo() ? stacks.nextUndo()->entry : 0, undo);
    QCOMPARE(stacks.nextRedo() ? stacks.nextRedo()->entry : 0, redo);
}

QTEST_GUILESS_MAIN(TestUndoStacks)
#include "tst_undostacks.moc"
