/*
 * Tests SplitShellWords and LaunchedProgram, which starts a program without a shell between, waits
 * for it, and ends it together with what it started. Most tests run small /bin/sh -c scripts that
 * report through files in a temporary folder. Process state is checked from outside through /proc:
 * processExists sees any entry, zombies included, while processRunning reads the state letter from
 * /proc/<pid>/stat. Each LaunchedProgram is started with Start, which reports failure through its
 * error argument, then waited on with WaitForEnd or stopped with End before ExitCode and Pid are
 * read.
 */
#include "process/LaunchedProgram.h"
#include "process/ShellWords.h"

#include "TestUtil.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

const QString kShell = QStringLiteral("/bin/sh");

// True while the process exists, zombie or not.
bool processExists(pid_t pid)
{
    // A zombie keeps its /proc entry until it is collected, so a missing entry means the pid has
    // been reaped.
    return QFileInfo::exists(QStringLiteral("/proc/%1").arg(pid));
}

// Running, not ended and waiting to be collected.
bool processRunning(pid_t pid)
{
    const QByteArray stat = testutil::readFile(QStringLiteral("/proc/%1/stat").arg(pid));
    // The state letter follows the ") " after the command name. lastIndexOf is used because the
    // name in parentheses may itself contain ')'. Z is a zombie and X is dead. An unreadable file
    // gives end -1 and so false.
    const qsizetype end = stat.lastIndexOf(')');
    return end > 0 && stat.size() > end + 2 && stat[end + 2] != 'Z' && stat[end + 2] != 'X';
}

} // namespace

class TestLaunchedProgram : public QObject
{
    Q_OBJECT
private slots:
    void shellWords_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("words");
        QTest::addColumn<bool>("ok");
        QTest::newRow("blank") << "   " << QStringList() << true;
        QTest::newRow("words") << " a  b\tc " << QStringList{"a", "b", "c"} << true;
        QTest::newRow("double quotes") << "\"/home/ann/my file.txt\" x" << QStringList{"/home/ann/my file.txt", "x"} << true;
        QTest::newRow("single quotes keep everything") << "'a \"b\" \\c $d'" << QStringList{"a \"b\" \\c $d"} << true;
        QTest::newRow("escapes in double quotes") << "\"a\\\"b\\\\c\\d\\$\"" << QStringList{"a\"b\\c\\d$"} << true;
        QTest::newRow("backslash outside quotes") << "a\\ b c\\\\d" << QStringList{"a b", "c\\d"} << true;
        // Quoted and unquoted pieces with no blank between them form a single word.
        QTest::newRow("quotes join a word") << "ab\"c d\"'e'" << QStringList{"abc de"} << true;
        QTest::newRow("empty quotes are a word") << "a \"\" b" << QStringList{"a", "", "b"} << true;
        QTest::newRow("nothing expanded") << "$HOME * ~" << QStringList{"$HOME", "*", "~"} << true;
        // A trailing backslash with nothing to escape stays in the word.
        QTest::newRow("last backslash") << "a\\" << QStringList{"a\\"} << true;
        // An unclosed quote fails and leaves the list empty.
        QTest::newRow("open double quote") << "a \"b" << QStringList() << false;
        QTest::newRow("open single quote") << "a 'b" << QStringList() << false;
    }

    void shellWords()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, words);
        QFETCH(bool, ok);
        // got starts non-empty, so the test sees that each call clears it, on failure too.
        QStringList got{QStringLiteral("left over")};
        QCOMPARE(SplitShellWords(text, got), ok);
        QCOMPARE(got, words);
    }

    void exitCodes_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<int>("code");
        QTest::newRow("0") << "exit 0" << 0;
        QTest::newRow("3") << "exit 3" << 3;
        QTest::newRow("255") << "exit 255" << 255;
        // kill -9 $$ kills the shell itself, and the exit code becomes 128 plus the signal number:
        // 137.
        QTest::newRow("killed by a signal") << "kill -9 $$" << 128 + 9;
    }

    void exitCodes()
    {
        QFETCH(QString, script);
        QFETCH(int, code);
        LaunchedProgram program;
        QString error;
        QVERIFY2(program.Start(kShell, {QStringLiteral("-c"), script}, std::nullopt, error), qPrintable(error));
        QVERIFY(program.WaitForEnd(30000));
        QVERIFY(program.HasEnded());
        QCOMPARE(program.ExitCode(), code);
        // Once WaitForEnd has seen the end, the process has been collected, so no zombie remains.
        QVERIFY(!processExists(program.Pid()));
    }

    void argumentsReachTheProgramAsGiven()
    {
        QTemporaryDir dir;
        const QString out = dir.filePath(QStringLiteral("args.txt"));
        LaunchedProgram program;
        QString error;
        // No shell between us and the program: "$HOME" and "*" arrive as they are.
        QVERIFY(program.Start(kShell, {QStringLiteral("-c"), QStringLiteral("printf '%s|' \"$@\" > \"$0\""), out,
                                       QStringLiteral("a b"), QStringLiteral("$HOME"), QStringLiteral("*")},
                              std::nullopt, error));
        QVERIFY(program.WaitForEnd(30000));
        QCOMPARE(testutil::readFile(out), QByteArray("a b|$HOME|*|"));
    }

    void programsThatCannotStart_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("missing") << "missing-program";
        QTest::newRow("not executable") << "plain.txt";
        QTest::newRow("a folder") << ".";
        QTest::newRow("empty") << "";
    }

    void programsThatCannotStart()
    {
        QFETCH(QString, name);
        QTemporaryDir dir;
        QVERIFY(testutil::writeFile(dir.filePath(QStringLiteral("plain.txt")), "echo hi\n"));
        LaunchedProgram program;
        QString error;
        // An empty name becomes a null path rather than resolving to the folder itself.
        const QString path = name.isEmpty() ? QString() : dir.filePath(name);
        QVERIFY(!program.Start(path, {}, std::nullopt, error));
        QVERIFY(!error.isEmpty());
        // A failed Start leaves nothing to wait for and keeps the pid at 0.
        QVERIFY(!program.WaitForEnd(0));
        QCOMPARE(program.Pid(), pid_t(0));
    }

    void niceValue()
    {
        QTemporaryDir dir;
        const QString out = dir.filePath(QStringLiteral("nice.txt"));
        const auto niceOf = [&](int value, QString& note) {
            LaunchedProgram program;
            QString error;
            // The nice command prints the niceness it runs at, so the file shows what Start
            // actually applied.
            if (!program.Start(kShell, {QStringLiteral("-c"), QStringLiteral("nice > \"$0\""), out}, value, error)
                || !program.WaitForEnd(30000))
                return QByteArray("did not run");
            note = program.PriorityNote();
            return testutil::readFile(out).trimmed();
        };
        QString note;
        // Going to 19 only lowers the priority, so it is always granted and needs no note.
        QCOMPARE(niceOf(19, note), QByteArray("19"));
        QVERIFY(note.isEmpty());
        const int ours = ::nice(0);
        const QByteArray raised = niceOf(ours - 1, note);
        // One below our own niceness is a raise. Only root gets it; anyone else runs at our
        // niceness, and PriorityNote names the value that was asked for.
        if (::geteuid() == 0) {
            QCOMPARE(raised, QByteArray::number(ours - 1));
            QVERIFY(note.isEmpty());
        } else {
            QCOMPARE(raised, QByteArray::number(ours));
            QVERIFY(note.contains(QStringLiteral("not %1").arg(ours - 1)));
        }
    }

    void ourDescriptorsStayWithUs()
    {
        QTemporaryDir dir;
        const QString out = dir.filePath(QStringLiteral("fds.txt"));
        // open without O_CLOEXEC, so this descriptor would reach the child unless Start closes it.
        const int fd = ::open("/dev/null", O_RDONLY);   // without close-on-exec
        QVERIFY(fd > 2);
        LaunchedProgram program;
        QString error;
        QVERIFY(program.Start(kShell, {QStringLiteral("-c"), QStringLiteral("ls /proc/$$/fd > \"$0\""), out},
                              std::nullopt, error));
        QVERIFY(program.WaitForEnd(30000));
        ::close(fd);
        const QList<QByteArray> open = testutil::readFile(out).split('\n');
        // Descriptor 0 must appear, which shows the listing really ran.
        QVERIFY(open.contains("0"));
        QVERIFY2(!open.contains(QByteArray::number(fd)), testutil::readFile(out).constData());
    }

    // A LaunchedProgram destroyed while its program runs leaves the program running, yet the
    // program is still collected once it ends.
    void aProgramThatOutlivesItsWaitIsCollectedLater()
    {
        pid_t pid = 0;
        QElapsedTimer timer;
        timer.start();
        {
            LaunchedProgram program;
            QString error;
            QVERIFY(program.Start(QStringLiteral("/bin/sleep"), {QStringLiteral("600")}, std::nullopt, error));
            pid = program.Pid();
            // A wait of 0 returns at once, and a wait of 100 ms times out after at least that
            // long.
            QVERIFY(!program.WaitForEnd(0));
            QVERIFY(!program.WaitForEnd(100));
            QVERIFY(timer.elapsed() >= 100); // the wait took its time
        }
        // Left running, not killed.
        QVERIFY(processRunning(pid));
        // Once it ends it is collected: no zombie stays.
        QCOMPARE(::kill(pid, SIGTERM), 0);
        QTRY_VERIFY_WITH_TIMEOUT(!processExists(pid), 10000);
    }

    // Ended with its process group: asked with SIGTERM, killed when it (or
    // what it started) does not end within the grace, and collected before
    // End returns. What it started goes with it.
    void endEndsTheProgramAndWhatItStarted_data()
    {
        QTest::addColumn<QString>("script"); // writes "ready", or the pid of the program it started
        QTest::addColumn<bool>("wasRunning");
        QTest::addColumn<int>("exitCode");
        // exec replaces the shell with sleep, so the SIGTERM reaches sleep directly.
        QTest::newRow("it ends on SIGTERM") << "echo ready > \"$0\"; exec sleep 600" << true << 128 + SIGTERM;
        QTest::newRow("it ignores SIGTERM")
            << "trap '' TERM; echo ready > \"$0\"; while :; do sleep 1; done" << true << 128 + SIGKILL;
        QTest::newRow("it had ended") << "echo ready > \"$0\"" << false << 0;
        QTest::newRow("a child that ends on SIGTERM") << "sleep 600 & echo $! > \"$0\"; wait" << true << 128 + SIGTERM;
        // The child ignores SIGTERM while the shell ends on it. The child must still be gone
        // afterwards, so End does not stop at the program itself.
        QTest::newRow("a child that ignores SIGTERM")
            << "(trap '' TERM; exec sleep 600) & echo $! > \"$0\"; wait" << true << 128 + SIGTERM;
        QTest::newRow("a grandchild") << "sh -c 'sleep 600 & echo $! > \"$0\"; wait' \"$0\"" << true << 128 + SIGTERM;
    }

    void endEndsTheProgramAndWhatItStarted()
    {
        QFETCH(QString, script);
        QFETCH(bool, wasRunning);
        QFETCH(int, exitCode);
        QTemporaryDir dir;
        const QString ready = dir.filePath("ready");
        LaunchedProgram program;
        QString error;
        QVERIFY(program.Start(kShell, {QStringLiteral("-c"), script, ready}, std::nullopt, error));
        const pid_t pid = program.Pid();
        // Its trap is set, and what it starts runs, before it is asked to end.
        QTRY_VERIFY_WITH_TIMEOUT(testutil::readFile(ready).endsWith('\n'), 10000);
        // For rows that write "ready", toInt fails and gives 0, so started is positive only for
        // rows that wrote a pid.
        const pid_t started = pid_t(testutil::readFile(ready).trimmed().toInt());
        if (started > 0)
            QVERIFY(processRunning(started));
        // For the program that ends by itself, waiting first means End finds it already ended and
        // returns false.
        if (!wasRunning)
            QVERIFY(program.WaitForEnd(10000));

        // End returns whether the program was still running, after waiting up to a 500 ms grace.
        QCOMPARE(program.End(500), wasRunning);

        QVERIFY(program.HasEnded());
        QVERIFY2(!processExists(pid), "the program is still there");
        QCOMPARE(program.ExitCode(), exitCode);
        if (started > 0)
            QTRY_VERIFY2_WITH_TIMEOUT(!processRunning(started), "what the program started runs on", 10000);
    }
};

QTEST_GUILESS_MAIN(TestLaunchedProgram)
#include "test_launched_program.moc"
