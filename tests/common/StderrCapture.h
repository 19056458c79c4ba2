#pragma once
// What this process writes to standard error while the object lives. It
// goes through a pipe, not a file, so a limit on file sizes that a test
// sets does not cut it short.
#include <QByteArray>
#include <QString>

#include <cerrno>
#include <cstdio>
#include <thread>
#include <unistd.h>

class StderrCapture
{
public:
    StderrCapture()
    {
        std::fflush(stderr);
        int ends[2];
        if (::pipe(ends) != 0)
            return;
        m_saved = ::dup(STDERR_FILENO);
        ::dup2(ends[1], STDERR_FILENO);
        ::close(ends[1]);
        m_reader = std::thread([this, in = ends[0]] {
            char buffer[4096];
            for (;;) {
                const ssize_t n = ::read(in, buffer, sizeof buffer);
                if (n > 0)
                    m_bytes.append(buffer, n);
                else if (n == 0 || errno != EINTR)
                    break;
            }
            ::close(in);
        });
    }
    ~StderrCapture() { restore(); }
    StderrCapture(const StderrCapture&) = delete;
    StderrCapture& operator=(const StderrCapture&) = delete;

    QString text()
    {
        restore();
        return QString::fromUtf8(m_bytes);
    }

private:
    void restore()
    {
        std::fflush(stderr);
        if (m_saved >= 0) {
            // The pipe's last writer goes, so the reader sees its end.
            ::dup2(m_saved, STDERR_FILENO);
            ::close(m_saved);
            m_saved = -1;
        }
        if (m_reader.joinable())
            m_reader.join();
    }
    int m_saved = -1;
    std::thread m_reader;
    QByteArray m_bytes;
};
