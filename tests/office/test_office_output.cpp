// Where the office writes and how its file comes into place, without an
// office: the private folder goes with all it holds, and a move across
// file systems replaces the target whole, leaving nothing beside it.
#include "office/OfficeEngine.h"
#include "office/OfficeOutput.h"

#include "TestUtil.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

namespace {

// Every entry of a folder, hidden ones such as a lock file starting with a dot included, sorted by
// name; the tests compare it with an exact list, so anything left behind shows.
QStringList entries(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

// The device a path lies on, from stat; 0 when stat fails, so two paths that both fail compare
// equal and the move test skips.
dev_t deviceOf(const QString& path)
{
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_dev : 0;
}

} // namespace

class TestOfficeOutput : public QObject
{
    Q_OBJECT

private slots:
    // What the office says reaches the user without the places in its own
    // source code that it names, and with its numbers written as numbers.
    void officeMessagesLeaveOutSourcePlaces_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("shown");
        QTest::newRow("a place in parentheses")
            << "The file is damaged or of another type (at ./sfx2/source/doc/sfxbasemodel.cxx:1924)"
            << "The file is damaged or of another type";
        QTest::newRow("a place after the text")
            << "SfxBaseModel::impl_store <file:///tmp/x.pdf> failed: 0x81a at /build/sfx2/source/doc/objstor.cxx:3175"
            << "SfxBaseModel::impl_store <file:///tmp/x.pdf> failed: 0x81a";
        // Both forms go, the bare one and the one in parentheses, and the words around each close
        // up with single spaces.
        QTest::newRow("two places") << "first at a/b.cxx:1 then (at c/d.hxx:22) done" << "first then done";
        QTest::newRow("no place") << "No objects found" << "No objects found";
        // The doubled prefix is written once: 0x0x11b becomes 0x11b.
        QTest::newRow("a doubled hex prefix")
            << "SfxBaseModel::handleLoadError: 0x0x11b (at ./sfx2/source/doc/sfxbasemodel.cxx:1924)"
            << "SfxBaseModel::handleLoadError: 0x11b";
        QTest::newRow("a hex number written once") << "failed: 0x81a; 0x0xABC" << "failed: 0x81a; 0xABC";
        // It has the shape of a place, "at", a path and a line, yet stays: a path ending in .txt
        // is not taken for a source file.
        QTest::newRow("a path that is no source file")
            << "Could not read /home/ann/at work/notes.txt:12" << "Could not read /home/ann/at work/notes.txt:12";
    }

    void officeMessagesLeaveOutSourcePlaces()
    {
        QFETCH(QString, message);
        QFETCH(QString, shown);
        QCOMPARE(OfficeMessageText(message), shown);
    }

    void privateFolderGoesWithAllItHolds()
    {
        // TMPDIR points into a folder of the test's own, so the save folder is made there and what
        // stays afterwards can be listed; the old value is kept to be put back.
        QTemporaryDir temp;
        const bool hadTemp = qEnvironmentVariableIsSet("TMPDIR");
        const QByteArray saved = qgetenv("TMPDIR");
        qputenv("TMPDIR", QFile::encodeName(temp.path()));
        QString folder;
        {
            // The save folder lives only in this block; the checks after it expect the folder gone
            // once the object is destroyed.
            OfficeSaveFolder save;
            QString error;
            // Only the target's file name is used: save.file() below is report.pdf inside the new
            // folder, and /somewhere need not exist.
            QVERIFY2(save.create(QStringLiteral("/somewhere/report.pdf"), error), qPrintable(error));
            folder = save.folder();
            QCOMPARE(QFileInfo(folder).path(), temp.path());
            QCOMPARE(QFileInfo(folder).permissions() & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
            QCOMPARE(save.file(), folder + QStringLiteral("/report.pdf"));
            // The file is already there, empty, before anything is written to it.
            QCOMPARE(QFileInfo(save.file()).size(), 0);
            // What a dying office leaves.
            QVERIFY(testutil::writeFile(folder + QStringLiteral("/.~lock.report.pdf#"), "lock"));
            // A folder inside as well, so removing only files would leave it behind.
            QVERIFY(QDir().mkpath(folder + QStringLiteral("/lu1.tmp.d")));
        }
        if (hadTemp)
            qputenv("TMPDIR", saved);
        else
            qunsetenv("TMPDIR");
        QVERIFY(!QFileInfo::exists(folder));
        // Nothing else was made beside it in TMPDIR.
        QCOMPARE(entries(temp.path()), QStringList{});
    }

    void moveAcrossFileSystemsReplacesTheTargetWhole()
    {
        QTemporaryDir target;
        // /dev/shm is commonly a memory file system, another device than the default temporary
        // folder; where it cannot be made or shares the device, a rename would not cross file
        // systems and the test skips.
        QTemporaryDir other(QStringLiteral("/dev/shm/tessaview-test-XXXXXX"));
        if (!other.isValid() || deviceOf(other.path()) == deviceOf(target.path()))
            QSKIP("no second file system for temporary files here");
        const QString from = other.filePath(QStringLiteral("report.pdf"));
        const QString to = target.filePath(QStringLiteral("report.pdf"));
        // 3 << 20 is 3145728 bytes, every one of which must reach the target.
        QVERIFY(testutil::writeFile(from, QByteArray(3 << 20, 'n')));
        QVERIFY(testutil::writeFile(to, "old output"));
        QString error;
        QVERIFY2(MoveIntoPlace(from, to, error), qPrintable(error));
        QCOMPARE(testutil::readFile(to), QByteArray(3 << 20, 'n'));
        QVERIFY(!QFileInfo::exists(from));
        // Only the target in its folder: no copy under another name stays beside it.
        QCOMPARE(entries(target.path()), QStringList{QStringLiteral("report.pdf")});
    }

    void refusedMovesKeepBothFiles_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("message");
        // {dir} stands for the temporary folder and is filled in by the test.
        QTest::newRow("missing folder") << "missing/report.pdf" << "The folder {dir}/missing does not exist.";
        QTest::newRow("a folder at the target") << "folder" << "{dir}/folder is a folder.";
    }

    void refusedMovesKeepBothFiles()
    {
        QFETCH(QString, target);
        QFETCH(QString, message);
        QTemporaryDir dir;
        QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("folder"))));
        const QString from = dir.filePath(QStringLiteral("new.pdf"));
        QVERIFY(testutil::writeFile(from, "new"));
        QString error;
        // A refused move returns false with the message, keeps the source with its bytes and makes
        // nothing: the folder holds only what was there.
        QVERIFY(!MoveIntoPlace(from, dir.filePath(target), error));
        QCOMPARE(error, QString(message).replace(QStringLiteral("{dir}"), dir.path()));
        QCOMPARE(testutil::readFile(from), QByteArray("new"));
        QCOMPARE(entries(dir.path()), (QStringList{QStringLiteral("folder"), QStringLiteral("new.pdf")}));
    }
};

QTEST_GUILESS_MAIN(TestOfficeOutput)
#include "test_office_output.moc"
