// The real program's text processes on a text of a quarter of a gigabyte,
// under a memory limit far below what holding it whole a few times takes,
// as a container or a batch job gives one: a job of three tasks (a small
// text, the big one, a small one) for each process. The big one is done
// within the limit or fails alone, with a reason that names it and the
// limit; the third task runs; the kernel ends nothing; nothing is left in
// the output folders. Outputs are read back against what the test made
// alongside the input.
#include "MemoryCgroup.h"
#include "QvimUser.h"
#include "SpecialTestSupport.h"
#include "TestUtil.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <algorithm>
#include <iterator>

using specialtest::jobEndLine;
using specialtest::specialTaskLine;

namespace {

// The big text's size and the limit it runs under: holding the text whole
// two or three times passes the limit, reading it a piece at a time fits.
constexpr qint64 kBigBytes = 250 * 1000 * 1000;
constexpr qint64 kLimitMegabytes = 400;

// Where the search finds its text in the big file (of about four million
// lines).
const QByteArray kNeedle = QByteArrayLiteral("NEEDLE");
const qint64 kNeedleLines[] = {1000, 1000000, 3000000};

QByteArray digestOf(const QString& path)
{
    QFile file(path);
    QCryptographicHash hash(QCryptographicHash::Sha1);
    if (!file.open(QIODevice::ReadOnly) || !hash.addData(&file))
        return QByteArray();
    return hash.result().toHex();
}

// The big text, and beside it what each process makes of it.
struct BigText
{
    QString path;
    qint64 bytes = 0;
    qint64 lines = 0;
    QList<qint64> needleLines;
    QByteArray withoutEmptyLines;   // digests
    QByteArray appended;            // "head\n", the text, "tail\n"
    QByteArray replaced;            // NEEDLE replaced by PIN

    bool make(const QString& file)
    {
        path = file;
        QFile out(file);
        if (!out.open(QIODevice::WriteOnly))
            return false;
        QCryptographicHash kept(QCryptographicHash::Sha1);
        QCryptographicHash joined(QCryptographicHash::Sha1);
        QCryptographicHash edited(QCryptographicHash::Sha1);
        joined.addData(QByteArrayView("head\n"));
        QByteArray chunk;
        QByteArray keptChunk;
        QByteArray editedChunk;
        qint64 written = 0;
        while (written < kBigBytes) {
            ++lines;
            QByteArray line;
            if (lines % 7 == 0)
                line = "\n";
            else if (lines % 13 == 0)
                line = " \t \n";
            else
                line = "line " + QByteArray::number(lines)
                       + ": the quick brown fox jumps over the lazy dog, again and again\n";
            const bool needle = std::find(std::begin(kNeedleLines), std::end(kNeedleLines), lines) != std::end(kNeedleLines);
            if (needle) {
                line = "the " + kNeedle + " of line " + QByteArray::number(lines) + "\n";
                needleLines << lines;
            }
            chunk += line;
            if (line.trimmed().size() > 0)
                keptChunk += line;
            editedChunk += needle ? QByteArray(line).replace(kNeedle, "PIN") : line;
            if (chunk.size() >= (1 << 20) || written + chunk.size() >= kBigBytes) {
                if (out.write(chunk) != chunk.size())
                    return false;
                written += chunk.size();
                joined.addData(chunk);
                kept.addData(keptChunk);
                edited.addData(editedChunk);
                chunk.clear();
                keptChunk.clear();
                editedChunk.clear();
            }
        }
        joined.addData(QByteArrayView("tail\n"));
        bytes = written;
        withoutEmptyLines = kept.result().toHex();
        appended = joined.result().toHex();
        replaced = edited.result().toHex();
        return needleLines.size() == 3;
    }
};

} // namespace

class TestQvimBigTexts : public QObject
{
    Q_OBJECT

    QvimUser m_user;
    BigText m_big;

private slots:
    void initTestCase()
    {
        QDir().mkpath(m_user.path("in"));
        QVERIFY(m_big.make(m_user.path("in/big.txt")));
    }

    void aBigTextIsDoneWithinTheLimitOrFailsAlone_data()
    {
        QTest::addColumn<int>("process");
        QTest::addColumn<QString>("flags");
        QTest::newRow("remove empty lines") << 55 << QString();
        QTest::newRow("append") << 50 << QString();
        QTest::newRow("search and replace, a line at a time, with its report")
            << 56 << QStringLiteral("DJ          Find{{NEEDLE}}Replace{{PIN}}");
        QTest::newRow("search and replace over lines") << 56 << QStringLiteral("DZ          Find{{NEEDLE}}Replace{{PIN}}");
    }

    void aBigTextIsDoneWithinTheLimitOrFailsAlone()
    {
        QFETCH(int, process);
        QFETCH(QString, flags);
        MemoryCgroup limit(kLimitMegabytes);
        if (!limit.made())
            QSKIP(qPrintable(limit.skipReason()));

        const QString out = QStringLiteral("out-%1").arg(QTest::currentDataTag()).replace(u' ', u'-').replace(u',', u'-');
        QDir(m_user.path(out)).removeRecursively();
        QDir().mkpath(m_user.path(out));
        const bool append = process == 50;
        // Around the big text in the output of an append: nothing, then a
        // last line.
        m_user.write("in/small1.txt", append ? QByteArray() : QByteArray("one\n\ntwo NEEDLE\n"));
        m_user.write("in/small2.txt", append ? QByteArray("tail\n") : QByteArray("three\n \nfour\n"));
        const QString all = m_user.path(out + QStringLiteral("/all.txt"));
        if (append)
            m_user.write(out + QStringLiteral("/all.txt"), "head\n");
        const auto outputOf = [&](const QString& name) {
            return append ? all : m_user.path(out + u'/' + name);
        };
        QByteArray job;
        int task = 0;
        for (const QString& name : {QStringLiteral("small1.txt"), QStringLiteral("big.txt"), QStringLiteral("small2.txt")})
            job += specialTaskLine(++task, process, flags, m_user.path("in/" + name), outputOf(name), 1,
                                   QStringLiteral("TXT"));
        job += jobEndLine();
        m_user.write("big.krj", job);

        const QvimRun run = m_user.run({"/J", m_user.path("big.krj"), "/L", m_user.path("big.log"), "/P"},
                                       limit.joinHook());
        QCOMPARE(limit.oomKills(), 0);
        const QStringList log = m_user.logLines("big.log");
        const QString said = log.join(u'\n') + u'\n' + run.err;
        qInfo("%s: the cgroup held at most %lld MB, page cache included, under its limit of %lld MB", QTest::currentDataTag(),
              limit.peakBytes() / (1024 * 1024), kLimitMegabytes);

        const bool overLines = flags.startsWith(QLatin1String("DZ"));
        if (overLines) {
            // The big text's whole at once does not fit: it fails alone, and
            // says why, with the limit; the tasks around it are done.
            QCOMPARE(run.status, 252);
            const QStringList failed = log.filter(QStringLiteral("Job # "));
            QCOMPARE(failed.size(), 1);
            QVERIFY2(failed[0].startsWith(QStringLiteral("Job # 2  failed to get memory - ")), qPrintable(said));
            QVERIFY2(failed[0].contains(QStringLiteral("its whole text at once (multi-line)")), qPrintable(said));
            QVERIFY2(failed[0].contains(QStringLiteral("this run may use")), qPrintable(said));
            QVERIFY2(failed[0].endsWith(QStringLiteral(" - ") + m_big.path), qPrintable(said));
            QVERIFY(!QFileInfo::exists(outputOf("big.txt")));
        } else {
            QCOMPARE(run.status, 0);
            QVERIFY2(log.contains(QStringLiteral("Conversion Successful")), qPrintable(said));
        }

        switch (process) {
        case 55:
            QCOMPARE(testutil::readFile(outputOf("small1.txt")), QByteArray("one\ntwo NEEDLE\n"));
            QCOMPARE(digestOf(outputOf("big.txt")), m_big.withoutEmptyLines);
            QCOMPARE(testutil::readFile(outputOf("small2.txt")), QByteArray("three\nfour\n"));
            break;
        case 50:
            QCOMPARE(digestOf(all), m_big.appended);
            break;
        default: {
            QCOMPARE(testutil::readFile(outputOf("small1.txt")), QByteArray("one\n\ntwo PIN\n"));
            QCOMPARE(testutil::readFile(outputOf("small2.txt")), QByteArray("three\n \nfour\n"));
            if (overLines)
                break;
            QCOMPARE(digestOf(outputOf("big.txt")), m_big.replaced);
            // The report of the last task, and the big one's in the one
            // before: the runs of a job write it a task at a time.
            const QString report = QFileInfo(m_user.settingsFile()).dir().filePath(QStringLiteral("SearchAndReplace.TSV"));
            QCOMPARE(testutil::readFile(report), QByteArray("No matches found.\r\n"));
            break;
        }
        }
        QCOMPARE(QFileInfo(m_big.path).size(), m_big.bytes);

        // Nothing of the program's is left beside the outputs.
        QStringList expected;
        if (append)
            expected << QStringLiteral("all.txt");
        else
            for (const char* name : {"big.txt", "small1.txt", "small2.txt"})
                if (!(overLines && QByteArray(name) == "big.txt"))
                    expected << QString::fromLatin1(name);
        QCOMPARE(m_user.entries(out), expected);
        QCOMPARE(m_user.entries("in"), (QStringList{"big.txt", "small1.txt", "small2.txt"}));
    }

    // The report of a search a line at a time over the big text names each
    // match's line and column.
    void theReportOfABigTextNamesItsLines()
    {
        MemoryCgroup limit(kLimitMegabytes);
        if (!limit.made())
            QSKIP(qPrintable(limit.skipReason()));
        QDir().mkpath(m_user.path("report"));
        const QByteArray job = specialTaskLine(1, 56, QStringLiteral("DJ          Find{{NEEDLE}}Replace{{PIN}}"),
                                               m_big.path, m_user.path("report/big.txt"), 1, QStringLiteral("TXT"))
                               + jobEndLine();
        m_user.write("report.krj", job);
        const QvimRun run = m_user.run({"/J", m_user.path("report.krj"), "/L", m_user.path("report.log"), "/P"},
                                       limit.joinHook());
        QCOMPARE(limit.oomKills(), 0);
        QCOMPARE(run.status, 0);
        const QString report = QFileInfo(m_user.settingsFile()).dir().filePath(QStringLiteral("SearchAndReplace.TSV"));
        QStringList expected{QStringLiteral("Record\tLine\tColumn\tText Found\tFile")};
        for (int i = 0; i < m_big.needleLines.size(); ++i)
            expected << QStringLiteral("%1\t%2\t5\tNEEDLE\t%3").arg(i).arg(m_big.needleLines[i]).arg(m_user.path("report/big.txt"));
        QCOMPARE(QString::fromUtf8(testutil::readFile(report)).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts), expected);
        QCOMPARE(digestOf(m_user.path("report/big.txt")), m_big.replaced);
    }
};

QTEST_GUILESS_MAIN(TestQvimBigTexts)
#include "test_qvim_big_texts.moc"
