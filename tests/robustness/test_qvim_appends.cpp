// The real program adding to a file that is already there: a text appended
// to and a TIFF added pages to. A run killed (SIGKILL) at any moment of an
// append, of one file or of a folder of them, leaves the old file or the
// whole new one, never a piece, and the next run gives exactly the old file
// and what it adds; two runs adding to one file at once keep what each
// adds, or one says it failed.
#include "QvimUser.h"
#include "SpecialTestSupport.h"
#include "TestPdf.h"
#include "TestUtil.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>

#include <csignal>
#include <sys/stat.h>

using specialtest::jobEndLine;
using specialtest::specialTaskLine;

namespace {

qint64 sizeOf(const QString& path)
{
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? qint64(st.st_size) : -1;
}

// The size of the program's file in the making beside `target` in
// `folder`, -1 when there is none. A task of many files also keeps the old
// file under a name of the same kind, which is never the larger.
qint64 sizeInTheMaking(const QString& folder, const QStringList& names, const QString& target)
{
    const QRegularExpression ours(QStringLiteral("^\\.%1\\.tessaview-[0-9]+-[0-9]+-[0-9a-f]{8}-[0-9a-f]{8}\\.tmp$")
                                      .arg(QRegularExpression::escape(target)));
    qint64 size = -1;
    for (const QString& name : names)
        if (ours.match(name).hasMatch())
            size = std::max(size, sizeOf(folder + u'/' + name));
    return size;
}

// The pages of a TIFF file as tiffinfo counts them; -1 when it cannot.
int tiffPages(const QString& path)
{
    QProcess tiffinfo;
    tiffinfo.start(QStringLiteral("tiffinfo"), {path});
    if (!tiffinfo.waitForFinished(60000) || tiffinfo.exitCode() != 0)
        return -1;
    return int(QString::fromUtf8(tiffinfo.readAllStandardOutput()).count(QStringLiteral("TIFF Directory")));
}

} // namespace

class TestQvimAppends : public QObject
{
    Q_OBJECT

private slots:
    void aKilledAppendLeavesTheOldFileOrTheWholeNewOne_data()
    {
        // What the file in the making holds when the run is killed, and
        // how many files the task appends: one, or a folder of them, which
        // go into one new file put in place at the task's end.
        QTest::addColumn<QString>("point");
        QTest::addColumn<int>("files");
        QTest::newRow("as soon as the new file is begun") << "begun" << 1;
        QTest::newRow("with the old file copied") << "old" << 1;
        QTest::newRow("a tenth of the way") << "tenth" << 1;
        QTest::newRow("half way") << "half" << 1;
        QTest::newRow("with the new file whole") << "whole" << 1;
        QTest::newRow("200 files, after the first") << "first" << 200;
        QTest::newRow("200 files, half way") << "half" << 200;
        QTest::newRow("200 files, with the new file whole") << "whole" << 200;
    }

    void aKilledAppendLeavesTheOldFileOrTheWholeNewOne()
    {
        QFETCH(QString, point);
        QFETCH(int, files);
        QvimUser user;
        // The old file ends in the middle of a line; the appended text
        // starts on a line of its own, in the old file's CR LF. The files
        // of a folder hold the lines of the one file, in turn.
        const QByteArray old = QByteArray("an old line\r\n").repeated(1000) + "an open line";
        constexpr qint64 kSourceBytes = 120 * 1000 * 1000;
        QByteArray source;
        QByteArray appended = "\r\n";
        qint64 firstFileEnd = 0;   // the new file's size once the first is appended
        qint64 total = 0;
        for (int i = 0, file = 0; total < kSourceBytes; ++i) {
            const QByteArray line = "appended line " + QByteArray::number(i) + " \xC3\xA9t\xC3\xA9";
            source += line + '\n';
            total += line.size() + 1;
            appended += line + "\r\n";
            if (total >= (file + 1) * kSourceBytes / files) {
                user.write(QStringLiteral("in/new/%1.txt").arg(file++, 3, 10, QLatin1Char('0')), source);
                if (firstFileEnd == 0)
                    firstFileEnd = old.size() + appended.size();
                source.clear();
            }
        }
        const QByteArray whole = old + appended;
        user.write("out/all.txt", old);
        const QString input = user.path(files == 1 ? QStringLiteral("in/new/000.txt") : QStringLiteral("in/new/*.txt"));
        user.write("append.krj",
                   specialTaskLine(1, 50, QString(), input, user.path("out/all.txt"), 1, QStringLiteral("TXT")) + jobEndLine());
        const QStringList arguments{"/J", user.path("append.krj"), "/L", user.path("append.log"), "/P"};

        QProcess run;
        QVERIFY(user.start(run, arguments));
        const qint64 killAt = point == QLatin1String("begun") ? 0
                              : point == QLatin1String("old")   ? old.size()
                              : point == QLatin1String("first") ? firstFileEnd
                              : point == QLatin1String("tenth") ? whole.size() / 10
                              : point == QLatin1String("half")  ? whole.size() / 2
                                                                : whole.size();
        bool killed = false;
        QDeadlineTimer deadline(240000);
        while (!killed && !run.waitForFinished(1) && !deadline.hasExpired()) {
            // The file in the making, or the file itself should it be
            // written in place.
            const qint64 making = sizeInTheMaking(user.path("out"), user.entries("out"), QStringLiteral("all.txt"));
            const qint64 size = std::max(making,
                                         sizeOf(user.path("out/all.txt")) > old.size() ? sizeOf(user.path("out/all.txt")) : -1);
            if (size >= 0 && size >= killAt) {
                ::kill(pid_t(run.processId()), SIGKILL);
                killed = true;
            }
        }
        QVERIFY2(killed, "the run ended before it was killed");
        run.waitForFinished(60000);

        const QByteArray left = testutil::readFile(user.path("out/all.txt"));
        if (killAt < whole.size())
            QVERIFY2(left == old, qPrintable(QStringLiteral("%1 bytes left, not the old %2").arg(left.size()).arg(old.size())));
        else
            QVERIFY2(left == old || left == whole,
                     qPrintable(QStringLiteral("%1 bytes left: neither the old %2 nor the new %3")
                                    .arg(left.size()).arg(old.size()).arg(whole.size())));

        // The next run appends to what is there, once, and takes away what
        // the killed one left.
        QCOMPARE(user.run(arguments).status, 0);
        QVERIFY(testutil::readFile(user.path("out/all.txt")) == (left == old ? whole : whole + appended.mid(2)));
        QCOMPARE(user.entries("out"), QStringList{"all.txt"});
    }

    // Two runs that append files to one text at the same time: every file
    // of both is there, once and whole.
    void twoRunsAppendingToOneTextKeepEveryFile()
    {
        QvimUser user;
        constexpr int kFiles = 60;
        for (const char* run : {"a", "b"}) {
            for (int f = 0; f < kFiles; ++f) {
                QByteArray text;
                for (int l = 0; l < 20000; ++l)
                    text += QByteArray(run) + ' ' + QByteArray::number(f) + ' ' + QByteArray::number(l) + '\n';
                user.write(QStringLiteral("in/%1/%2.txt").arg(QLatin1String(run)).arg(f, 2, 10, QLatin1Char('0')), text);
            }
            user.write(QStringLiteral("%1.krj").arg(QLatin1String(run)),
                       specialTaskLine(1, 50, QString(), user.path(QStringLiteral("in/%1/*.txt").arg(QLatin1String(run))),
                                       user.path("out/all.txt"), 1, QStringLiteral("TXT"))
                           + jobEndLine());
        }
        QDir().mkpath(user.path("out"));
        QvimUser second;
        const auto [a, b] = user.runBeside({"/J", user.path("a.krj"), "/L", user.path("a.log"), "/P"}, second,
                                           {"/J", user.path("b.krj"), "/L", user.path("b.log"), "/P"});
        QCOMPARE(a, 0);
        QCOMPARE(b, 0);

        // Each file's lines in a block of their own, each run's files in
        // their order.
        const QList<QByteArray> lines = testutil::readFile(user.path("out/all.txt")).split('\n');
        QCOMPARE(lines.size(), 2 * kFiles * 20000 + 1);
        QMap<QByteArray, int> nextFile{{"a", 0}, {"b", 0}};
        for (qsizetype i = 0; i + 1 < lines.size(); i += 20000) {
            const QList<QByteArray> first = lines[i].split(' ');
            QCOMPARE(first.size(), 3);
            const QByteArray run = first[0];
            const int file = first[1].toInt();
            QCOMPARE(file, nextFile[run]++);
            for (int l = 0; l < 20000; ++l)
                QCOMPARE(lines[i + l], run + ' ' + QByteArray::number(file) + ' ' + QByteArray::number(l));
        }
        QCOMPARE(nextFile.value("a"), kFiles);
        QCOMPARE(nextFile.value("b"), kFiles);
        QCOMPARE(user.entries("out"), QStringList{"all.txt"});
    }

    // Two runs that add the 14 pages of a PDF to one 14-page TIFF at the
    // same time, three times over: every page of both is there, or a run
    // that lost its pages says it failed.
    void twoRunsAddingPagesToOneTiffKeepEveryPage()
    {
        QvimUser user;
        user.write("in/doc.pdf", testpdf::makePdf(14));
        QDir().mkpath(user.path("out"));
        const QStringList first{"/S", user.path("in/doc.pdf"), "/T", user.path("out/all.tif"), "/8", "1", "/5", "200", "/2", "1", "/P"};
        QCOMPARE(user.qvim(first), 0);
        QCOMPARE(tiffPages(user.path("out/all.tif")), 14);

        int expected = 14;
        for (int round = 0; round < 3; ++round) {
            QvimUser other;
            QStringList adding = first;
            adding << "/3" << "TRUE";
            const auto [a, b] = user.runBeside(adding + QStringList{"/L", user.path("a.log")}, other,
                                               adding + QStringList{"/L", user.path("b.log")});
            for (const auto& [status, logName] : {std::pair{a, "a.log"}, std::pair{b, "b.log"}}) {
                const QString log = user.log(QString::fromLatin1(logName));
                if (status == 0) {
                    QVERIFY2(log.contains(QStringLiteral("Conversion Successful")), qPrintable(log));
                    expected += 14;
                } else {
                    QCOMPARE(status, 252);
                    QVERIFY2(!log.contains(QStringLiteral("Conversion Successful")), qPrintable(log));
                }
            }
            QCOMPARE(tiffPages(user.path("out/all.tif")), expected);
        }
        QCOMPARE(expected, 14 + 3 * 28);
        QCOMPARE(user.entries("out"), QStringList{"all.tif"});
    }
};

QTEST_GUILESS_MAIN(TestQvimAppends)
#include "test_qvim_appends.moc"
