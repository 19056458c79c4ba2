// Each control asks on its own whether the office can be started: a control
// made while the office could not be found answers "not installed" for its
// whole life, and a control made once the office is there converts.
#include "ControlTestSupport.h"

#include "OfficeWordApplication.h"
#include "QuaystoneCtrl.h"
#include "QuaystoneIds.h"

#include <QFile>
#include <QTest>

using namespace officetest;

namespace {
const QString kDemo = QStringLiteral(TESSAVIEW_DEMO_DATA);
} // namespace

class TestQuaystoneInstances : public QObject
{
    Q_OBJECT

private slots:
    void aControlMadeAfterTheOfficeCameBackWorks()
    {
        OFFICE_TEST_REQUIRE_OFFICE();
        ScratchFolder dir;
        // The control placed new looks for its settings folder: the test's own.
        qputenv("XDG_CONFIG_HOME", dir.path(QStringLiteral("config")).toUtf8());
        // The office's folder, as a link that is not there yet.
        const QString folder = dir.path(QStringLiteral("office"));
        const QString program = folder + QStringLiteral("/soffice.bin");

        auto absent = std::make_shared<OfficeWordAutomation>();
        absent->SetProgram(program);
        QuaystoneCtrl first(absent);
        first.InitProperties();
        QVERIFY(!first.WordIsInstalled());
        QCOMPARE(first.OpenWordSaveAs(kDemo + "/Sample Rich Text.rtf", dir.path("first.pdf"), 17),
                 quaystone::result::WordNotStarted);
        QCOMPARE(first.ErrorString(), QStringLiteral("Unable to create Word Application. Is it installed?"));
        QVERIFY(!QFileInfo::exists(dir.path("first.pdf")));

        // The office is back.
        QVERIFY(QFile::link(QStringLiteral(TESSAVIEW_LO_PROGRAM_DIR), folder));
        auto present = std::make_shared<OfficeWordAutomation>();
        present->SetProgram(program);
        QuaystoneCtrl second(present);
        second.InitProperties();
        QVERIFY(second.WordIsInstalled());
        QCOMPARE(second.WordVersion(), 16.0);
        QCOMPARE(second.OpenWordSaveAs(kDemo + "/Sample Rich Text.rtf", dir.path("second.pdf"), 17), 0);
        QVERIFY(pdfText(dir.path("second.pdf")).contains(QStringLiteral("A copper kettle sings on the stove.")));

        // The first control asked once and keeps its answer.
        QVERIFY(!first.WordIsInstalled());
    }
};

QTEST_GUILESS_MAIN(TestQuaystoneInstances)
#include "test_quaystone_instances.moc"
