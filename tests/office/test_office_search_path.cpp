// The PATH an office runs with: GnuPG's programs are not found on it, so the
// office does not start them to check signatures at its first document, and
// every other program is found where the program's own PATH finds it.
#include "office/OfficeEngine.h"
#include "office/OfficeProcess.h"
#include "office/OfficeSearchPath.h"

#include "OfficeTestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTest>

#include <chrono>
#include <thread>

using namespace officetest;

namespace {

QStringList entries(const QByteArray& path)
{
    QStringList list;
    for (const QByteArray& entry : path.split(':'))
        list << QFile::decodeName(entry);
    return list;
}

// Where a lookup of `name` along `path` ends, as a real file; "" when none.
QString found(const QString& name, const QByteArray& path)
{
    QStringList folders = entries(path);
    folders.removeAll(QString());
    const QString program = QStandardPaths::findExecutable(name, folders);
    return program.isEmpty() ? QString() : QFileInfo(program).canonicalFilePath();
}

void makeProgram(const QString& path)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("#!/bin/sh\nexit 0\n");
    file.close();
    QVERIFY(file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
}

// The PATH of a running process, from the system; "" until it runs the
// office's program (before that it has the environment of its parent).
QByteArray processPath(pid_t pid)
{
    if (!QFileInfo(QStringLiteral("/proc/%1/exe").arg(pid)).symLinkTarget().endsWith(QLatin1String("soffice.bin")))
        return {};
    QFile environ(QStringLiteral("/proc/%1/environ").arg(pid));
    if (!environ.open(QIODevice::ReadOnly))
        return {};
    for (const QByteArray& setting : environ.readAll().split('\0'))
        if (setting.startsWith("PATH="))
            return setting.mid(5);
    return {};
}

} // namespace

class TestOfficeSearchPath : public QObject
{
    Q_OBJECT

private slots:
    void gnuPgIsLeftOutAndEverythingElseFound()
    {
        ScratchFolder dir;
        QVERIFY(dir.isValid());
        const QString tools = dir.path(QStringLiteral("tools"));
        const QString other = dir.path(QStringLiteral("other"));
        for (const char* hidden : kOfficeHiddenPrograms)
            makeProgram(tools + u'/' + QLatin1String(hidden));
        makeProgram(tools + QStringLiteral("/paperconf"));
        makeProgram(tools + QStringLiteral("/gpgv")); // not one GnuPG's library looks for
        makeProgram(other + QStringLiteral("/gpg-helper"));
        QVERIFY(QFile::link(tools, dir.path(QStringLiteral("alias"))));
        const QString mine = dir.path(QStringLiteral("private"));
        QVERIFY(QDir().mkpath(mine));

        const QByteArray given = QFile::encodeName(tools + u':' + other + QStringLiteral(":relative::")
                                                   + dir.path(QStringLiteral("alias")));
        const QByteArray path = OfficeSearchPath(given, true, mine);

        for (const char* hidden : kOfficeHiddenPrograms)
            QVERIFY2(found(QLatin1String(hidden), path).isEmpty(), hidden);
        for (const QString& name : {QStringLiteral("paperconf"), QStringLiteral("gpgv"), QStringLiteral("gpg-helper")})
            QCOMPARE(found(name, path), found(name, given));
        const QStringList made = entries(path);
        QCOMPARE(made.size(), 5);
        QVERIFY2(made[0].startsWith(mine + u'/'), qPrintable(made[0]));
        // Folders without them, relative and empty entries stay as they are;
        // a folder under a second name takes the same private folder.
        QCOMPARE(made.mid(1, 3), (QStringList{other, QStringLiteral("relative"), QString()}));
        QCOMPARE(made[4], made[0]);
        // Links only: the programs stay where they are, also once the
        // private folder is removed as the process's end or a later sweep
        // removes it.
        QVERIFY(QFileInfo(made[0] + QStringLiteral("/paperconf")).isSymLink());
        QVERIFY(QDir(mine).removeRecursively());
        for (const QString& name : {QStringLiteral("gpgconf"), QStringLiteral("paperconf"), QStringLiteral("gpgv")})
            QVERIFY2(QFileInfo(tools + u'/' + name).isExecutable(), qPrintable(name));
    }

    void aFolderThatCannotBeMirroredIsKept()
    {
        ScratchFolder dir;
        QVERIFY(dir.isValid());
        const QString tools = dir.path(QStringLiteral("tools"));
        makeProgram(tools + QStringLiteral("/gpgconf"));
        makeProgram(tools + QStringLiteral("/paperconf"));
        const QByteArray given = QFile::encodeName(tools);
        QCOMPARE(OfficeSearchPath(given, true, dir.path(QStringLiteral("missing"))), given);
    }

    void anUnsetPathStandsForTheSystemsDefault()
    {
        ScratchFolder dir;
        QVERIFY(dir.isValid());
        const QByteArray path = OfficeSearchPath(QByteArray(), false, dir.folder());
        QVERIFY(found(QStringLiteral("gpgconf"), path).isEmpty());
        QCOMPARE(found(QStringLiteral("sh"), path), found(QStringLiteral("sh"), "/bin:/usr/bin"));
    }

    // The office itself: started as every office of a run is, it has this
    // PATH, and the folder of links goes with the process that made it.
    void theOfficeRunsWithoutGnuPg()
    {
        OFFICE_TEST_REQUIRE_OFFICE();
        const QByteArray ours = qgetenv("PATH");
        OfficeProcess office;
        QString error;
        QVERIFY2(office.start(OfficeEngine::Create()->program(), error), qPrintable(error));
        QByteArray path;
        for (int i = 0; i < 100 && path.isEmpty(); ++i) {
            path = processPath(office.pid());
            if (path.isEmpty())
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        office.stop(0);
        QVERIFY(!path.isEmpty());
        for (const char* hidden : kOfficeHiddenPrograms)
            QVERIFY2(found(QLatin1String(hidden), path).isEmpty(), hidden);
        for (const QString& name : {QStringLiteral("sh"), QStringLiteral("ls"), QStringLiteral("paperconf")})
            QCOMPARE(found(name, path), found(name, ours));
        if (found(QStringLiteral("gpgconf"), ours).isEmpty())
            qInfo("This machine has no GnuPG on PATH; the office's PATH is the program's.");
    }
};

QTEST_GUILESS_MAIN(TestOfficeSearchPath)
#include "test_office_search_path.moc"
