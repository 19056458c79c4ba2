// The lock that processes adding to one file share: a second process waits
// while the first holds it, and takes it once the first lets go or is
// killed; a wait can be given up; the lock file goes with its last holder,
// and one a killed holder left is swept; a link stands for its file; the
// threads of one process take turns, and a thread may take it again.
#include "base/AppendLock.h"
#include "base/OwnedTempFile.h"
#include "TestUtil.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <csignal>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

// A child process that takes the lock of `target`, says so, and holds it
// until it is told to let go (its pipe closed) or is killed.
struct HoldingChild
{
    pid_t pid = -1;
    int tell = -1;

    explicit HoldingChild(const QString& target)
    {
        int held[2];
        int release[2];
        if (::pipe(held) != 0 || ::pipe(release) != 0)
            return;
        pid = ::fork();
        if (pid == 0) {
            ::close(release[1]);
            AppendLock lock;
            const char result = lock.Acquire(target) == AppendLock::Held ? 'y' : 'n';
            (void)!::write(held[1], &result, 1);
            char byte;
            (void)!::read(release[0], &byte, 1);
            lock.Release();
            ::_exit(0);
        }
        ::close(held[1]);
        ::close(release[0]);
        tell = release[1];
        char result = 0;
        if (::read(held[0], &result, 1) != 1 || result != 'y')
            pid = -1;
        ::close(held[0]);
    }
    void letGo()
    {
        if (tell >= 0)
            ::close(tell);
        tell = -1;
    }
    void kill() const { ::kill(pid, SIGKILL); }
    ~HoldingChild()
    {
        letGo();
        if (pid > 0)
            ::waitpid(pid, nullptr, 0);
    }
};

} // namespace

class TestAppendLock : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;

    QString path(const QString& name) const { return m_dir->filePath(name); }
    QString target() const { return path(QStringLiteral("all.txt")); }
    QString lockFile() const { return path(AppendLockFileName(QStringLiteral("all.txt"))); }
    QStringList entries() const { return testutil::folderEntries(m_dir->path()); }

private slots:
    void init() { m_dir = std::make_unique<QTemporaryDir>(); }

    void aSecondProcessWaitsUntilTheFirstLetsGo()
    {
        HoldingChild child(target());
        QVERIFY(child.pid > 0);
        QVERIFY(QFileInfo::exists(lockFile()));
        int asked = 0;
        AppendLock lock;
        // Asked while it waits; the first question lets the child go.
        QCOMPARE(lock.Acquire(target(), [&] {
            if (++asked == 1)
                child.letGo();
            return true;
        }),
                 AppendLock::Held);
        QVERIFY(asked >= 1);
        QVERIFY(lock.IsHeld());
        lock.Release();
        QVERIFY(!lock.IsHeld());
        QCOMPARE(entries(), QStringList{});
    }

    void aKilledHolderLetsGo()
    {
        HoldingChild child(target());
        QVERIFY(child.pid > 0);
        child.kill();
        AppendLock lock;
        QCOMPARE(lock.Acquire(target()), AppendLock::Held);
        // The lock file the killed child left is taken over, and goes with
        // the lock.
        lock.Release();
        QCOMPARE(entries(), QStringList{});
    }

    void aWaitCanBeGivenUp()
    {
        HoldingChild child(target());
        QVERIFY(child.pid > 0);
        int asked = 0;
        AppendLock lock;
        QString reason;
        QCOMPARE(lock.Acquire(target(), [&] { return ++asked < 3; }, &reason), AppendLock::Stopped);
        QVERIFY(!lock.IsHeld());
        QVERIFY2(reason.contains(QStringLiteral("another process that adds to ") + target()), qPrintable(reason));
        // The wait given up holds nothing once the holder lets go.
        child.letGo();
        QCOMPARE(lock.Acquire(target()), AppendLock::Held);
    }

    void aLockFileNobodyHoldsIsSwept()
    {
        QVERIFY(testutil::writeFile(lockFile(), QByteArray()));
        const QString other = path(AppendLockFileName(QStringLiteral("held.txt")));
        HoldingChild child(path(QStringLiteral("held.txt")));
        QVERIFY(child.pid > 0);
        QCOMPARE(RemoveStaleTempFiles(m_dir->path()), QStringList{QFileInfo(lockFile()).fileName()});
        QCOMPARE(entries(), QStringList{QFileInfo(other).fileName()});
    }

    void aLinkStandsForItsFile()
    {
        QVERIFY(testutil::writeFile(target(), "a\n"));
        const QString link = path(QStringLiteral("link.txt"));
        QVERIFY(QFile::link(target(), link));
        HoldingChild child(link);
        QVERIFY(child.pid > 0);
        AppendLock lock;
        QCOMPARE(lock.Acquire(target(), [] { return false; }), AppendLock::Stopped);
    }

    void threadsTakeTurnsAndAThreadMayTakeItAgain()
    {
        AppendLock outer;
        QCOMPARE(outer.Acquire(target()), AppendLock::Held);
        {
            AppendLock inner;
            QCOMPARE(inner.Acquire(target()), AppendLock::Held);
        }
        // The outer hold keeps it: another thread waits.
        std::atomic<int> other{0};
        std::thread thread([&] {
            AppendLock lock;
            other = lock.Acquire(target(), [&] { return other.load() != -1; }) == AppendLock::Held ? 1 : 2;
        });
        QTest::qWait(300);
        QCOMPARE(other.load(), 0);
        outer.Release();
        thread.join();
        QCOMPARE(other.load(), 1);
        QCOMPARE(entries(), QStringList{});
    }
};

QTEST_GUILESS_MAIN(TestAppendLock)
#include "test_append_lock.moc"
