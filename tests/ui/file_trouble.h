// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Ways to make saving a file fail that work for root too, who may write any
// file whatever its permissions: a limit on file sizes (a disk that fills) and
// the immutable attribute (chattr +i), which binds root as well.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <csignal>
#include <fcntl.h>
#include <linux/fs.h>
#include <memory>
#include <ostream>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

namespace zorvix::testing_support {

// Limits the size of any file this process writes, as a full disk would.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &m_saved);
        m_savedHandler = std::signal(SIGXFSZ, SIG_IGN);  // a failed write, not a killed process
        rlimit limited = m_saved;
        limited.rlim_cur = bytes;
        m_active = setrlimit(RLIMIT_FSIZE, &limited) == 0;
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &m_saved);
        std::signal(SIGXFSZ, m_savedHandler);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;
    [[nodiscard]] bool Active() const noexcept { return m_active; }

private:
    rlimit m_saved{};
    void (*m_savedHandler)(int) = nullptr;
    bool m_active = false;
};

// Marks a file, or a folder's list of entries, as unchangeable until
// destruction. Needs CAP_LINUX_IMMUTABLE and a file system that keeps the
// attribute (ext4, xfs, btrfs; not tmpfs).
class Immutable {
public:
    explicit Immutable(const QString& path)
        : m_fd(open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC))
    {
        int flags = 0;
        m_active = m_fd >= 0 && ioctl(m_fd, FS_IOC_GETFLAGS, &flags) == 0 && (flags |= FS_IMMUTABLE_FL)
                   && ioctl(m_fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    ~Immutable()
    {
        int flags = 0;
        if (m_active && ioctl(m_fd, FS_IOC_GETFLAGS, &flags) == 0) {
            flags &= ~FS_IMMUTABLE_FL;
            ioctl(m_fd, FS_IOC_SETFLAGS, &flags);
        }
        if (m_fd >= 0)
            close(m_fd);
    }
    Immutable(const Immutable&) = delete;
    Immutable& operator=(const Immutable&) = delete;
    [[nodiscard]] bool Active() const noexcept { return m_active; }

private:
    int m_fd = -1;
    bool m_active = false;
};

// A save target that must survive a failed save as it was, or a folder in
// which nothing may appear.
struct ProtectedCase {
    const char* name;
    // Prepares the case inside dir and returns the name to save to, empty when
    // that failed; sets *skip instead when this system or user cannot make it.
    QString (*prepare)(const QString& dir, std::unique_ptr<Immutable>& guard, QString* skip);
};

inline void PrintTo(const ProtectedCase& c, std::ostream* os)
{
    *os << c.name;
}

namespace protected_targets {

inline constexpr const char* kNoImmutable =
    "cannot mark files immutable here: that needs CAP_LINUX_IMMUTABLE and ext4, xfs or btrfs";

inline QString Precious(const QString& name)
{
    QFile file(name);
    return file.open(QIODevice::WriteOnly) && file.write("precious") == 8 ? name : QString();
}

inline QString ReadOnlyFile(const QString& dir, std::unique_ptr<Immutable>&, QString* skip)
{
    const QString name = Precious(dir + QStringLiteral("/kept.bmp"));
    QFile::setPermissions(name, QFileDevice::ReadOwner | QFileDevice::ReadGroup);
    if (QFileInfo(name).isWritable())
        *skip = QStringLiteral("this user may write any file, whatever its permissions (root)");
    return name;
}

inline QString ImmutableFile(const QString& dir, std::unique_ptr<Immutable>& guard, QString* skip)
{
    const QString name = Precious(dir + QStringLiteral("/kept.bmp"));
    guard = std::make_unique<Immutable>(name);
    if (!guard->Active())
        *skip = QString::fromLatin1(kNoImmutable);
    return name;
}

inline QString ImmutableFolder(const QString& dir, std::unique_ptr<Immutable>& guard, QString* skip)
{
    const QString folder = dir + QStringLiteral("/frozen");
    if (!QDir().mkdir(folder))
        return {};
    guard = std::make_unique<Immutable>(folder);
    if (!guard->Active())
        *skip = QString::fromLatin1(kNoImmutable);
    return folder + QStringLiteral("/gallery.bmp");
}

inline QString FolderWithoutWritePermission(const QString& dir, std::unique_ptr<Immutable>&, QString* skip)
{
    const QString folder = dir + QStringLiteral("/locked");
    if (!QDir().mkdir(folder) || !QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner))
        return {};
    if (QFileInfo(folder).isWritable())
        *skip = QStringLiteral("this user may create files in any folder, whatever its permissions (root)");
    return folder + QStringLiteral("/gallery.bmp");
}

inline QString Folder(const QString& dir, std::unique_ptr<Immutable>&, QString*)
{
    const QString folder = dir + QStringLiteral("/taken");
    return QDir().mkdir(folder) ? folder : QString();
}

inline QString InMissingFolder(const QString& dir, std::unique_ptr<Immutable>&, QString*)
{
    return dir + QStringLiteral("/missing/gallery.bmp");
}

inline QString ProcVersion(const QString&, std::unique_ptr<Immutable>&, QString*)
{
    return QStringLiteral("/proc/version");
}

inline QString NewNameInProc(const QString&, std::unique_ptr<Immutable>&, QString*)
{
    return QStringLiteral("/proc/zorvix-gallery.bmp");
}

}  // namespace protected_targets

// Every way the tests know to make a save fail; the ones root can still write
// skip as root, the others hold for everyone.
inline std::vector<ProtectedCase> ProtectedTargets()
{
    using namespace protected_targets;
    return {
        {"an existing file marked read-only", ReadOnlyFile},
        {"an existing file marked immutable, which binds root too", ImmutableFile},
        {"a name in a folder marked immutable", ImmutableFolder},
        {"a name in a folder without write permission", FolderWithoutWritePermission},
        {"an existing folder as the name", Folder},
        {"a name in a folder that does not exist", InMissingFolder},
        {"a file the kernel makes up, /proc/version", ProcVersion},
        {"a new name in /proc, where no one creates files", NewNameInProc},
    };
}

}  // namespace zorvix::testing_support
