/*
 * Tests how the settings file's folder is found and prepared. Each case points GetIniFilePath or
 * FindWritableDataFolder at folders under a temporary dir, through OverrideSpecialFolder and
 * SetProgramFolderForTests, then checks the returned path, G_sDataFolder, the file's PARTIAL key
 * and its permissions. The finder keeps its answer between calls, so init clears that cache and
 * G_sDataFolder before every case. cleanup drops the overrides and the program folder, so no
 * case's setup steers the next. Damaged files are checked against their renamed copies and against
 * the reports that TakeSettingsFileReports hands out.
 */
#include "base/Profile.h"
#include "base/SpecialFolders.h"
#include "core/DataFolder.h"
#include "core/Globals.h"
#include "TestUtil.h"

#include <QDir>
#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

namespace {
// The file name that every path the finder returns is expected to end with.
const QString kFile = QStringLiteral("QVIM_SearchHistory.INI");
// The leading slash lets it be appended straight onto a special folder's path; the expected file
// lies in that folder plus kSub.
const QString kSub = QStringLiteral("/Kestrova, Inc/Tessaview");

// Reads PARTIAL from section main with "none" as the default, so a missing key fails the Level3
// comparisons visibly instead of matching an empty string.
QString partialKey(const QString& file)
{
    return GetPrivateProfileString(QStringLiteral("main"), QStringLiteral("PARTIAL"), QStringLiteral("none"), file);
}
} // namespace

class TestDataFolder : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;

    // mkpath's result is ignored, so asking twice for the same name reuses the folder that is
    // already there.
    QString folder(const QString& name)
    {
        const QString path = m_dir.path() + QLatin1Char('/') + name;
        QDir().mkpath(path);
        return path;
    }

private slots:
    void init()
    {
        QVERIFY(m_dir.isValid());
        // GetIniFilePath caches its answer, so without this reset a path cached by one case would
        // be returned in the next one.
        ResetDataFolderCache();
        G_sDataFolder.clear();
    }
    void cleanup()
    {
        // The overrides and the program folder are global state, and they would otherwise outlive
        // the case that set them.
        ClearSpecialFolderOverrides();
        SetProgramFolderForTests(QString());
    }

    void settingsFileLivesInTheConfigHome()
    {
        // This folder does not exist yet, so the case also shows that the finder creates the
        // missing levels.
        const QString config = m_dir.path() + QStringLiteral("/config");
        OverrideSpecialFolder(csidl::AppData, config);

        const QString expected = config + kSub + QLatin1Char('/') + kFile;
        QCOMPARE(GetIniFilePath(kProductCode), expected);
        QVERIFY(QFile::exists(expected)); // the missing folders were created
        QCOMPARE(partialKey(expected), QStringLiteral("Level3"));
        QCOMPARE(G_sDataFolder, config + kSub);
        // Masking with the group and other read bits must give an empty set: the new file is
        // readable by its owner only.
        QCOMPARE(QFile(expected).permissions() & (QFile::ReadOther | QFile::ReadGroup), QFile::Permissions());
    }

    void secondCallIsCachedWithoutProbing()
    {
        // The first call probes and caches; removing its file afterwards makes any later probe
        // visible, because a probe writes the file again.
        OverrideSpecialFolder(csidl::AppData, folder(QStringLiteral("first")));
        const QString first = GetIniFilePath(kProductCode);
        QVERIFY(QFile::remove(first));

        OverrideSpecialFolder(csidl::AppData, folder(QStringLiteral("second")));
        QCOMPARE(GetIniFilePath(kProductCode), first);
        // The second call must not have probed: it returns the cached path, and no file has been
        // written there.
        QVERIFY(!QFile::exists(first)); // no second probe
    }

    // A settings file that holds the mark of an earlier test is left as it
    // is, not written again at every start; where no file can be made
    // beside it, the folder is refused all the same.
    void markedSettingsFileIsLeftAsItIs()
    {
        const QString config = folder(QStringLiteral("marked"));
        OverrideSpecialFolder(csidl::AppData, config);
        const QString file = config + kSub + QLatin1Char('/') + kFile;
        QVERIFY(QDir().mkpath(config + kSub));
        const QByteArray bytes = "[Main]\r\nPartial=Level3\r\n[frmMain]\r\nlQuality=80\r\n";
        QVERIFY(testutil::writeFile(file, bytes));
        // The file is made owner-only up front, so the permission step cannot count as a change to
        // it.
        QVERIFY(QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner));
        // A write would have put a new file in its place.
        const auto inode = [&file] {
            struct stat st {};
            return ::stat(QFile::encodeName(file).constData(), &st) == 0 ? st.st_ino : ino_t(0);
        };
        const ino_t before = inode();
        QCOMPARE(GetIniFilePath(kProductCode), file);
        QCOMPARE(testutil::readFile(file), bytes);
        QCOMPARE(inode(), before);
        // No temporary or backup file may be left beside the settings file.
        QCOMPARE(QDir(config + kSub).entryList(QDir::Files | QDir::Hidden), QStringList{kFile});

        // Root ignores the folder's permission bits, so the refusal below cannot be observed when
        // the test runs as root.
        if (::geteuid() == 0)
            QSKIP("root writes into a folder without write permission");
        // The first lookup was cached, so the cache is cleared to make the next call probe the now
        // read-only folder.
        ResetDataFolderCache();
        QVERIFY(QFile::setPermissions(config + kSub, QFile::ReadOwner | QFile::ExeOwner));
        const QString refused = GetIniFilePath(kProductCode);
        // Write access is given back before the comparison, so that a failing QCOMPARE still
        // leaves a folder QTemporaryDir can delete.
        QFile::setPermissions(config + kSub, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QCOMPARE(refused, QString());
    }

    void missingSpecialFolderGivesNothing()
    {
        // The special folder is overridden with "-", which this case treats as a folder that is
        // missing.
        OverrideSpecialFolder(csidl::AppData, QStringLiteral("-"));
        QCOMPARE(FindWritableDataFolder(kFile, QStringLiteral("Kestrova, Inc"), QStringLiteral("Tessaview"), csidl::AppData),
                 QString());
        // The error text never turns into a folder below the current one.
        QVERIFY(!QDir(QStringLiteral("Special Folder Does Not Exist")).exists());
    }

    // A settings file that is not text is renamed aside, byte for byte and
    // never over an earlier copy, and a fresh one takes its place.
    void damagedSettingsFileIsSetAside()
    {
        const QString config = m_dir.path() + QStringLiteral("/damaged");
        OverrideSpecialFolder(csidl::AppData, config);
        const QString file = config + kSub + QLatin1Char('/') + kFile;
        QVERIFY(QDir().mkpath(config + kSub));
        // Readable lines followed by 600 NUL bytes. The sInputFile_Password line must not reappear
        // in the fresh file.
        const QByteArray first = QByteArray("[frmMain]\r\nsInputFile_Password=secret\r\n") + QByteArray(600, '\0');
        // 64 bytes of 0x07 come before otherwise valid text, so the file counts as damaged even
        // though its ending looks like settings.
        const QByteArray second = QByteArray(64, '\x07') + "[Main]\r\nPartial=x\r\n";
        const QByteArray third("\x89PNG\r\n\x1A\n\0\0\0", 11);   // short binary data as well
        // Drains reports left by earlier cases, so the count of three below covers only this loop.
        TakeSettingsFileReports();

        // Each round writes one damaged file over the fresh one and clears the cache. The finder
        // must keep the same path, write Level3 again and drop the old content.
        for (const QByteArray& damaged : {first, second, third}) {
            QVERIFY(testutil::writeFile(file, damaged));
            ResetDataFolderCache();
            QCOMPARE(GetIniFilePath(kProductCode), file);
            QCOMPARE(partialKey(file), QStringLiteral("Level3"));
            QVERIFY(!testutil::readFile(file).contains("secret"));
        }
        // The copies are numbered .damaged, .damaged-2, .damaged-3, so each round's copy is kept
        // beside the earlier ones, and each copy holds its bytes unchanged.
        QCOMPARE(testutil::readFile(file + QStringLiteral(".damaged")), first);
        QCOMPARE(testutil::readFile(file + QStringLiteral(".damaged-2")), second);
        QCOMPARE(testutil::readFile(file + QStringLiteral(".damaged-3")), third);
        // The kept copy is owner-only too, since it can hold the damaged file's settings.
        QCOMPARE(QFile(file + QStringLiteral(".damaged")).permissions() & (QFile::ReadOther | QFile::ReadGroup),
                 QFile::Permissions());

        // One report per damaged file, in the order the rounds ran.
        const QList<SettingsFileReport> reports = TakeSettingsFileReports();
        QCOMPARE(reports.size(), 3);
        QCOMPARE(reports[1].file, file);
        QCOMPARE(reports[1].keptAs, file + QStringLiteral(".damaged-2"));
        QCOMPARE(reports[2].keptAs, file + QStringLiteral(".damaged-3"));
        const QString text = SettingsFileReportText(reports[1], QStringLiteral("\n"));
        QVERIFY2(text.contains(file) && text.contains(reports[1].keptAs), qPrintable(text));
        QVERIFY(TakeSettingsFileReports().isEmpty()); // each is shown once
    }

    // Settings files as users have them are used as they are.
    void settingsFileThatIsTextIsKept_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        // An empty file counts as text, so it is kept and only filled in.
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("odd lines") << QByteArray("; mine\r\nno equals here\r\n[frmMain]\r\nkeep=1\r\n");
        // WriteBom makes the encoder put a byte order mark before the UTF-16LE text, and that file
        // must not be taken for binary.
        QStringEncoder utf16(QStringConverter::Utf16LE, QStringConverter::Flag::WriteBom);
        QTest::newRow("UTF-16 with its mark") << QByteArray(utf16.encode(u"[frmMain]\r\nkeep=1\r\n"));
    }
    void settingsFileThatIsTextIsKept()
    {
        QFETCH(QByteArray, bytes);
        // A folder per data row, named by its tag, so the rows never share a settings file.
        const QString config = m_dir.path() + QStringLiteral("/text-") + QString::fromLatin1(QTest::currentDataTag());
        OverrideSpecialFolder(csidl::AppData, config);
        const QString file = config + kSub + QLatin1Char('/') + kFile;
        QVERIFY(QDir().mkpath(config + kSub));
        QVERIFY(testutil::writeFile(file, bytes));
        TakeSettingsFileReports();

        QCOMPARE(GetIniFilePath(kProductCode), file);
        QCOMPARE(partialKey(file), QStringLiteral("Level3"));
        // Only rows with content hold a keep key; checking it shows that existing entries survive
        // the write of PARTIAL.
        if (!bytes.isEmpty())
            QCOMPARE(GetPrivateProfileString(QStringLiteral("frmMain"), QStringLiteral("keep"), QString(), file),
                     QStringLiteral("1"));
        // A text file yields neither a .damaged copy nor a report.
        QVERIFY(!QFile::exists(file + QStringLiteral(".damaged")));
        QVERIFY(TakeSettingsFileReports().isEmpty());
    }

    void searchListTakesTheFirstUsableCandidate_data()
    {
        QTest::addColumn<bool>("programFolderUsable");
        QTest::addColumn<QString>("expectedFolder");
        QTest::newRow("beside the program") << true << QStringLiteral("program");
        // When the program folder cannot be used, the local data folder with kSub appended is the
        // next candidate.
        QTest::newRow("program folder unusable: local data next") << false << QStringLiteral("local") + kSub;
    }
    void searchListTakesTheFirstUsableCandidate()
    {
        QFETCH(bool, programFolderUsable);
        QFETCH(QString, expectedFolder);
        // /proc refuses new files even for root, so it stands for a folder
        // the user cannot write to.
        SetProgramFolderForTests(programFolderUsable ? folder(QStringLiteral("program")) : QStringLiteral("/proc/tessaview"));
        // Local and roaming data folders are both set, so the case can show that roaming is never
        // reached once an earlier candidate works.
        OverrideSpecialFolder(csidl::LocalAppData, m_dir.path() + QStringLiteral("/local"));
        OverrideSpecialFolder(csidl::AppData, m_dir.path() + QStringLiteral("/roaming"));

        // With 0 as the folder argument, the expected paths show a search: the program folder as
        // it is, then local data plus kSub.
        const QString path = FindWritableDataFolder(kFile, QStringLiteral("Kestrova, Inc"), QStringLiteral("Tessaview"), 0);
        QCOMPARE(path, m_dir.path() + QLatin1Char('/') + expectedFolder + QLatin1Char('/') + kFile);
        QCOMPARE(G_sDataFolder, m_dir.path() + QLatin1Char('/') + expectedFolder);
        QCOMPARE(partialKey(path), QStringLiteral("Level3"));
        // The candidate after the chosen one must not have been given a file.
        QVERIFY(!QFile::exists(m_dir.path() + QStringLiteral("/roaming") + kSub + QLatin1Char('/') + kFile));
    }
};

QTEST_GUILESS_MAIN(TestDataFolder)
#include "test_data_folder.moc"
