// The real program writes each output under a hidden temporary name in the
// output's folder and renames it once complete. Killed (SIGKILL) in the
// middle of a batch, it leaves those files behind; the next run that writes
// into that folder removes them, and leaves alone the user's files of like
// names and the temporary files of a run that still goes on beside it.
#include "QvimUser.h"
#include "SpecialTestSupport.h"
#include "TestPdf.h"
#include "base/OwnedTempFile.h"

#include <QDir>
#include <QProcess>
#include <QTest>

#include <csignal>

namespace {

// The temporary files of the process `pid` among `names`.
QStringList filesOf(qint64 pid, const QStringList& names)
{
    return names.filter(QRegularExpression(QStringLiteral("\\.tessaview-%1-[0-9]+-[0-9a-f]{8}-[0-9a-f]{8}\\.tmp$").arg(pid)));
}

QStringList temporaryFiles(const QStringList& names)
{
    return names.filter(QRegularExpression(QStringLiteral("\\.tessaview-[0-9]+-[0-9]+-[0-9a-f]{8}-[0-9a-f]{8}\\.tmp$")));
}

// Waits until `pid`'s first temporary file is in `folder`; false when the
// run ended first.
bool waitForTemporaryFile(const QvimUser& user, QProcess& run, const QString& folder)
{
    QDeadlineTimer deadline(120000);
    while (filesOf(run.processId(), user.entries(folder)).isEmpty()) {
        if (run.waitForFinished(2) || deadline.hasExpired())
            return false;
    }
    return true;
}

// A search-and-replace task over the text files of in/ into out/.
QByteArray searchJob(const QvimUser& user, const QString& input)
{
    return specialtest::specialTaskLine(1, 56, QStringLiteral("DJ          Find{{cat}}Replace{{dog}}"),
                                        user.path(input), user.path(QStringLiteral("out/*.txt")), 1,
                                        QStringLiteral("TXT"))
           + specialtest::jobEndLine();
}

} // namespace

class TestQvimTempFiles : public QObject
{
    Q_OBJECT

private slots:
    void theNextRunIntoTheFolderRemovesWhatAKilledRunLeft_data()
    {
        QTest::addColumn<QString>("batch");
        QTest::newRow("a PDF to many PNG pages") << "pages";
        QTest::newRow("search and replace over many text files") << "search";
    }

    void theNextRunIntoTheFolderRemovesWhatAKilledRunLeft()
    {
        QFETCH(QString, batch);
        QvimUser user;
        QDir().mkpath(user.path("out"));
        QStringList killedRun;
        QStringList nextRun;
        if (batch == QLatin1String("pages")) {
            user.write(QStringLiteral("in/many.pdf"), testpdf::makePdf(60));
            user.write(QStringLiteral("in/one.pdf"), testpdf::makePdf(1));
            killedRun = QStringList{"/S", user.path("in/many.pdf"), "/T", user.path("out/many.png"), "/5", "300"};
            nextRun = QStringList{"/S", user.path("in/one.pdf"), "/T", user.path("out/one.png"), "/P"};
        } else {
            const QByteArray text = QByteArray("the cat sat on the mat\n").repeated(400000);
            for (int i = 1; i <= 40; ++i)
                user.write(QStringLiteral("in/many/pets%1.txt").arg(i, 2, 10, QLatin1Char('0')), text);
            user.write(QStringLiteral("in/one/pets.txt"), "one cat\n");
            user.write(QStringLiteral("many.krj"), searchJob(user, QStringLiteral("in/many/*.txt")));
            user.write(QStringLiteral("one.krj"), searchJob(user, QStringLiteral("in/one/*.txt")));
            killedRun = QStringList{"/J", user.path("many.krj")};
            nextRun = QStringList{"/J", user.path("one.krj"), "/P"};
        }

        QProcess killed;
        QVERIFY(user.start(killed, killedRun));
        QVERIFY2(waitForTemporaryFile(user, killed, QStringLiteral("out")), "the batch ended before it could be killed");
        const qint64 pid = killed.processId();
        ::kill(pid_t(pid), SIGKILL);
        QVERIFY(killed.waitForFinished(10000));
        const QStringList left = filesOf(pid, user.entries("out"));
        QVERIFY2(!left.isEmpty(), qPrintable(user.entries("out").join(u' ')));

        // The user's files of like names, another program's partial file,
        // and a temporary file of a process that runs (this test's).
        const QStringList users{"report.part", ".report.png.1a2b3c4d.part", ".tessaview-notes.tmp",
                                OwnedTempFileName(QStringLiteral("one.png"), 0x5eed5eed)};
        for (const QString& name : users)
            user.write(QStringLiteral("out/") + name, "the user's\n");

        QCOMPARE(user.qvim(nextRun), 0);
        const QStringList after = user.entries("out");
        QCOMPARE(temporaryFiles(after), QStringList{OwnedTempFileName(QStringLiteral("one.png"), 0x5eed5eed)});
        for (const QString& name : users)
            QCOMPARE(testutil::readFile(user.path(QStringLiteral("out/") + name)), QByteArray("the user's\n"));
        if (batch == QLatin1String("pages"))
            QVERIFY(QFileInfo(user.path("out/one.png")).size() > 0);
        else
            QCOMPARE(testutil::readFile(user.path("out/pets.txt")), QByteArray("one dog\n"));
    }

    // A run that starts while another writes into the same folder removes
    // none of the other's files: both complete.
    void twoRunsSideBySide()
    {
        QvimUser user;
        QDir().mkpath(user.path("out"));
        constexpr int kPages = 40;
        user.write(QStringLiteral("in/a.pdf"), testpdf::makePdf(kPages));
        user.write(QStringLiteral("in/b.pdf"), testpdf::makePdf(3));

        QProcess first;
        QVERIFY(user.start(first, {"/S", user.path("in/a.pdf"), "/T", user.path("out/a.png"), "/5", "200", "/P"}));
        QVERIFY2(waitForTemporaryFile(user, first, QStringLiteral("out")), "the first run ended before the second began");
        const QvimRun second = user.run({"/S", user.path("in/b.pdf"), "/T", user.path("out/b.png"), "/P"});
        QVERIFY2(second.status == 0, qPrintable(second.err));
        QVERIFY(first.waitForFinished(300000));
        QVERIFY2(first.exitStatus() == QProcess::NormalExit && first.exitCode() == 0,
                 qPrintable(QString::fromUtf8(first.readAllStandardError())));

        const QStringList after = user.entries("out");
        QCOMPARE(temporaryFiles(after), QStringList{});
        for (int page = 1; page <= kPages; ++page)
            QVERIFY2(after.contains(QStringLiteral("a-%1.png").arg(page, 5, 10, QLatin1Char('0'))), qPrintable(after.join(u' ')));
        for (int page = 1; page <= 3; ++page)
            QVERIFY(after.contains(QStringLiteral("b-%1.png").arg(page, 5, 10, QLatin1Char('0'))));
    }
};

QTEST_GUILESS_MAIN(TestQvimTempFiles)
#include "test_qvim_temp_files.moc"
