// The automation object over a real session bus: the test runs under a bus
// of its own (dbus-run-session), starts the real `qvim -Embedding` for a
// user of its own, and calls it as a client would, with its own reply
// time-out. Outputs are checked with independent readers, the office by the
// server's child processes.
#include "AutomationClient.h"
#include "core/StartupLock.h"
#include "startup/AutomationCommand.h"
#include "TestUtil.h"

#include <QDir>
#include <QFileInfo>
#include <QTest>

using namespace automationtest;

// Runs its test functions in the order they are written, all on one session bus. Tests that need
// nothing of their own reuse one shared server. Tests that start or end a server themselves build
// their own `Server` and drop the shared one first. `m_listener` listens on the default session
// connection, and each `callServer` or `PendingCall` made there points its events at the result of
// that call.
class TestAutomation : public QObject
{
    Q_OBJECT

    std::unique_ptr<OnErrorListener> m_listener;
    // One server for the tests that need nothing of their own; it keeps
    // serving from test to test.
    std::unique_ptr<Server> m_shared;

    // Returns the shared server and starts a new one when needed. A shared server that has ended,
    // such as one ended by a test's release, is dropped here. A new `Server` then comes with a
    // fresh temporary folder. A start that fails stops the whole run with the server's standard
    // error, since every later test that shares it would fail the same way.
    Server& shared()
    {
        // The destructor of a server that is no longer running returns at once, so this reset does
        // not wait.
        if (m_shared && m_shared->process().state() != QProcess::Running)
            m_shared.reset();
        if (!m_shared) {
            m_shared = std::make_unique<Server>();
            // `start` is false when the process did not start, when it ended, or when it did not
            // own the name within 30 seconds.
            if (!m_shared->start())
                qFatal("the automation server did not start: %s", qPrintable(m_shared->standardError()));
        }
        return *m_shared;
    }

    // A server of the test's own; the shared one ends first, since only
    // one process can serve the name.
    bool startOwn(Server& server)
    {
        // The shared server's destructor releases the object and waits for the process to end, so
        // the name is free before `server` starts. If the shared server still served, the new one
        // would end at once without serving, as `aSecondServerLeavesTheFirstServing` shows.
        m_shared.reset();
        return server.start();
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(QDBusConnection::sessionBus().isConnected(), "no session bus: run the test under dbus-run-session");
        // If another process already served the name, `servesTheName` would compare against a pid
        // that is not the test's, and each `start` here would fail.
        QVERIFY2(!serviceServed(QDBusConnection::sessionBus()), "the bus serves the automation object already");
        TESSAVIEW_REQUIRE_CORPUS(kFourPages, kDocx);
        // Made once and kept for the whole run, so OnError signals on the default connection reach
        // whichever call is in progress there.
        m_listener = std::make_unique<OnErrorListener>(QDBusConnection::sessionBus());
    }

    // Ends the shared server through its destructor while the test's bus is still up, so the
    // release reaches it.
    void cleanupTestCase() { m_shared.reset(); }

    // Each row gives the parse expected of `AutomationArguments`. An empty or blank command stands
    // for the process's own arguments, here just `-Embedding`. An unclosed quote fails and leaves
    // the list empty.
    void commandSplitsAsAShellSplitsWords_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QStringList>("arguments");
        const QStringList own{"-Embedding"};
        QTest::newRow("quotes group") << "/S \"/in/my file.pdf\" /T '/out/a b.png' /P" << true
                                      << QStringList{"/S", "/in/my file.pdf", "/T", "/out/a b.png", "/P"};
        QTest::newRow("nothing is expanded") << "/S $HOME/*.pdf /T ~/out" << true
                                             << QStringList{"/S", "$HOME/*.pdf", "/T", "~/out"};
        QTest::newRow("a backslash keeps a blank") << "/S /in/a\\ b.pdf" << true << QStringList{"/S", "/in/a b.pdf"};
        QTest::newRow("empty: the process's own arguments") << "" << true << own;
        QTest::newRow("blanks only: the same") << " \t " << true << own;
        QTest::newRow("an open quote") << "/S \"/in/a.pdf /T x.png" << false << QStringList{};
    }

    void commandSplitsAsAShellSplitsWords()
    {
        QFETCH(QString, command);
        QFETCH(bool, ok);
        QFETCH(QStringList, arguments);
        QStringList got;
        // Calls the parser directly, with no server. The second argument plays the part of the
        // process's own arguments, which the empty rows expect back unchanged.
        QCOMPARE(AutomationArguments(command, {"-Embedding"}, got), ok);
        QCOMPARE(got, arguments);
    }

    // The four-page corpus PDF with the range 1-3 must give exactly pages 1 to 3. Each page goes
    // into a file named from the target with a five-digit number, so `page.png` becomes
    // `page-00001.png`, and so on.
    void pdfTaskWritesItsPages()
    {
        Server& server = shared();
        const QString out = server.path("out/pages");
        const QString log = server.path("out/pages.log");

        const CallResult r = callServer(*m_listener,
                                        QStringLiteral("/S %1 /T %2 /1 1-3 /5 60 /L %3 /P")
                                            .arg(quoted(testutil::corpusFile(kFourPages)), quoted(out + "/page.png"),
                                                 quoted(log)));

        QVERIFY(r.finished);
        QCOMPARE(r.errorName, QString());
        QCOMPARE(r.code, 0);
        // `wait` serves events for another 50 ms after the reply, so an OnError sent late would
        // also show here and fail the comparison.
        QCOMPARE(r.events, QStringList{"reply"}); // no OnError
        for (const char* page : {"page-00001.png", "page-00002.png", "page-00003.png"})
            QCOMPARE(imageFormat(out + u'/' + QString::fromLatin1(page)), QStringLiteral("PNG"));
        QVERIFY(!QFileInfo::exists(out + "/page-00004.png"));
        const QStringList lines = logLines(log);
        QVERIFY2(lines.contains("Conversion Successful"), qPrintable(lines.join(u'\n')));
    }

    // `{log}`, `{pdf}`, `{in}` and `{out}` are placeholders that the test fills in with the paths
    // of the server in use. Rows with `logged` false have no log to read.
    void invalidCommandsAreRefused_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<bool>("logged"); // /L is given: the log says why
        QTest::addColumn<QString>("said"); // the log's line before the last
        // Over the bus, an empty command falls back to the process's own arguments. That is
        // `-Embedding` alone, which the last row shows is refused as well.
        QTest::newRow("empty") << QString() << false << QString();
        QTest::newRow("blanks only") << QStringLiteral("   ") << false << QString();
        QTest::newRow("no task") << QStringLiteral("/L {log} /P") << true << QStringLiteral("Input File has not been specified.");
        QTest::newRow("a missing input") << QStringLiteral("/S {in}/missing.pdf /T {out}/x.png /L {log}") << true
                                         << QStringLiteral("Input File {in}/missing.pdf does not exist.");
        // A call's settings file is its own: one that cannot be read is no
        // reason to run with the default settings.
        QTest::newRow("a missing settings file")
            << QStringLiteral("/S {pdf} /T {out}/x.png /I {in}/missing.ini /L {log}") << true
            << QStringLiteral("The settings file that /I names does not exist: {in}/missing.ini");
        QTest::newRow("a folder as the settings file") << QStringLiteral("/S {pdf} /T {out}/x.png /I {in} /L {log}") << true
                                                       << QStringLiteral("The settings file that /I names is a folder: {in}");
        QTest::newRow("an open quote") << QStringLiteral("/S '{in}/a.pdf /T {out}/x.png") << false << QString();
        QTest::newRow("the automation start") << QStringLiteral("-Embedding") << false << QString();
    }

    void invalidCommandsAreRefused()
    {
        QFETCH(QString, command);
        QFETCH(bool, logged);
        QFETCH(QString, said);
        Server& server = shared();
        const QString log = server.path("out/invalid.log");
        // The check reads the last two lines of the log, so lines left by an earlier row must not
        // remain.
        QFile::remove(log);
        // Only `{log}` and `{pdf}` are quoted. `{in}` and `{out}` go in bare, so the expected log
        // text holds the paths exactly as the command gave them.
        const auto fill = [&](QString text) {
            return text.replace("{log}", quoted(log))
                .replace("{pdf}", quoted(testutil::corpusFile(kFourPages)))
                .replace("{in}", server.path("in"))
                .replace("{out}", server.path("out"));
        };
        command = fill(command);
        said = fill(said);

        const CallResult r = callServer(*m_listener, command);

        QCOMPARE(r.errorName, QString());
        // Every row, whether or not it is logged, gives the code -3, then one OnError with the
        // same code, then the reply.
        QCOMPARE(r.code, -3);
        QCOMPARE(r.events, (QStringList{"OnError -3 Invalid or missing required command line argument(s)", "reply"}));
        if (logged) {
            const QStringList lines = logLines(log);
            QCOMPARE(lines.last(), QStringLiteral("Missing required or invalid command line argument(s)"));
            // The last line is the general refusal. The line before it names the reason from the
            // row, with its paths filled in.
            QCOMPARE(lines.at(lines.size() - 2), said);
        }
        QVERIFY(!QFileInfo::exists(server.path("out/x.png")));
    }

    void failingConversionSendsItsError()
    {
        Server& server = shared();
        const QString bad = server.path("in/broken.pdf");
        // Only the header is real, so the input opens as a PDF file and then fails to convert.
        QVERIFY(testutil::writeFile(bad, "%PDF-1.4\nthis is no PDF\n"));
        const QString log = server.path("out/broken.log");

        const CallResult r = callServer(*m_listener, QStringLiteral("/S %1 /T %2 /L %3")
                                                         .arg(quoted(bad), quoted(server.path("out/broken.png")),
                                                              quoted(log)));

        QCOMPARE(r.code, -4);
        // Exactly one OnError with -4 comes before the reply. Its text after the prefix is the
        // run's last error.
        QCOMPARE(r.events.size(), 2);
        QCOMPARE(r.events.last(), QStringLiteral("reply"));
        const QString prefix = QStringLiteral("OnError -4 ");
        QVERIFY2(r.events.first().startsWith(prefix), qPrintable(r.events.first()));
        const QString text = r.events.first().mid(prefix.size());
        QVERIFY2(text.startsWith("Unable to open the input file."), qPrintable(text));
        // The run's last error is what the log file says of the item.
        QVERIFY(logLines(log).contains(QStringLiteral("Job # 1  ") + text + QStringLiteral(" - ") + bad));
    }

    // A settings file given with `/I` to one call must not change a later call that gives none.
    void settingsOfOneCallDoNotCarryOver()
    {
        Server& server = shared();
        const QString other = server.path("other.ini");
        // The settings file is written with CRLF line ends. It turns on deleting the input after
        // processing, which the first call must do and the second must not.
        QVERIFY(testutil::writeFile(other, "[frmMain]\r\nbDeleteOriginalFileAfterProcessing=TRUE\r\n"));
        const QString first = server.path("in/first.pdf");
        const QString second = server.path("in/second.pdf");
        QVERIFY(QFile::copy(testutil::corpusFile(kFourPages), first));
        QVERIFY(QFile::copy(testutil::corpusFile(kFourPages), second));

        QCOMPARE(callServer(*m_listener, QStringLiteral("/I %1 /S %2 /T %3 /1 1 /5 30")
                                             .arg(quoted(other), quoted(first), quoted(server.path("out/first.png"))))
                     .code,
                 0);
        QVERIFY(!QFileInfo::exists(first)); // that call's settings delete the input
        QCOMPARE(callServer(*m_listener, QStringLiteral("/S %1 /T %2 /1 1 /5 30")
                                             .arg(quoted(second), quoted(server.path("out/second.png"))))
                     .code,
                 0);
        QCOMPARE(imageFormat(server.path("out/second.png")), QStringLiteral("PNG"));
        QVERIFY(QFileInfo::exists(second)); // the user's settings keep it
    }

    // Two ways of asking for the window: the `/O` switch, or a job file whose name ends in
    // `#OPEN.KRJ`. Either way, the job must not run.
    void openingTheWindowOpensNothing_data()
    {
        QTest::addColumn<QString>("jobName");
        QTest::addColumn<QString>("switches");
        QTest::newRow("/O") << QStringLiteral("job.krj") << QStringLiteral("/O");
        QTest::newRow("#OPEN.KRJ") << QStringLiteral("job#OPEN.KRJ") << QString();
    }

    void openingTheWindowOpensNothing()
    {
        QFETCH(QString, jobName);
        QFETCH(QString, switches);
        Server& server = shared();
        const QString job = server.path("in/") + jobName;
        const QString output = server.path("out/open");
        // The one job line names the corpus PDF and a PNG target in `out/open`. If that folder
        // exists after the call, the job ran.
        QVERIFY(testutil::writeFile(job, QStringLiteral("*^0^FALSE^75^100^0^0^0^\t\t1\tC\t%1\t12\t\t%2/*.png\t8\tpng\t\t\r\n")
                                             .arg(testutil::corpusFile(kFourPages), output)
                                             .toUtf8()));

        const CallResult r = callServer(*m_listener, QStringLiteral("/J %1 %2").arg(quoted(job), switches));

        QCOMPARE(r.errorName, QString());
        // Code 1, with no OnError, and the name still served: the request is answered but nothing
        // is opened and nothing is run.
        QCOMPARE(r.code, 1);
        QCOMPARE(r.events, QStringList{"reply"});
        QVERIFY(!QFileInfo::exists(output)); // the job was not run
        QVERIFY(serviceServed(QDBusConnection::sessionBus()));
    }

    // Needs a server of its own, since the run takes long: 40 files times 4 pages give 160
    // outputs. Waiting for the first output makes sure the run is in progress before the second
    // call is made.
    void secondCallDuringARunIsRefused()
    {
        Server server;
        QVERIFY(startOwn(server));
        const QString in = server.manyPdfs(40);
        const QString out = server.path("out/many");

        PendingCall first(QDBusConnection::sessionBus(), *m_listener,
                          QStringLiteral("/S %1 /T %2 /1 1-4 /5 100").arg(quoted(in + "/*.pdf"), quoted(out + "/*.png")));
        QTRY_VERIFY_WITH_TIMEOUT(outputsIn(out) > 0, 60000);

        // Answered while the first still runs: the bus stays served.
        const QDBusMessage second = QDBusConnection::sessionBus().call(
            objectCall(QStringLiteral("DoCommandLine"),
                       {QStringLiteral("/S %1 /T %2").arg(quoted(in + "/doc001.pdf"), quoted(server.path("out/nested.png")))}),
            QDBus::Block, 30000);
        // The busy refusal comes back as a D-Bus error at once, not as a run code.
        QCOMPARE(second.type(), QDBusMessage::ErrorMessage);
        QCOMPARE(second.errorName(), kAutomationBusyError);
        // If the first run had already ended, the refusal would prove nothing about calls made
        // during a run.
        QVERIFY2(!first.finished(), "the first run ended before the second call was answered");

        const CallResult r = first.wait();
        QCOMPARE(r.code, 0);
        // 40 copies times pages 1-4 gives 160 files. The run lost none to the refused call.
        QCOMPARE(outputsIn(out), 40 * 4);
        QVERIFY(!QFileInfo::exists(server.path("out/nested.png")));
    }

    // A caller refused as busy, and then gone, leaves the run in progress
    // alone: that run ends with every output, and the server serves on
    // until its last caller has gone.
    void aRefusedCallerLeavesTheRunningCallAlone_data()
    {
        QTest::addColumn<bool>("releases");
        QTest::newRow("it leaves the bus") << false;
        QTest::newRow("it releases the object") << true;
    }

    // Three callers, each on a connection of its own, so the refused caller can leave or release
    // without touching the running one.
    void aRefusedCallerLeavesTheRunningCallAlone()
    {
        QFETCH(bool, releases);
        Server server;
        QVERIFY(startOwn(server));
        const QString in = server.manyPdfs(20);
        const QString out = server.path("out/many");
        const QString log = server.path("out/turns.log");
        Caller running(QStringLiteral("running caller"));
        Caller refused(QStringLiteral("refused caller"));
        Caller later(QStringLiteral("later caller"));

        const QString nested =
            QStringLiteral("/S %1 /T %2").arg(quoted(in + "/doc001.pdf"), quoted(server.path("out/nested.png")));
        // `r` lives outside the block so that `run` is destroyed inside it. Its destructor writes
        // through the running caller's listener, which `running.leave()` below destroys.
        CallResult r;
        {
            PendingCall run(running.bus(), running.listener(),
                            QStringLiteral("/S %1 /T %2 /1 1-4 /5 100 /L %3")
                                .arg(quoted(in + "/*.pdf"), quoted(out + "/*.png"), quoted(log)));
            QTRY_VERIFY_WITH_TIMEOUT(outputsIn(out) > 0, 60000);
            // `callNow` blocks, but the busy answer comes without waiting for the run.
            QCOMPARE(refused.callNow(nested).errorName(), kAutomationBusyError);
            if (releases)
                QCOMPARE(refused.release().type(), QDBusMessage::ReplyMessage);
            else
                refused.leave();
            // Answered after the server heard of it: the run goes on.
            QCOMPARE(later.callNow(nested).errorName(), kAutomationBusyError);
            // Only a release by the caller that runs stops a run, as `releaseDuringARunStopsIt`
            // shows. The refused caller's release or leaving must not.
            r = run.wait();
        }
        QCOMPARE(r.code, 0);
        QCOMPARE(r.events, QStringList{"reply"});
        // 20 copies times 4 pages gives 80 PNG files, each checked by `identify`.
        QCOMPARE(outputsIn(out), 20 * 4);
        for (const QString& name : QDir(out).entryList(QDir::Files))
            QCOMPARE(imageFormat(out + u'/' + name), QStringLiteral("PNG"));
        QVERIFY(logLines(log).contains("Conversion Successful"));
        QVERIFY(!QFileInfo::exists(server.path("out/nested.png")));

        // `leave` waits until the bus drops the connection's name. So when `servesTheName` is
        // checked, the server has heard of the running caller going and still serves for the later
        // caller.
        running.leave();
        QVERIFY(server.servesTheName()); // the later caller holds it still
        later.leave();
        QCOMPARE(server.waitForEnd(), 0);
    }

    // Two callers taking turns on one server both get their runs; when the
    // first goes, by leaving or by releasing, the server stays for the
    // other, and ends when that one goes too.
    void theServerStaysWhileACallerHoldsIt_data()
    {
        QTest::addColumn<bool>("firstReleases");
        QTest::addColumn<bool>("lastReleases");
        QTest::newRow("the first leaves, the last leaves") << false << false;
        QTest::newRow("the first leaves, the last releases") << false << true;
        QTest::newRow("the first releases, the last leaves") << true << false;
        QTest::newRow("the first releases, the last releases") << true << true;
    }

    // Each call converts one page of the corpus PDF. Each caller runs once before the first goes,
    // so both count as holders of the object.
    void theServerStaysWhileACallerHoldsIt()
    {
        QFETCH(bool, firstReleases);
        QFETCH(bool, lastReleases);
        Server server;
        QVERIFY(startOwn(server));
        const QString pdf = quoted(testutil::corpusFile(kFourPages));
        auto task = [&](const QString& name) {
            return QStringLiteral("/S %1 /T %2 /1 1 /5 50").arg(pdf, quoted(server.path("out/") + name));
        };
        Caller first(QStringLiteral("first caller"));
        Caller last(QStringLiteral("last caller"));

        QCOMPARE(first.call(task("first.png")).code, 0);
        QCOMPARE(last.call(task("last.png")).code, 0);
        QCOMPARE(first.call(task("first-again.png")).code, 0);
        if (firstReleases)
            QCOMPARE(first.release().type(), QDBusMessage::ReplyMessage);
        else
            first.leave();
        // A run after the first caller has gone shows that the server did not end with that
        // caller.
        const CallResult again = last.call(task("last-again.png"));
        QCOMPARE(again.errorName, QString());
        QCOMPARE(again.code, 0);
        QVERIFY(server.servesTheName());
        for (const char* name : {"first.png", "last.png", "first-again.png", "last-again.png"})
            QCOMPARE(imageFormat(server.path("out/") + QString::fromLatin1(name)), QStringLiteral("PNG"));

        if (lastReleases)
            QCOMPARE(last.release().type(), QDBusMessage::ReplyMessage);
        else
            last.leave();
        // The server exits with status 0 once the last caller releases or leaves. The name then
        // goes from the bus.
        QCOMPARE(server.waitForEnd(), 0);
        QTRY_VERIFY_WITH_TIMEOUT(!serviceServed(QDBusConnection::sessionBus()), 10000);
    }

    // The run and `release()` both use the default session connection, so the release comes from
    // the caller whose run is in progress.
    void releaseDuringARunStopsIt()
    {
        Server server;
        QVERIFY(startOwn(server));
        const QString in = server.manyPdfs(40);
        const QString out = server.path("out/many");
        const QString log = server.path("out/stopped.log");

        PendingCall run(QDBusConnection::sessionBus(), *m_listener,
                        QStringLiteral("/S %1 /T %2 /1 1-4 /5 100 /L %3")
                            .arg(quoted(in + "/*.pdf"), quoted(out + "/*.png"), quoted(log)));
        QTRY_VERIFY_WITH_TIMEOUT(outputsIn(out) > 0, 60000);
        QCOMPARE(release().type(), QDBusMessage::ReplyMessage);

        // The run stops before its next file and says so; it is no success.
        const CallResult r = run.wait();
        // A stopped run answers -4, with the pause text as its only OnError.
        QCOMPARE(r.code, -4);
        QCOMPARE(r.events, (QStringList{"OnError -4 Conversion Process paused.", "reply"}));
        // Fewer than 160 outputs, and no success line in the log, show that the run stopped before
        // its end.
        QVERIFY(outputsIn(out) < 40 * 4);
        QVERIFY(!logLines(log).contains("Conversion Successful"));
        QCOMPARE(server.waitForEnd(), 0);
    }

    // Converting a DOCX to PDF starts the office as a child process below the server. Releasing
    // the object must end the server and every such process.
    void releaseEndsTheServerAndItsOffice()
    {
        Server server;
        QVERIFY(startOwn(server));
        const QString pdf = server.path("out/tables.pdf");

        const CallResult r = callServer(*m_listener, QStringLiteral("/S %1 /T %2 /C 12")
                                                         .arg(quoted(testutil::corpusFile(kDocx)), quoted(pdf)));
        QCOMPARE(r.code, 0);
        QVERIFY(pdfPages(pdf) > 0);
        // The office stays between calls while the speed setting asks for it.
        const QList<pid_t> office = descendantsOf(server.pid());
        QVERIFY2(!office.isEmpty(), "no office process below the server");

        QCOMPARE(release().type(), QDBusMessage::ReplyMessage);
        QCOMPARE(server.waitForEnd(), 0);
        // Each office process found must be gone, or a zombie, within 10 seconds.
        for (pid_t pid : office)
            QTRY_VERIFY2_WITH_TIMEOUT(processEnded(pid), qPrintable(QStringLiteral("office %1 left running").arg(pid)),
                                      10000);
        QTRY_VERIFY_WITH_TIMEOUT(!serviceServed(QDBusConnection::sessionBus()), 10000);
    }

    // The client calls once, with `/L` alone, which is refused with -3 without running anything.
    // The server is still running afterwards. Closing the client's connection, without any
    // Release, must end the server with status 0.
    void clientLeavingTheBusEndsTheServer()
    {
        Server server;
        QVERIFY(startOwn(server));
        const QString name = QStringLiteral("leaving client");
        {
            QDBusConnection client = QDBusConnection::connectToBus(QDBusConnection::SessionBus, name);
            OnErrorListener listener(client);
            PendingCall call(client, listener, QStringLiteral("/L"));
            QCOMPARE(call.wait().code, -3);
            QVERIFY(server.process().state() == QProcess::Running);
        }
        // The client's connection object and its listener go out of scope first. Then the named
        // connection is closed for good.
        QDBusConnection::disconnectFromBus(name);
        QCOMPARE(server.waitForEnd(), 0);
    }

    // The server must start while another process holds the start-up lock, and must not copy the
    // demo data or the language files into its user folder.
    void startTakesNoLockAndCopiesNoDemoData()
    {
        Server server;
        // Holding the user's start-up lock would block any start that asks for it.
        qputenv("XDG_RUNTIME_DIR", server.path("runtime").toUtf8());
        // Drops the shared server by hand, not through `startOwn`, so that the lock is taken
        // before `server` starts.
        m_shared.reset();
        AcquireGlobalMutex();
        const bool started = server.start();
        ReleaseGlobalMutex();
        QVERIFY(started);
        QVERIFY(QFileInfo::exists(server.userData() + "/QVIM_SearchHistory.INI"));
        QVERIFY(!QFileInfo::exists(server.userData() + "/Demo Data"));
        QVERIFY(!QFileInfo::exists(server.userData() + "/Languages"));
    }

    // The language file is copied and the INI is written before the start, so the server reads
    // German from the first call on.
    void aGermanUserGetsGermanLogLines()
    {
        Server server;
        QDir().mkpath(server.userData() + "/Languages");
        const QString file = QStringLiteral("/Languages/German-'Tessaview'.txt");
        QVERIFY(QFile::copy(kSourceData + file, server.userData() + file));
        QVERIFY(testutil::writeFile(server.userData() + "/QVIM_SearchHistory.INI",
                                    "[Language]\r\nLanguage_Code=German\r\n"));
        QVERIFY(startOwn(server));
        const QString log = server.path("out/german.log");

        // `/L` with only a log path is refused with -3, which writes the general refusal line to
        // the log.
        const CallResult r = callServer(*m_listener, QStringLiteral("/L ") + quoted(log));

        QCOMPARE(r.code, -3);
        // The event's text stays English for the client; the log speaks German.
        QCOMPARE(r.events.first(), QStringLiteral("OnError -3 Invalid or missing required command line argument(s)"));
        // The translation file holds pairs as `"English","German"`, one per CRLF-ended line. The
        // German text runs from after this prefix, and `chopped(1)` drops its closing quote.
        const QString pair = QStringLiteral("\"Missing required or invalid command line argument(s)\",\"");
        QString german;
        for (const QString& line : QString::fromUtf8(testutil::readFile(kSourceData + file)).split(QStringLiteral("\r\n")))
            if (line.startsWith(pair))
                german = line.mid(pair.size()).chopped(1);
        // An empty string here means that no line had the English text.
        QVERIFY(!german.isEmpty());
        QCOMPARE(logLines(log).last(), german);
    }

    // `launch` is used rather than `start`, since `start` would wait 30 seconds for a name this
    // process never gets. The second server must end with status 69, give its reason on standard
    // error, and leave the first one running and serving.
    void aSecondServerLeavesTheFirstServing()
    {
        Server& first = shared();
        Server second;
        QVERIFY(second.launch());
        QCOMPARE(second.waitForEnd(), 69);
        QVERIFY2(second.standardError().contains("served by another process"), "no reason given");
        QCOMPARE(first.process().state(), QProcess::Running);
        QVERIFY(serviceServed(QDBusConnection::sessionBus()));
    }
};

// Runs without a GUI application. `QTest::qWait` runs the event loop, so D-Bus replies and signals
// reach the waiting tests.
QTEST_GUILESS_MAIN(TestAutomation)
#include "test_automation.moc"
