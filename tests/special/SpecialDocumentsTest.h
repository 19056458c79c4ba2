#pragma once
// What the tests of the special processes on documents share: one job
// engine, and so one office engine, for every case of the executable, a
// scratch folder, and each case started from the settings of a first run.
#include "../engine/EngineHarness.h"
#include "../txroute/RouteTestSupport.h"

#include "core/clsConversionOptions.h"
#include "engine/SpecialProcess.h"

#include <QObject>
#include <QTest>

#include <memory>

class SpecialDocumentsTest : public QObject
{
    Q_OBJECT

protected:
    std::unique_ptr<EngineHarness> m_h;
    officetest::ScratchFolder m_dir;

    QString path(const QString& name) const { return m_dir.path(name); }
    QString write(const QString& name, const QByteArray& bytes) const { return m_dir.write(name, bytes); }
    int run(clsConversionOptions& item) { return PerformSpecialProcessItem(m_h->engine, item); }

private slots:
    void initTestCase()
    {
        ROUTE_TEST_REQUIRE_OFFICE();
        QVERIFY(m_dir.isValid());
        m_h = std::make_unique<EngineHarness>();
    }

    void init() { m_h->startOfficeCase(); }
    void cleanupTestCase() { m_h.reset(); }
};
