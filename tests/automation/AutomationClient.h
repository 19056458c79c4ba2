#pragma once
// What the tests of the automation object share: the real server for a
// user of its own, started as `qvim -Embedding` on the test's session bus,
// clients with connections of their own that call it and leave, and the
// independent readers and process looks that check what a run left.
#include "startup/clsTessaview.h"
#include "TestUtil.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusReply>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <memory>
#include <optional>
#include <sys/types.h>

namespace automationtest {

inline const QString kQvim = QStringLiteral(QVIM_BINARY);
inline const QString kSourceData = QStringLiteral(TESSAVIEW_SOURCE_DIR "/data");
inline const QString kFourPages = QStringLiteral("pdf/pdflatex-4-pages.pdf");
inline const QString kDocx = QStringLiteral("docx/tables.docx");
// Long enough for any run of these tests; the client sets it on every call.
inline constexpr int kReplyTimeoutMs = 180000;

inline QString quoted(const QString& path)
{
    return u'\'' + path + u'\'';
}

// The output of a tool, empty when it failed.
inline QString toolOutput(const QString& program, const QStringList& arguments)
{
    QProcess p;
    p.start(program, arguments);
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return QString();
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

inline QString imageFormat(const QString& path)
{
    return toolOutput(QStringLiteral("identify"), {QStringLiteral("-format"), QStringLiteral("%m"), path});
}

inline int pdfPages(const QString& path)
{
    const QString info = toolOutput(QStringLiteral("pdfinfo"), {path});
    for (const QString& line : info.split(u'\n'))
        if (line.startsWith(QStringLiteral("Pages:")))
            return line.mid(6).trimmed().toInt();
    return 0;
}

inline QStringList logLines(const QString& path)
{
    return QString::fromUtf8(testutil::readFile(path)).split(u'\n', Qt::SkipEmptyParts);
}

// The parent process id of `pid` from /proc, 0 when it is gone.
inline pid_t parentOf(pid_t pid)
{
    const QByteArray stat = testutil::readFile(QStringLiteral("/proc/%1/stat").arg(pid));
    const int close = stat.lastIndexOf(')');
    if (close < 0)
        return 0;
    const QList<QByteArray> fields = stat.mid(close + 2).split(' ');
    return fields.size() > 1 ? pid_t(fields[1].toInt()) : 0;
}

// Every process below `root`, children and theirs.
inline QList<pid_t> descendantsOf(pid_t root)
{
    QList<pid_t> found{root};
    bool grew = true;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs);
    while (grew) {
        grew = false;
        for (const QString& entry : entries) {
            bool number = false;
            const pid_t pid = pid_t(entry.toInt(&number));
            if (number && !found.contains(pid) && found.contains(parentOf(pid))) {
                found << pid;
                grew = true;
            }
        }
    }
    found.removeFirst();
    return found;
}

// True when the process has ended (gone, or a zombie left to be reaped).
inline bool processEnded(pid_t pid)
{
    const QByteArray stat = testutil::readFile(QStringLiteral("/proc/%1/stat").arg(pid));
    const int close = stat.lastIndexOf(')');
    return close < 0 || stat.mid(close + 2, 1) == "Z";
}

// A call of the automation object's `member`.
inline QDBusMessage objectCall(const QString& member, const QVariantList& arguments = {})
{
    QDBusMessage call =
        QDBusMessage::createMethodCall(kAutomationService, kAutomationObjectPath, kAutomationInterface, member);
    call.setArguments(arguments);
    return call;
}

// Releases the object and waits for the reply.
inline QDBusMessage release(int timeoutMs = 30000)
{
    return QDBusConnection::sessionBus().call(objectCall(QStringLiteral("Release")), QDBus::Block, timeoutMs);
}

inline bool serviceServed(const QDBusConnection& bus)
{
    return bus.interface()->isServiceRegistered(kAutomationService).value();
}

// What a call gave: the run code or the error, and the order in which the
// OnError signals and the reply came.
struct CallResult
{
    bool finished = false;
    int code = 9999;
    QString errorName;
    QStringList events; // "OnError <code> <text>" and "reply"
};

// Receives OnError on a client connection and writes it into the events of
// the call in progress.
class OnErrorListener : public QObject
{
    Q_OBJECT

public:
    explicit OnErrorListener(QDBusConnection bus) : m_bus(bus)
    {
        m_bus.connect(kAutomationService, kAutomationObjectPath, kAutomationInterface, QStringLiteral("OnError"), this,
                      SLOT(onError(int, QString)));
    }
    QStringList* events = nullptr;

public Q_SLOTS:
    void onError(int lErr, const QString& sErr)
    {
        if (events)
            *events << QStringLiteral("OnError %1 %2").arg(lErr).arg(sErr);
    }

private:
    QDBusConnection m_bus;
};

// One call in flight on `bus`.
class PendingCall
{
public:
    PendingCall(QDBusConnection bus, OnErrorListener& listener, const QString& command)
        : m_listener(listener)
    {
        m_watcher = std::make_unique<QDBusPendingCallWatcher>(
            bus.asyncCall(objectCall(QStringLiteral("DoCommandLine"), {command}), kReplyTimeoutMs));
        m_listener.events = &m_result.events;
        QObject::connect(m_watcher.get(), &QDBusPendingCallWatcher::finished, m_watcher.get(), [this] {
            m_result.events << QStringLiteral("reply");
            m_result.finished = true;
            const QDBusPendingReply<int> reply = *m_watcher;
            if (reply.isError())
                m_result.errorName = reply.error().name();
            else
                m_result.code = reply.value();
        });
    }
    ~PendingCall() { m_listener.events = nullptr; }

    bool finished() const { return m_result.finished; }
    // Serves the events until the reply came (the client's time-out ends it).
    CallResult wait()
    {
        QDeadlineTimer deadline(kReplyTimeoutMs + 10000);
        while (!m_result.finished && !deadline.hasExpired())
            QTest::qWait(10);
        // A signal sent after the reply would show here.
        QTest::qWait(50);
        return m_result;
    }

private:
    OnErrorListener& m_listener;
    CallResult m_result;
    std::unique_ptr<QDBusPendingCallWatcher> m_watcher;
};

// The real server for a user of its own: home, config, runtime and
// temporary folders below one temporary folder.
class Server
{
public:
    Server()
    {
        for (const char* sub : {"home", "config", "runtime", "tmp", "in", "out"})
            QDir().mkpath(path(QString::fromLatin1(sub)));
    }
    ~Server()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        // Ended as a client ends it when it serves; else, or when that
        // fails, by its pid, its children first.
        if (servesTheName())
            release(5000);
        if (!m_process.waitForFinished(30000)) {
            for (pid_t child : descendantsOf(pid_t(m_process.processId())))
                ::kill(child, SIGKILL);
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;

    QString path(const QString& sub) const { return m_dir.filePath(sub); }
    QString userData() const { return path("config/Kestrova, Inc/Tessaview"); }

    // Starts `qvim -Embedding` and waits until it serves the name.
    bool start()
    {
        if (!launch())
            return false;
        QDeadlineTimer deadline(30000);
        while (!deadline.hasExpired() && m_process.state() == QProcess::Running) {
            if (servesTheName())
                return true;
            QTest::qWait(20);
        }
        return false;
    }

    bool servesTheName() const
    {
        const QDBusReply<uint> owner = QDBusConnection::sessionBus().interface()->servicePid(kAutomationService);
        return owner.isValid() && qint64(owner.value()) == m_process.processId();
    }

    // Starts `qvim -Embedding` alone.
    bool launch()
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("HOME", path("home"));
        env.insert("XDG_CONFIG_HOME", path("config"));
        env.insert("XDG_RUNTIME_DIR", path("runtime"));
        env.insert("TMPDIR", path("tmp"));
        env.insert("TESSAVIEW_DATA_DIR", kSourceData);
        m_process.setProcessEnvironment(env);
        m_process.setWorkingDirectory(path("home"));
        m_process.start(kQvim, {QStringLiteral("-Embedding")});
        return m_process.waitForStarted(10000);
    }

    pid_t pid() const { return pid_t(m_process.processId()); }
    QProcess& process() { return m_process; }

    // Waits for the server to end; its exit status, -1 when it did not end
    // normally within the time.
    int waitForEnd(int ms = 60000)
    {
        // waitForFinished says false for a process already seen to end.
        if (m_process.state() != QProcess::NotRunning && !m_process.waitForFinished(ms))
            return -1;
        if (m_process.exitStatus() != QProcess::NormalExit)
            return -1;
        return m_process.exitCode();
    }
    QString standardError() { return QString::fromUtf8(m_process.readAllStandardError()); }

    // `count` copies of a real PDF in in/many, for a run that takes a while.
    QString manyPdfs(int count) const
    {
        const QString folder = path("in/many");
        QDir().mkpath(folder);
        for (int i = 1; i <= count; ++i)
            QFile::copy(testutil::corpusFile(kFourPages), folder + QStringLiteral("/doc%1.pdf").arg(i, 3, 10, QChar(u'0')));
        return folder;
    }

private:
    QTemporaryDir m_dir;
    QProcess m_process;
};

// Calls DoCommandLine on the default session connection and waits.
inline CallResult callServer(OnErrorListener& listener, const QString& command)
{
    PendingCall call(QDBusConnection::sessionBus(), listener, command);
    return call.wait();
}

inline int outputsIn(const QString& folder)
{
    return int(QDir(folder).entryList(QDir::Files).size());
}

// A client with a connection of its own, which it can leave.
class Caller
{
public:
    explicit Caller(const QString& name)
        : m_name(name)
        , m_bus(QDBusConnection::connectToBus(QDBusConnection::SessionBus, name))
        , m_uniqueName(m_bus->baseService())
        , m_listener(std::make_unique<OnErrorListener>(*m_bus))
    {
    }
    ~Caller() { leave(); }
    Caller(const Caller&) = delete;
    Caller& operator=(const Caller&) = delete;

    QDBusConnection& bus() { return *m_bus; }
    OnErrorListener& listener() { return *m_listener; }

    CallResult call(const QString& command)
    {
        PendingCall pending(*m_bus, *m_listener, command);
        return pending.wait();
    }
    // A call whose answer comes at once: an error, say.
    QDBusMessage callNow(const QString& command)
    {
        return m_bus->call(objectCall(QStringLiteral("DoCommandLine"), {command}), QDBus::Block, 30000);
    }
    QDBusMessage release() { return m_bus->call(objectCall(QStringLiteral("Release")), QDBus::Block, 30000); }

    // Leaves the bus, and waits until the bus has seen it go, so that what
    // anyone calls from then on reaches the server after the news.
    void leave()
    {
        if (!m_bus)
            return;
        m_listener.reset();
        m_bus.reset();
        QDBusConnection::disconnectFromBus(m_name);
        QDeadlineTimer deadline(10000);
        while (QDBusConnection::sessionBus().interface()->isServiceRegistered(m_uniqueName).value()
               && !deadline.hasExpired())
            QTest::qWait(10);
    }

private:
    QString m_name;
    std::optional<QDBusConnection> m_bus;
    QString m_uniqueName;
    std::unique_ptr<OnErrorListener> m_listener;
};

} // namespace automationtest
