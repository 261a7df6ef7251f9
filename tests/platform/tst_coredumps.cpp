/*
 * Verifies CoreDumps::disable() in a forked child, which reads its own limits back and reports
 * through its exit code, 0 for success. The parent waits for the child and checks that code;
 * without Unix the test is skipped.
 */
#include "platform/CoreDumps.h"

#include <QTest>

#if defined(Q_OS_UNIX)
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#endif
#if defined(Q_OS_LINUX)
#include <sys/prctl.h>
#endif

// The switch is tried in a child process: this one must stay debuggable (the leak checker attaches to it).
class TestCoreDumps : public QObject {
    Q_OBJECT

private slots:
    void noCoreFileAfterDisable();
};

void TestCoreDumps::noCoreFileAfterDisable() {
#if defined(Q_OS_UNIX)
    const pid_t child = ::fork();
    QVERIFY(child >= 0);
    // The child leaves through _exit, so it neither continues the test run nor runs the exit
    // handlers inherited from the parent.
    if (child == 0) {
        bool off = platform::CoreDumps::disable();
        rlimit limit{};
        off = off && ::getrlimit(RLIMIT_CORE, &limit) == 0 && limit.rlim_cur == 0 && limit.rlim_max == 0;
#if defined(Q_OS_LINUX)
        off = off && ::prctl(PR_GET_DUMPABLE, 0, 0, 0, 0) == 0;
#endif
        ::_exit(off ? 0 : 1);
    }
    int status = 0;
    QCOMPARE(::waitpid(child, &status, 0), child);
    QVERIFY(WIFEXITED(status));
    QCOMPARE(WEXITSTATUS(status), 0);
#else
    QSKIP("No core files to switch off here");
#endif
}

QTEST_GUILESS_MAIN(TestCoreDumps)
#include "tst_coredumps.moc"
