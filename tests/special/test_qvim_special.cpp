// The real program running hand-made jobs of special processes from its
// command line, as a user with folders of its own: one task of each
// process; text files of every type, encoding and line-end style read back
// byte for byte; the search options for positions in a line.
#include "QvimUser.h"
#include "SmallFileSystem.h"
#include "SpecialTestSupport.h"
#include "TestUtil.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStringEncoder>
#include <QTest>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

using specialtest::jobEndLine;
using specialtest::jobLine;
using specialtest::launchTaskLine;
using specialtest::specialTaskLine;

namespace {

// The bytes of a text file: UTF-8, Windows-1252, or UTF-16 little-endian
// with its byte-order mark, each made by Qt's own encoders.
QByteArray encoded(const QString& text, const QString& encoding)
{
    if (encoding == QLatin1String("UTF-16"))
    {
        QStringEncoder utf16(QStringConverter::Utf16LE);
        return QByteArray("\xFF\xFE", 2) + QByteArray(utf16.encode(text));
    }
    if (encoding == QLatin1String("Windows-1252")) {
        QStringEncoder cp1252("windows-1252");
        if (!cp1252.isValid())
            qFatal("no Windows-1252 encoder");
        return QByteArray(cp1252.encode(text));
    }
    return text.toUtf8();
}

// Lines, each followed by `lineEnd`.
QString joined(const QStringList& lines, const QString& lineEnd)
{
    QString text;
    for (const QString& line : lines)
        text += line + lineEnd;
    return text;
}

// The option cell of a search-and-replace task: its letters, then the
// find and replacement texts.
QString searchCell(const QString& letters, const QString& find, const QString& replacement)
{
    return letters + QString(10, u' ') + QStringLiteral("Find{{") + find + QStringLiteral("}}Replace{{") + replacement
           + QStringLiteral("}}");
}

// The lines of the search-and-replace report, in the user's settings folder.
QStringList reportLines(const QvimUser& user)
{
    const QString report = QFileInfo(user.settingsFile()).dir().filePath(QStringLiteral("SearchAndReplace.TSV"));
    return QString::fromUtf8(testutil::readFile(report)).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
}

// A pseudo-terminal of the test's: a run started on it has it as its
// controlling terminal and its standard input, output and error, as a run
// typed into a terminal has.
class PseudoTerminal
{
public:
    PseudoTerminal()
    {
        m_master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (m_master >= 0 && ::grantpt(m_master) == 0 && ::unlockpt(m_master) == 0)
            if (const char* name = ::ptsname(m_master))
                m_slave = name;
    }
    ~PseudoTerminal()
    {
        if (m_master >= 0)
            ::close(m_master);
    }
    PseudoTerminal(const PseudoTerminal&) = delete;
    PseudoTerminal& operator=(const PseudoTerminal&) = delete;

    bool isOpen() const { return !m_slave.isEmpty(); }

    // For a run's beforeStart: the run leads a session of its own, whose
    // terminal is this one.
    std::function<void()> asControllingTerminal() const
    {
        const QByteArray slave = m_slave;
        return [slave] {
            ::setsid();
            const int fd = ::open(slave.constData(), O_RDWR);
            if (fd < 0)
                ::_exit(126);
            ::ioctl(fd, TIOCSCTTY, 0);
            for (const int standard : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO})
                ::dup2(fd, standard);
            if (fd > STDERR_FILENO)
                ::close(fd);
        };
    }

    // What the run wrote on the terminal so far, so that it never waits
    // for room there.
    QByteArray drain() const
    {
        QByteArray all;
        char buffer[4096];
        for (;;) {
            pollfd ready{m_master, POLLIN, 0};
            if (::poll(&ready, 1, 0) <= 0 || !(ready.revents & POLLIN))
                return all;
            const ssize_t n = ::read(m_master, buffer, sizeof buffer);
            if (n <= 0)
                return all;
            all.append(buffer, n);
        }
    }

private:
    int m_master = -1;
    QByteArray m_slave;
};

} // namespace

class TestQvimSpecial : public QObject
{
    Q_OBJECT

    QvimUser m_user;

    QString path(const QString& sub) const { return m_user.path(sub); }
    void write(const QString& sub, const QByteArray& bytes) const
    {
        QDir().mkpath(QFileInfo(path(sub)).path());
        QVERIFY2(testutil::writeFile(path(sub), bytes), qPrintable(sub));
    }
    QByteArray read(const QString& sub) const { return testutil::readFile(path(sub)); }

private slots:
    void aJobOfEverySpecialProcess()
    {
        write("in/parts/1.txt", "first\n");
        write("in/parts/2.txt", "second\n");
        write("in/parts/3.txt", "third\n");
        write("in/gaps.txt", "one\r\n\r\n   \r\ntwo\r\n\t\r\nthree\r\n");
        write("in/pets.txt", "cat and Cat and cat\n");
        QDir().mkpath(path("out"));

        const QString empty;
        QByteArray job;
        job += jobLine({empty, empty, "1", "S50", path("in/parts/*.txt"), "1", "TXT", path("out/all.txt"), "1", "TXT", empty});
        job += jobLine({empty, empty, "2", "S55", path("in/gaps.txt"), "1", "TXT", path("out/gaps.txt"), "1", "TXT", empty});
        job += jobLine({empty, "DJ          Find{{cat}}Replace{{dog}}", "3", "S56", path("in/pets.txt"), "1", "TXT",
                        path("out/pets.txt"), "1", "TXT", empty});
        job += launchTaskLine(4, "/bin/sh", "-c 'echo launched > \"" + path("out/launched.txt") + "\"'", 60);
        job += jobEndLine();
        write("special.krj", job);

        QCOMPARE(m_user.qvim({"/J", path("special.krj"), "/L", path("run.log"), "/P"}), 0);

        QCOMPARE(read("out/all.txt"), QByteArray("first\nsecond\nthird\n"));
        QCOMPARE(read("out/gaps.txt"), QByteArray("one\r\ntwo\r\nthree\r\n"));
        QCOMPARE(read("out/pets.txt"), QByteArray("dog and Cat and dog\n"));
        QCOMPARE(read("out/launched.txt"), QByteArray("launched\n"));
        // The report of the replacements, in the settings folder.
        QCOMPARE(reportLines(m_user),
                 (QStringList{"Record\tLine\tColumn\tText Found\tFile", "0\t1\t1\tcat\t" + path("out/pets.txt"),
                              "1\t1\t17\tcat\t" + path("out/pets.txt")}));
        // The inputs are as they were.
        QCOMPARE(read("in/pets.txt"), QByteArray("cat and Cat and cat\n"));

        const QStringList log = m_user.logLines("run.log");
        QVERIFY2(log.contains(QStringLiteral("Job # 4  Exit Code: 0 - /bin/sh")), qPrintable(log.join(u'\n')));
        QVERIFY2(log.contains(QStringLiteral("Conversion Successful")), qPrintable(log.join(u'\n')));
    }

    // A task whose input names one file cannot write to a wildcard output,
    // however it arrives: a job's special processes and conversion fail
    // with the reason and the command line refuses the same task; nothing
    // is written either way.
    void wildcardOutputOfOneInputWritesNothing()
    {
        QvimUser user;
        const QString notes = user.write("in/notes.txt", "one\n\ntwo\n");
        const QString other = user.write("in/other.txt", "cat\n\ndog\n");
        QDir().mkpath(user.path("out"));
        const QString texts = user.path("out") + "/*.txt";
        const QString pdfs = user.path("out") + "/*.pdf";
        QByteArray job;
        job += specialTaskLine(1, 55, QString(), notes, texts, 1, "TXT");
        job += specialTaskLine(2, 56, searchCell("D", "cat", "dog"), other, texts, 1, "TXT");
        job += jobLine({"*^0^FALSE^75^100^0^0^0^", QString(), "3", "C", notes, "1", "TXT", pdfs, "12", "PDF", QString()});
        job += jobEndLine();
        user.write("job.krj", job);

        QCOMPARE(user.qvim({"/J", user.path("job.krj"), "/L", user.path("run.log"), "/P"}), 252);
        const QString rule = QStringLiteral(" cannot have a wildcard (*) in it unless the Input file does.");
        QCOMPARE(user.logLines("run.log").filter(QStringLiteral("Job # ")),
                 (QStringList{"Job # 1  Output File " + texts + rule + " - " + notes,
                              "Job # 2  Output File " + texts + rule + " - " + other,
                              "Job # 3  Output File " + pdfs + rule + " - " + notes}));
        QVERIFY(!user.logLines("run.log").contains(QStringLiteral("Conversion Successful")));
        QVERIFY(user.entries("out").isEmpty());

        QCOMPARE(user.qvim({"/S", notes, "/T", pdfs, "/C", "12", "/L", user.path("line.log"), "/P"}), 253);
        const QStringList lines = user.logLines("line.log");
        QVERIFY2(lines.contains("Output File " + pdfs + rule), qPrintable(lines.join(u'\n')));
        QVERIFY(lines.contains(QStringLiteral("Missing required or invalid command line argument(s)")));
        QVERIFY(user.entries("out").isEmpty());
    }

    // Removing empty lines from every text file of a tree with links: the
    // files are processed, a linked folder among them once, and each name
    // that leads nowhere is a failed item with the system's reason.
    void linksInTheInputFolder()
    {
        QvimUser user;
        user.write("in/good.txt", "good\n\nlines\n");
        user.write("elsewhere/inner.txt", "inner\n\n\nlines\n");
        for (const auto& [target, name] : {std::pair{"missing.txt", "in/dangling.txt"}, std::pair{"loopB.txt", "in/loopA.txt"},
                                           std::pair{"loopA.txt", "in/loopB.txt"}, std::pair{"../elsewhere", "in/linkdir"},
                                           std::pair{"../in", "elsewhere/back"}, std::pair{"/dev/null", "in/null.txt"}})
            QVERIFY(QFile::link(QString::fromLatin1(target), user.path(QString::fromLatin1(name))));
        // A pipe would hang whoever read it: it is named, not opened.
        QCOMPARE(::mkfifo(QFile::encodeName(user.path("in/pipe.txt")).constData(), 0600), 0);
        QByteArray job = specialTaskLine(1, 55, "R", user.path("in") + "/*.txt", user.path("out") + "/*.txt", 1, "TXT");
        user.write("job.krj", job + jobEndLine());

        QCOMPARE(user.qvim({"/J", user.path("job.krj"), "/L", user.path("run.log"), "/P"}), 252);
        QCOMPARE(testutil::readFile(user.path("out/good.txt")), QByteArray("good\nlines\n"));
        QCOMPARE(testutil::readFile(user.path("out/linkdir/inner.txt")), QByteArray("inner\nlines\n"));
        QCOMPARE(user.entries("out"), (QStringList{"good.txt", "linkdir"}));
        QCOMPARE(user.entries("out/linkdir"), QStringList{"inner.txt"});
        const auto failed = [&](int error, const char* name) -> QString {
            return "Job # 1  Unable to open the input file. - " + QString::fromLocal8Bit(std::strerror(error)) + " - "
                   + user.path(QString::fromLatin1(name));
        };
        const auto notAFile = [&](const char* name) -> QString {
            return "Job # 1  Unable to open the input file. - Not a regular file (a pipe, a socket or a device) - "
                   + user.path(QString::fromLatin1(name));
        };
        QCOMPARE(user.logLines("run.log").filter(QStringLiteral("Job # ")),
                 (QStringList{failed(ENOENT, "in/dangling.txt"), failed(ELOOP, "in/loopA.txt"),
                              failed(ELOOP, "in/loopB.txt"), notAFile("in/null.txt"), notAFile("in/pipe.txt")}));

        // Named alone on the command line, a pipe is said to be what it is.
        QCOMPARE(user.qvim({"/S", user.path("in/pipe.txt"), "/T", user.path("out/pipe.pdf"), "/C", "12", "/L",
                            user.path("alone.log"), "/P"}),
                 253);
        QVERIFY2(user.logLines("alone.log").contains("Input File " + user.path("in/pipe.txt")
                                                     + " is not a regular file (a pipe, a socket or a device)."),
                 qPrintable(user.log("alone.log")));
    }

    // A program launched by a run typed into a terminal never holds the run
    // on that terminal: it reads no input from it (the user's typing stays
    // the shell's), and what would use the terminal itself fails and ends
    // instead of being stopped by the kernel for good. The run waits for it
    // without a time limit, and logs its exit code.
    void aLaunchedProgramNeverWaitsForTheTerminal_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<QByteArray>("noted");
        QTest::newRow("reads its input") << "read x; echo \"read $? [$x]\" > \"$0\"" << QByteArray("read 1 []\n");
        QTest::newRow("reads the terminal") << "read x < /dev/tty; echo \"read $?\" > \"$0\"" << QByteArray("read 2\n");
        QTest::newRow("sets the terminal's modes") << "stty -echo; echo \"stty $?\" > \"$0\"" << QByteArray("stty 1\n");
    }

    void aLaunchedProgramNeverWaitsForTheTerminal()
    {
        QFETCH(QString, script);
        QFETCH(QByteArray, noted);
        QvimUser user;
        const QString note = user.path("note");
        user.write("job.krj", launchTaskLine(1, QStringLiteral("/bin/sh"), QStringLiteral("-c '%1' '%2'").arg(script, note), -1)
                                  + jobEndLine());
        const PseudoTerminal terminal;
        QVERIFY(terminal.isOpen());

        QProcess process;
        QVERIFY(user.start(process, {"/J", user.path("job.krj"), "/L", user.path("run.log"), "/P"},
                           terminal.asControllingTerminal()));
        // Only so that a run held for good ends the test.
        QDeadlineTimer deadline(120000);
        while (!process.waitForFinished(50) && !deadline.hasExpired())
            terminal.drain();
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished();
            QFAIL("the run was held by the program it launched");
        }
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(process.exitCode(), 0);
        QCOMPARE(testutil::readFile(note), noted);
        QCOMPARE(user.logLines("run.log").mid(2, 2),
                 (QStringList{QStringLiteral("Job # 1  Exit Code: 0 - /bin/sh"), QStringLiteral("Conversion Successful")}));
    }

    // A launch whose wait is below -1 (-1 waits for the end) would give up
    // at once and leave its program running: a job's row that holds one
    // fails without starting it, as the task's checks refuse it.
    void aNegativeWaitStartsNothing()
    {
        QvimUser user;
        const QString marker = user.path("out/started");
        QDir().mkpath(user.path("out"));
        user.write("job.krj", launchTaskLine(1, "/bin/touch", marker, -2) + jobEndLine());
        QCOMPARE(user.qvim({"/J", user.path("job.krj"), "/L", user.path("run.log"), "/P"}), 252);
        QCOMPARE(user.logLines("run.log").filter(QStringLiteral("Job # ")),
                 QStringList{"Job # 1  Unable to launch application. - Wait time cannot be negative - /bin/touch"});
        QVERIFY(!QFileInfo::exists(marker));
    }

    // Append, remove empty lines and search and replace keep every
    // character of every line they do not change, line ends included, in
    // the file's own encoding.
    void textFilesKeepEveryByte_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("encoding");
        QTest::addColumn<QString>("lineEnd");
        QTest::addColumn<QStringList>("lines");     // of the input; the third holds the find text
        QTest::addColumn<QString>("find");
        QTest::addColumn<QString>("replacement");

        const QStringList animals{"Kangaroo", "", "Wombat crossing", "  ", "Numbat end", "\t"};
        const QStringList letters{QStringLiteral("K\u00E4nguru"), "", QStringLiteral("Stra\u00DFe \u20AC 5"), " \t ",
                                  QStringLiteral("\u00C9cole fin"), ""};
        const QStringList wider{QStringLiteral("\u041A\u0435\u043D\u0433\u0443\u0440\u0443"), "",
                                QStringLiteral("\u65E5\u672C \u00DF \U0001F998"), "   ", QStringLiteral("\u03A9 end"), ""};
        for (const auto& [name, end] : {std::pair{"LF", "\n"}, std::pair{"CR LF", "\r\n"}, std::pair{"CR", "\r"}}) {
            QTest::addRow("type 1, UTF-8, %s", name) << 1 << "UTF-8" << end << animals << "Wombat" << "Koala";
            QTest::addRow("type 2, UTF-8, %s", name) << 2 << "UTF-8" << end << animals << "Wombat" << "Koala";
            QTest::addRow("type 6, UTF-16, %s", name) << 6 << "UTF-16" << end << animals << "Wombat" << "Koala";
        }
        QTest::newRow("type 1, Windows-1252 letters, CR LF")
            << 1 << "Windows-1252" << "\r\n" << letters << QStringLiteral("Stra\u00DFe") << QStringLiteral("G\u00E4sschen");
        QTest::newRow("type 1, UTF-8 letters, LF")
            << 1 << "UTF-8" << "\n" << letters << QStringLiteral("Stra\u00DFe") << QStringLiteral("G\u00E4sschen");
        QTest::newRow("type 6, UTF-16 letters, CR LF")
            << 6 << "UTF-16" << "\r\n" << wider << QStringLiteral("\u00DF") << QStringLiteral("\u00E9\u00E8");
        QTest::newRow("type 6, UTF-16 letters, CR")
            << 6 << "UTF-16" << "\r" << wider << QStringLiteral("\u65E5\u672C") << QStringLiteral("Japan");
    }

    void textFilesKeepEveryByte()
    {
        QFETCH(int, type);
        QFETCH(QString, encoding);
        QFETCH(QString, lineEnd);
        QFETCH(QStringList, lines);
        QFETCH(QString, find);
        QFETCH(QString, replacement);
        QvimUser user;
        const auto file = [&](const QString& sub, const QStringList& fileLines) {
            return user.write(sub, encoded(joined(fileLines, lineEnd), encoding));
        };
        const QString gaps = file("in/gaps.txt", lines);
        const QString part = file("in/part.txt", {"Extra line", lines[2]});
        file("out/all.txt", {"First line"});

        const QByteArray input = testutil::readFile(gaps);
        QByteArray job;
        job += specialTaskLine(1, 50, QString(), part, user.path("out/all.txt"), type, "TXT");
        job += specialTaskLine(2, 55, QString(), gaps, user.path("out/gaps.txt"), type, "TXT");
        job += specialTaskLine(3, 56, searchCell("D", find, replacement), gaps, user.path("out/replaced.txt"), type, "TXT");
        job += jobEndLine();
        user.write("job.krj", job);

        QCOMPARE(user.qvim({"/J", user.path("job.krj"), "/L", user.path("run.log"), "/P"}), 0);
        QVERIFY2(user.logLines("run.log").contains(QStringLiteral("Conversion Successful")), qPrintable(user.log("run.log")));

        // The part follows the output's text, without a second mark.
        QCOMPARE(testutil::readFile(user.path("out/all.txt")),
                 encoded(joined({"First line", "Extra line", lines[2]}, lineEnd), encoding));
        QStringList kept;
        for (const QString& line : lines)
            if (!line.trimmed().isEmpty())
                kept << line;
        QCOMPARE(testutil::readFile(user.path("out/gaps.txt")), encoded(joined(kept, lineEnd), encoding));
        QStringList replaced = lines;
        replaced[2].replace(find, replacement);
        QCOMPARE(testutil::readFile(user.path("out/replaced.txt")), encoded(joined(replaced, lineEnd), encoding));
        QCOMPARE(testutil::readFile(gaps), input);
        // Nothing else is left in the output folder.
        QCOMPARE(user.entries("out"), (QStringList{"all.txt", "gaps.txt", "replaced.txt"}));
    }

    // "Do not match if found at BEGINNING of line" and "... at END of
    // line": ticked, a match there is left alone and every other match is
    // replaced; the report lists what was replaced.
    void linePositionOptions_data()
    {
        QTest::addColumn<QString>("letters");   // B: not at the beginning, L: not at the end
        QTest::addColumn<QByteArray>("output");
        QTest::addColumn<QStringList>("records"); // line and column of each replacement
        QTest::newRow("neither") << "D" << QByteArray("dog nap dog\r\ndog\r\na dog b\r\n")
                                 << QStringList{"1\t1", "1\t9", "2\t1", "3\t3"};
        QTest::newRow("not at the beginning") << "DB" << QByteArray("cat nap dog\r\ncat\r\na dog b\r\n")
                                              << QStringList{"1\t9", "3\t3"};
        QTest::newRow("not at the end") << "DL" << QByteArray("dog nap cat\r\ncat\r\na dog b\r\n")
                                        << QStringList{"1\t1", "3\t3"};
        QTest::newRow("at neither") << "DBL" << QByteArray("cat nap cat\r\ncat\r\na dog b\r\n") << QStringList{"3\t3"};
    }

    void linePositionOptions()
    {
        QFETCH(QString, letters);
        QFETCH(QByteArray, output);
        QFETCH(QStringList, records);
        QvimUser user;
        const QByteArray text("cat nap cat\r\ncat\r\na cat b\r\n");
        const QString in = user.write("in/pets.txt", text);
        const QString out = user.path("out/pets.txt");
        QDir().mkpath(user.path("out"));
        user.write("job.krj", specialTaskLine(1, 56, searchCell(letters + u'J', "cat", "dog"), in, out, 1, "TXT")
                                  + jobEndLine());

        QCOMPARE(user.qvim({"/J", user.path("job.krj"), "/L", user.path("run.log"), "/P"}), 0);
        QCOMPARE(testutil::readFile(out), output);
        QStringList expected{"Record\tLine\tColumn\tText Found\tFile"};
        for (int r = 0; r < records.size(); ++r)
            expected << QString::number(r) + u'\t' + records[r] + QStringLiteral("\tcat\t") + out;
        QCOMPARE(reportLines(user), expected);
    }

    // A search that fails leaves an earlier run's good output as it was
    // and no copy of the input beside it; in place, the input stays.
    void aFailedSearchLeavesTheEarlierOutput()
    {
        QvimUser user;
        const QByteArray text("one (two) three\n");
        const QString in = user.write("in/a.txt", text);
        const QByteArray earlier("one (2) three\n");
        const QString out = user.write("out/a.txt", earlier);
        QByteArray job;
        job += specialTaskLine(1, 56, searchCell("DX", "(two", "2"), in, out, 1, "TXT");
        job += specialTaskLine(2, 56, searchCell("DX", "(two", "2"), in, in, 1, "TXT");
        job += jobEndLine();
        user.write("job.krj", job);

        QCOMPARE(user.qvim({"/J", user.path("job.krj"), "/L", user.path("run.log"), "/P"}), 252);
        QCOMPARE(testutil::readFile(out), earlier);
        QCOMPARE(testutil::readFile(in), text);
        QCOMPARE(user.entries("out"), QStringList{"a.txt"});
        QCOMPARE(user.entries("in"), QStringList{"a.txt"});
        QVERIFY2(user.log("run.log").contains(QStringLiteral("unbalanced ()")), qPrintable(user.log("run.log")));
    }

    // A job row whose Do names no special process fails its task once, with
    // the processes there are, and writes nothing: the run is no success.
    void aSpecialProcessThatDoesNotExistFails_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("input");
        QTest::newRow("S57, one file") << "S57" << "in/a.txt";
        QTest::newRow("S0, one file") << "S0" << "in/a.txt";
        QTest::newRow("S5, a mask") << "S5" << "in/*.txt";
    }

    void aSpecialProcessThatDoesNotExistFails()
    {
        QFETCH(QString, action);
        QFETCH(QString, input);
        QvimUser user;
        user.write("in/a.txt", "one\n\ntwo\n");
        user.write("in/b.txt", "three\n\nfour\n");
        QVERIFY(QDir().mkpath(user.path("out")));
        const QString output = user.path(input.contains(u'*') ? "out/*.txt" : "out/a.txt");
        user.write("job.krj", specialtest::jobLine({QString(), QString(), "1", action, user.path(input), "1", "TXT",
                                                    output, "1", "TXT", QString()})
                                  + jobEndLine());

        QCOMPARE(user.qvim({"/J", user.path("job.krj"), "/L", user.path("run.log"), "/P"}), 252);
        QCOMPARE(user.entries("out"), QStringList());
        QCOMPARE(testutil::readFile(user.path("in/a.txt")), QByteArray("one\n\ntwo\n"));
        const QStringList log = user.logLines("run.log");
        QCOMPARE(log.filter(QStringLiteral("Job # ")),
                 QStringList{QStringLiteral("Job # 1  The task names no special process there is: '") + action
                             + QStringLiteral("'. The special processes are S50 append files, S55 remove empty "
                                              "lines, S56 search and replace, S60 launch a program and S1 load "
                                              "another job file. - ")
                             + user.path(input)});
        QVERIFY2(!log.contains(QStringLiteral("Conversion Successful")), qPrintable(log.join(u'\n')));
    }

    // A search and replace whose output cannot be written cannot go on: its
    // item is logged, and the run ends there. The task's other files and
    // the tasks after it do not run, the run is no success, and the job of
    // failed items (/B) holds that item to run again.
    void anOutputThatCannotBeWrittenEndsTheJob()
    {
        QvimUser user;
        const QByteArray text("one cat\n");
        for (const char* name : {"a", "b", "c"})
            user.write(QStringLiteral("in/%1.txt").arg(QLatin1String(name)), text);
        // A folder stands where the second output would go.
        QVERIFY(QDir().mkpath(user.path("out/b.txt")));
        const QString gaps = user.write("more/gaps.txt", "one\n\ntwo\n");
        QByteArray job;
        job += specialTaskLine(1, 55, QString(), gaps, user.path("out/first.txt"), 1, "TXT");
        job += specialTaskLine(2, 56, searchCell("D", "cat", "dog"), user.path("in/*.txt"), user.path("out/*.txt"), 1,
                               "TXT");
        job += specialTaskLine(3, 55, QString(), gaps, user.path("out/gaps.txt"), 1, "TXT");
        job += jobEndLine();
        user.write("job.krj", job);

        QCOMPARE(user.qvim({"/J", user.path("job.krj"), "/L", user.path("run.log"), "/B", user.path("failed.krj"),
                            "/P"}),
                 252);
        QCOMPARE(testutil::readFile(user.path("out/first.txt")), QByteArray("one\ntwo\n"));
        QCOMPARE(testutil::readFile(user.path("out/a.txt")), QByteArray("one dog\n"));
        QVERIFY(QFileInfo(user.path("out/b.txt")).isDir());
        QVERIFY(QDir(user.path("out/b.txt")).isEmpty());
        QCOMPARE(user.entries("out"), (QStringList{"a.txt", "b.txt", "first.txt"}));
        const QStringList log = user.logLines("run.log");
        QCOMPARE(log.mid(2, 2),
                 (QStringList{QStringLiteral("Job # 2  FILE_RENAME_ERROR - Cannot replace ") + user.path("out/b.txt")
                                  + QStringLiteral(": Is a directory - ") + user.path("in/b.txt"),
                              QStringLiteral("The run was ended by the last item above, which could not go on; "
                                             "nothing after it was run.")}));
        QVERIFY2(log.size() == 5 && log.last().startsWith(QStringLiteral("Time to complete job: ")),
                 qPrintable(log.join(u'\n')));
        // The failed item as a task of its own, numbered in the new job.
        QCOMPARE(QString::fromUtf8(testutil::readFile(user.path("failed.krj"))),
                 QString::fromUtf8(jobLine({"1", searchCell("D", "cat", "dog"), "1", "S56", user.path("in/b.txt"), "1",
                                            "TXT", user.path("out/b.txt"), "1", "TXT", QString()})
                                   + jobEndLine()));
    }

    // On a disk that fills up, no process leaves a damaged output or a
    // piece of one: each earlier output is as it was.
    void aFullDiskLeavesEarlierOutputs()
    {
        QvimUser user;
        QByteArray text;
        while (text.size() < (3 << 19))   // 1.5 MB, more than the program may write
            text += "a line of text\n\n";
        const QString big = user.write("in/big.txt", text);
        const QString all = user.write("out/all.txt", "First line\n");
        const QString removed = user.write("out/removed.txt", "removed earlier\n");
        const QString replaced = user.write("out/replaced.txt", "replaced earlier\n");
        // The search and replace comes last: a copy it cannot write ends the
        // job.
        QByteArray job;
        job += specialTaskLine(1, 50, QString(), big, all, 1, "TXT");
        job += specialTaskLine(2, 55, QString(), big, removed, 1, "TXT");
        job += specialTaskLine(3, 56, searchCell("D", "text", "words"), big, replaced, 1, "TXT");
        job += jobEndLine();
        user.write("job.krj", job);

        const QvimRun run = user.run({"/J", user.path("job.krj"), "/L", user.path("run.log"), "/P"}, limitFileSize);
        QCOMPARE(run.status, 252);
        QCOMPARE(testutil::readFile(all), QByteArray("First line\n"));
        QCOMPARE(testutil::readFile(removed), QByteArray("removed earlier\n"));
        QCOMPARE(testutil::readFile(replaced), QByteArray("replaced earlier\n"));
        QCOMPARE(user.entries("out"), (QStringList{"all.txt", "removed.txt", "replaced.txt"}));
        const QString log = user.log("run.log");
        // Each failure names the file it could not write, and says why.
        for (const QString& output : {all, removed})
            QVERIFY2(log.contains(QStringLiteral("(%1) - Cannot write %1: File too large").arg(output)), qPrintable(log));
        QVERIFY2(log.contains(QStringLiteral("FILE_RENAME_ERROR - Cannot write %1: File too large").arg(replaced)),
                 qPrintable(log));
    }

    // On a disk that is full, each process's failure names its output and
    // the disk: where it is mounted, so that the user knows where to make
    // room.
    void aFullDiskIsNamed()
    {
        QvimUser user;
        QByteArray text;
        while (text.size() < (1 << 20))
            text += "a line of text\n\n";
        const QString big = user.write("in/big.txt", text);
        const QString disk = user.path("disk");
        QVERIFY(QDir().mkpath(disk));
        const SmallFileSystem small(disk, 64);
        if (!small.isMounted())
            QSKIP(qPrintable(QStringLiteral("cannot mount a small file system: ") + small.error()));
        const QStringList outputs{disk + QStringLiteral("/removed.txt"), disk + QStringLiteral("/all.txt"),
                                  disk + QStringLiteral("/replaced.txt")};
        QByteArray job;
        job += specialTaskLine(1, 55, QString(), big, outputs[0], 1, "TXT");
        job += specialTaskLine(2, 50, QString(), big, outputs[1], 1, "TXT");
        job += specialTaskLine(3, 56, searchCell("D", "text", "words"), big, outputs[2], 1, "TXT");
        job += jobEndLine();
        user.write("job.krj", job);

        QCOMPARE(user.qvim({"/J", user.path("job.krj"), "/L", user.path("run.log"), "/P"}), 252);
        const QStringList lines = user.logLines("run.log").filter(QStringLiteral("Job # "));
        QCOMPARE(lines.size(), 3);
        for (int i = 0; i < 3; ++i) {
            const QString named = QStringLiteral("Cannot write %1: No space left on device (the disk that holds it, "
                                                 "tmpfs mounted at %2, is full) - %3")
                                      .arg(outputs[i], disk, big);
            QVERIFY2(lines[i].endsWith(named), qPrintable(lines[i]));
        }
        QCOMPARE(testutil::folderEntries(disk), QStringList{});
    }
};

QTEST_GUILESS_MAIN(TestQvimSpecial)
#include "test_qvim_special.moc"
