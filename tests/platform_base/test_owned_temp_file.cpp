// Temporary files beside a target name the process that made them, as
// /proc tells it; a later process that writes into the folder removes those
// of processes that ended, and nothing else: not a file of a process that
// runs, of another machine, of another name, nor a link or a folder.
#include "base/OwnedTempFile.h"
#include "TestUtil.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The start time of this process as /proc gives it (field 22 of its stat).
QString ownStartTime()
{
    const QByteArray stat = testutil::readFile(QStringLiteral("/proc/self/stat"));
    return QString::fromLatin1(stat.mid(stat.lastIndexOf(')') + 2).split(' ').value(19));
}

// Makes a file beside `folder`/page.png as `OpenOwnedTempFile` makes it,
// and gives its name.
QString makeOwnFile(const QString& folder, const QString& target = QStringLiteral("page.png"))
{
    QByteArray path;
    const int fd = OpenOwnedTempFile(folder + u'/' + target, 0666, path);
    if (fd < 0)
        return QString();
    if (::write(fd, "page", 4) != 4)
        qWarning("short write");
    ::close(fd);
    return QFileInfo(QFile::decodeName(path)).fileName();
}

// The name of a file that a child process made in `folder` and left when
// it ended (and was reaped): a file of a process that no longer runs.
QString fileOfAnEndedProcess(const QString& folder)
{
    int channel[2];
    if (::pipe(channel) != 0)
        return QString();
    const pid_t pid = ::fork();
    if (pid == 0) {
        const QByteArray name = makeOwnFile(folder).toLatin1();
        (void)!::write(channel[1], name.constData(), size_t(name.size()));
        ::_exit(0);
    }
    ::close(channel[1]);
    char name[256] = {};
    const ssize_t got = ::read(channel[0], name, sizeof name - 1);
    ::close(channel[0]);
    ::waitpid(pid, nullptr, 0);
    return got > 0 ? QString::fromLatin1(name, int(got)) : QString();
}

// A child that makes its file in the folder and runs until it is told to
// end (its pipe closed).
struct RunningChild
{
    pid_t pid = -1;
    int tell = -1;
    QString name;

    explicit RunningChild(const QString& folder)
    {
        int names[2];
        int ends[2];
        if (::pipe(names) != 0 || ::pipe(ends) != 0)
            return;
        pid = ::fork();
        if (pid == 0) {
            ::close(ends[1]);
            const QByteArray made = makeOwnFile(folder).toLatin1();
            (void)!::write(names[1], made.constData(), size_t(made.size()));
            ::close(names[1]);
            char byte;
            (void)!::read(ends[0], &byte, 1);
            ::_exit(0);
        }
        ::close(names[1]);
        ::close(ends[0]);
        tell = ends[1];
        char made[256] = {};
        const ssize_t got = ::read(names[0], made, sizeof made - 1);
        ::close(names[0]);
        name = got > 0 ? QString::fromLatin1(made, int(got)) : QString();
    }
    ~RunningChild()
    {
        if (tell >= 0)
            ::close(tell);
        if (pid > 0)
            ::waitpid(pid, nullptr, 0);
    }
};

const QString kOurs = QStringLiteral(".tessaview-");

// The name's parts after the target's name: .page.png.tessaview-<pid>-<start>-<place>-<random>.tmp
QStringList partsOf(const QString& name)
{
    return name.mid(name.indexOf(kOurs) + kOurs.size()).chopped(4).split(u'-');
}

QString nameOf(const QStringList& parts)
{
    return QStringLiteral(".page.png") + kOurs + parts.join(u'-') + QStringLiteral(".tmp");
}

} // namespace

class TestOwnedTempFile : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;

    QString folder() const { return m_dir->path(); }
    QString path(const QString& name) const { return m_dir->filePath(name); }
    QStringList entries() const
    {
        return QDir(folder()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                        QDir::Name);
    }

private slots:
    // Each case has a folder of its own, which no process has written into.
    void init() { m_dir = std::make_unique<QTemporaryDir>(); }

    void aFileNamesItsTargetAndProcess()
    {
        const QString name = makeOwnFile(folder());
        const QRegularExpression pattern(QStringLiteral("^\\.page\\.png\\.tessaview-%1-%2-[0-9a-f]{8}-[0-9a-f]{8}\\.tmp$")
                                             .arg(::getpid())
                                             .arg(ownStartTime()));
        QVERIFY2(pattern.match(name).hasMatch(), qPrintable(name));
        QCOMPARE(testutil::readFile(path(name)), QByteArray("page"));
        // Two files of one process have names of their own.
        const QString second = makeOwnFile(folder());
        QVERIFY(!second.isEmpty() && second != name);
        QCOMPARE(partsOf(second).mid(0, 3), partsOf(name).mid(0, 3));
        QCOMPARE(OwnedTempFileName(QStringLiteral("/out/page.png"), 0x1a2b3c4d),
                 nameOf(partsOf(name).mid(0, 3) << QStringLiteral("1a2b3c4d")));
    }

    // A target whose name is as long as a name may be still gets its file:
    // the name is cut to its first 80 bytes, between characters.
    void aLongNameIsCut()
    {
        const QString longName = QString(80, QChar(0x6587)) + QStringLiteral(".png"); // 244 bytes in UTF-8
        const QString name = makeOwnFile(folder(), longName);
        QVERIFY(!name.isEmpty());
        QVERIFY(name.startsWith(u'.' + QString(26, QChar(0x6587)) + kOurs));
        QVERIFY(QFile::encodeName(name).size() < 255);
    }

    // What a sweep of the folder removes: only files named exactly as ours,
    // of this user, whose process is known to have ended.
    void aSweepRemovesOnlyFilesOfEndedProcesses_data()
    {
        QTest::addColumn<QString>("what");
        QTest::addColumn<bool>("removed");
        QTest::newRow("a file of a process that ended") << "ended" << true;
        QTest::newRow("this process's pid with another start: a reused pid") << "reused pid" << true;
        QTest::newRow("a file of this process") << "own" << false;
        QTest::newRow("a file of another process that runs") << "running" << false;
        QTest::newRow("an ended process's of another machine") << "other place" << false;
        QTest::newRow("start time unknown") << "start 0" << false;
        QTest::newRow("with more after the name") << "suffix" << false;
        QTest::newRow("in capitals") << "capitals" << false;
        QTest::newRow("without the target's name") << "no name" << true;
        QTest::newRow("a .part file of another program") << "other part" << false;
        QTest::newRow("report.part") << "report.part" << false;
        QTest::newRow("a folder named as ours") << "folder" << false;
        QTest::newRow("a link named as ours") << "link" << false;
    }

    void aSweepRemovesOnlyFilesOfEndedProcesses()
    {
        QFETCH(QString, what);
        QFETCH(bool, removed);
        // A process that runs made its file before the ended one made its
        // own (whose first file in the folder swept it).
        std::unique_ptr<RunningChild> running;
        if (what == QLatin1String("running"))
            running = std::make_unique<RunningChild>(folder());
        // The ended child's own file is there in every case, and goes.
        const QString ended = fileOfAnEndedProcess(folder());
        QVERIFY(!ended.isEmpty());
        QStringList parts = partsOf(ended);
        const QString own = OwnedTempFileName(QStringLiteral("page.png"), 0x0badcafe);
        QString name;
        if (what == QLatin1String("ended")) {
            name = ended;
        } else if (what == QLatin1String("reused pid")) {
            QStringList reused = partsOf(own);
            reused[1] = QString::number(reused[1].toLongLong() + 1);
            name = nameOf(reused);
        } else if (what == QLatin1String("own")) {
            name = own;
        } else if (what == QLatin1String("running")) {
            name = running->name;
        } else if (what == QLatin1String("other place")) {
            parts[2] = parts[2] == QLatin1String("00000000") ? QStringLiteral("00000001") : QStringLiteral("00000000");
            name = nameOf(parts);
        } else if (what == QLatin1String("start 0")) {
            parts[1] = QStringLiteral("0");
            name = nameOf(parts);
        } else if (what == QLatin1String("suffix")) {
            name = ended + QStringLiteral(".bak");
        } else if (what == QLatin1String("capitals")) {
            parts[3] = QStringLiteral("ABCDEF12");
            name = nameOf(parts);
        } else if (what == QLatin1String("no name")) {
            name = ended.mid(ended.indexOf(kOurs));
        } else if (what == QLatin1String("other part")) {
            name = QStringLiteral(".report.png.1a2b3c4d.part");
        } else if (what == QLatin1String("report.part")) {
            name = QStringLiteral("report.part");
        } else {
            parts[3] = QStringLiteral("f01de123");
            name = nameOf(parts);
        }
        QString linkedTo;
        if (what == QLatin1String("folder")) {
            QVERIFY(QDir().mkdir(path(name)));
        } else if (what == QLatin1String("link")) {
            linkedTo = path(QStringLiteral("the user's"));
            QVERIFY(testutil::writeFile(linkedTo, "kept"));
            QVERIFY(QFile::link(linkedTo, path(name)));
        } else if (!QFileInfo::exists(path(name))) {
            QVERIFY(testutil::writeFile(path(name), "kept"));
        }

        const QStringList gone = RemoveStaleTempFiles(folder());
        QStringList expectedGone{ended};
        if (removed && name != ended)
            expectedGone << name;
        expectedGone.sort();
        QStringList sortedGone = gone;
        sortedGone.sort();
        QCOMPARE(sortedGone, expectedGone);
        QCOMPARE(QFileInfo::exists(path(name)) || QFileInfo(path(name)).isSymLink(), !removed);
        QVERIFY(!QFileInfo::exists(path(ended)));
        if (!linkedTo.isEmpty())
            QCOMPARE(testutil::readFile(linkedTo), QByteArray("kept"));
    }

    // The first file made in a folder sweeps it; later ones in the same
    // folder do not list it again.
    void aFolderIsSweptOncePerProcess()
    {
        const QString first = fileOfAnEndedProcess(folder());
        QVERIFY(!first.isEmpty());
        const QString made = makeOwnFile(folder());
        QCOMPARE(entries(), QStringList{made});
        const QString second = fileOfAnEndedProcess(folder());
        QVERIFY(!second.isEmpty());
        const QString another = makeOwnFile(folder(), QStringLiteral("another.png"));
        QStringList expected{made, another, second};
        expected.sort();
        QCOMPARE(entries(), expected);
    }

    void noFileInAFolderThatIsMissing()
    {
        QByteArray path;
        const int fd = OpenOwnedTempFile(this->path(QStringLiteral("missing/page.png")), 0666, path);
        const int error = errno;
        QCOMPARE(fd, -1);
        QCOMPARE(error, ENOENT);
        QCOMPARE(RemoveStaleTempFiles(this->path(QStringLiteral("missing"))), QStringList{});
    }
};

QTEST_GUILESS_MAIN(TestOwnedTempFile)
#include "test_owned_temp_file.moc"
