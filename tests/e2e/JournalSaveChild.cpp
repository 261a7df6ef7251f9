// A client that adds one record through its worker and the real component, says once the add is journaled, then
// waits to be killed: the journal must hold the change whatever happens to the process after that.
// Arguments: server address, API port, key, zone. The journal is the file VARNEL_JOURNAL names.

#include "component/PowerDnsComponent.h"
#include "worker/FakeMainView.h"
#include "worker/TDnsThread.h"

#include <QCoreApplication>
#include <QTest>

#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

constexpr int Wait = 60000;

int fail(const char* why) {
    std::fprintf(stderr, "%s\n", why);
    return 1;
}

}  // namespace

int main(int argc, char* argv[]) {
    QCoreApplication application(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() != 5) {
        return fail("usage: journal_save_child SERVER PORT KEY ZONE");
    }
    component::registerPowerDnsComponent();
    FakeMainView view;
    TDnsThread thread(view, false);
    view.onZoneClick = [&thread] { thread.RequestZoneSelect(); };
    thread.RequestConnect(args[1], args[2], args[3]);
    if (!QTest::qWaitFor([&] { return view.statusConnect == u"   Connected   "_s; }, Wait)) {
        return fail("not connected");
    }
    view.selectedNode = 0;
    thread.RequestZoneSelect();
    if (!QTest::qWaitFor([&] { return !view.rows.isEmpty(); }, Wait)) {
        return fail("zone not shown");
    }
    TDataValues values;
    values[0] = u"192.0.2.66"_s;
    thread.QueueRecordCreate(u"killed"_s, u"A"_s, values);
    const auto journaled = [&] {
        for (const JournalNote& note : view.journalNotes) {
            if (note.event == JournalNote::Event::Applied) {
                return note.id;
            }
        }
        return qint64(0);
    };
    if (!QTest::qWaitFor([&] { return journaled() != 0; }, Wait)) {
        return fail("not journaled");
    }
    std::printf("JOURNALED %lld\n", static_cast<long long>(journaled()));
    std::fflush(stdout);
    QTest::qWait(Wait);  // killed long before this ends
    return fail("not killed");
}
