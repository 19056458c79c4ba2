/*
 * Writes an output file under a temporary name and puts it in place with a single rename, so the
 * target only ever changes to a finished file. create checks the target and makes the temporary
 * file, whose path the writer then fills. commit renames it over the target, once. A destructor
 * run before a successful commit removes the temporary file. Each failure sets a reason that names
 * the target or its folder.
 */
#include "pdf2bmp/OutputFile.h"

#include "pdf2bmp/Pdf2BmpReason.h"

#include "base/OwnedTempFile.h"
#include "base/RegularFileTarget.h"

#include <QFile>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <algorithm>
#include <unistd.h>

OutputFile::OutputFile(std::string target)
    : m_target(std::move(target))
{
}

OutputFile::~OutputFile()
{
    // Nothing to remove when create never made a file. After a commit, the temporary path is the
    // target's name, so it must not be unlinked.
    if (!m_committed && !m_temp.empty())
        ::unlink(m_temp.c_str());
}

bool OutputFile::create()
{
    if (m_target.empty() || m_target.back() == '/') {
        pdf2bmp_reason::Set("the output path names no file");
        return false;
    }
    const size_t slash = m_target.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string() : m_target.substr(0, slash + 1);
    struct stat st {};
    if (!folder.empty() && (::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))) {
        // Drops the trailing slash but keeps at least one character: "out/" becomes "out", while
        // "/" stays "/".
        const std::string named = folder.substr(0, std::max<size_t>(1, folder.size() - 1));
        const QString inTheWay = NonFolderInTheWay(QFile::decodeName(QByteArray::fromStdString(named)));
        pdf2bmp_reason::Set(inTheWay.isEmpty() ? pdf2bmp_reason::Text("Output folder does not exist: %1", named)
                                               : QFile::encodeName(NotAFolderReason(inTheWay)).toStdString());
        return false;
    }
    if (IsNonRegularTarget(m_target.c_str())) {
        pdf2bmp_reason::Set(pdf2bmp_reason::Text("Unable to write %1: %2", m_target, kNotARegularFile));
        return false;
    }
    // A hidden name of this process's, which a later run removes should
    // this one be killed before it is renamed.
    QByteArray temp;
    // Only the name is kept. The descriptor is closed here, and the writer opens the file again by
    // its path.
    const int fd = OpenOwnedTempFile(QFile::decodeName(QByteArray::fromStdString(m_target)), 0666, temp);
    if (fd >= 0) {
        ::close(fd);
        m_temp = temp.toStdString();
        return true;
    }
    const int error = errno;
    // For "dir/" this gives "dir". An empty folder (a bare file name) is shown as ".".
    std::string named = folder.size() > 1 ? folder.substr(0, folder.size() - 1) : folder;
    pdf2bmp_reason::Set(pdf2bmp_reason::Text("Unable to create a file in %1: %2", named.empty() ? std::string(".") : named,
                                             pdf2bmp_reason::ErrnoText(error)));
    return false;
}

bool OutputFile::commit()
{
    // Fails when create did not succeed or the file is already in place, so a second commit cannot
    // rename anything.
    if (m_temp.empty() || m_committed)
        return false;
    // Checked again: the pages took their time, and the target may have changed.
    if (IsNonRegularTarget(m_target.c_str())) {
        pdf2bmp_reason::Set(pdf2bmp_reason::Text("Unable to write %1: %2", m_target, kNotARegularFile));
        return false;
    }
    if (::rename(m_temp.c_str(), m_target.c_str()) != 0) {
        pdf2bmp_reason::Set(pdf2bmp_reason::Text("Unable to write %1: %2", m_target, pdf2bmp_reason::ErrnoText(errno)));
        return false;
    }
    m_committed = true;
    return true;
}
