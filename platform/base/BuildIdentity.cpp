/*
 * Reads the build identity a library file carries by parsing it as a 64-bit little-endian ELF
 * file. The header locates the section header table, and the table of section names is loaded from
 * it. The sections are then scanned for one named kSection, whose bytes up to the first NUL are
 * the identity. BuildIdentityRefusal compares that identity with ThisBuildIdentity and turns a
 * mismatch or a missing identity into the end of a refusal sentence; a file that cannot be read as
 * such ELF gets no refusal, so the loader reports it.
 */
#include "base/BuildIdentity.h"

#include <QFile>

#include <elf.h>

#include <cstring>
#include <type_traits>

namespace {

const char kSection[] = ".tessaview_build";
// As many characters as a digest of ours has, and a little more: a section
// that claims more is not ours.
constexpr quint64 kMaxIdentity = 256;

template <typename T>
bool readAt(QFile& file, quint64 offset, T& value)
{
    // The bytes are read straight into the object, so only plain structures such as Elf64_Ehdr and
    // Elf64_Shdr may be read this way.
    static_assert(std::is_trivially_copyable_v<T>);
    if (!file.seek(qint64(offset)))
        return false;
    // A short read, when the file ends inside the structure, counts as failure.
    return file.read(reinterpret_cast<char*>(&value), sizeof value) == qint64(sizeof value);
}

QByteArray readBytes(QFile& file, quint64 offset, quint64 size)
{
    if (!file.seek(qint64(offset)))
        return QByteArray();
    const QByteArray bytes = file.read(qint64(size));
    // All or nothing: a short read gives an empty array, which callers take as unreadable.
    return quint64(bytes.size()) == size ? bytes : QByteArray();
}

// A short form of an identity for messages.
QString shortIdentity(const QByteArray& identity)
{
    return QString::fromLatin1(identity.left(12));
}

} // namespace

std::optional<QByteArray> BuildIdentityOfFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    Elf64_Ehdr header{};
    // Only ELF files in this machine's form are read: 64-bit, little-endian, section headers of
    // the size this code reads, and a section header table present.
    if (!readAt(file, 0, header) || std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0
        || header.e_ident[EI_CLASS] != ELFCLASS64 || header.e_ident[EI_DATA] != ELFDATA2LSB
        || header.e_shentsize != sizeof(Elf64_Shdr) || header.e_shoff == 0)
        return std::nullopt;
    // With many sections, their number and the names' index lie in the
    // first section header.
    Elf64_Shdr first{};
    if (!readAt(file, header.e_shoff, first))
        return std::nullopt;
    const quint64 count = header.e_shnum != 0 ? header.e_shnum : first.sh_size;
    const quint64 namesIndex = header.e_shstrndx != SHN_XINDEX ? header.e_shstrndx : first.sh_link;
    // The cap of 65536 bounds the scan below, and the names table must be one of the sections.
    if (count == 0 || count > 65536 || namesIndex >= count)
        return std::nullopt;
    const auto sectionAt = [&](quint64 index, Elf64_Shdr& section) {
        // For example, section 3 is read at e_shoff + 3 * 64, the size of Elf64_Shdr.
        return readAt(file, header.e_shoff + index * sizeof(Elf64_Shdr), section);
    };
    Elf64_Shdr namesSection{};
    // A names table that claims more than the whole file is rejected before any read is asked for.
    if (!sectionAt(namesIndex, namesSection) || namesSection.sh_size > quint64(file.size()))
        return std::nullopt;
    const QByteArray names = readBytes(file, namesSection.sh_offset, namesSection.sh_size);
    if (names.isEmpty())
        return std::nullopt;
    // The scan starts at 1 because section 0 is the null section.
    for (quint64 i = 1; i < count; ++i) {
        Elf64_Shdr section{};
        if (!sectionAt(i, section))
            return std::nullopt;
        // QByteArray keeps a NUL after its data, so strcmp stops at the table's end at the latest.
        if (section.sh_name >= quint64(names.size())
            || std::strcmp(names.constData() + section.sh_name, kSection) != 0)
            continue;
        // The section is found but has the wrong type or size: an empty identity, so the file is
        // refused rather than passed to the loader.
        if (section.sh_type != SHT_PROGBITS || section.sh_size == 0 || section.sh_size > kMaxIdentity)
            return QByteArray();
        QByteArray identity = readBytes(file, section.sh_offset, section.sh_size);
        const qsizetype end = identity.indexOf('\0');
        // If the read failed or the bytes hold no NUL, the identity is empty.
        return end < 0 ? QByteArray() : identity.left(end);
    }
    return QByteArray();
}

QString BuildIdentityRefusal(const QString& path)
{
    // The function is a weak symbol, so its address is null in a program built without an
    // identity, and every library is then taken.
    if (!ThisBuildIdentity)
        return QString();
    const std::optional<QByteArray> identity = BuildIdentityOfFile(path);
    if (!identity)
        return QString();
    const QByteArray own(ThisBuildIdentity());
    if (*identity == own)
        return QString();
    if (identity->isEmpty())
        return QStringLiteral("was not built with this program (it carries no build identity)");
    // Only the first 12 characters of each identity are shown.
    return QStringLiteral("was built from other code than this program (its build %1, the program's %2)")
        .arg(shortIdentity(*identity), shortIdentity(own));
}
