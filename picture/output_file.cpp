// SPDX-License-Identifier: GPL-3.0-or-later
#include "picture/output_file.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>
#include <utility>

#include "picture/quote.h"

namespace zorvix {
namespace {

std::string CannotWrite(const std::string& target, int error)
{
    return "cannot write " + Quoted(target) + ": " + std::strerror(error);
}

// ".NAME.XXXXXX" in the target's folder.
std::string TemporaryName(const std::string& target, unsigned attempt)
{
    const std::size_t slash = target.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
    const auto tick = static_cast<unsigned long long>(std::chrono::steady_clock::now().time_since_epoch().count());
    return folder + "." + name + "." + std::to_string(getpid()) + "-" + std::to_string((tick + attempt) % 1000000);
}

// A new file beside `target` that no one else has opened; its mode is the
// usual one for a new file, or the existing target's.
int OpenTemporary(const std::string& target, std::string* temporary, int* error)
{
    struct stat existing {};
    const bool exists = stat(target.c_str(), &existing) == 0;
    if (exists && S_ISDIR(existing.st_mode)) {
        *error = EISDIR;
        return -1;
    }
    for (unsigned attempt = 0; attempt < 100; ++attempt) {
        *temporary = TemporaryName(target, attempt);
        const int fd = open(temporary->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            if (exists)
                static_cast<void>(fchmod(fd, existing.st_mode & 07777));
            return fd;
        }
        if (errno != EEXIST)
            break;
    }
    *error = errno;
    return -1;
}

}  // namespace

OutputFile::OutputFile(std::string target, std::string temporary, int fd) noexcept
    : m_target(std::move(target)), m_temporary(std::move(temporary)), m_fd(fd)
{}

OutputFile::OutputFile(OutputFile&& other) noexcept
    : m_target(std::move(other.m_target)), m_temporary(std::move(other.m_temporary)), m_fd(other.m_fd),
      m_errno(other.m_errno), m_committed(other.m_committed)
{
    other.m_fd = -1;
    other.m_temporary.clear();
}

OutputFile& OutputFile::operator=(OutputFile&& other) noexcept
{
    if (this != &other) {
        Discard();
        m_target = std::move(other.m_target);
        m_temporary = std::move(other.m_temporary);
        m_fd = other.m_fd;
        m_errno = other.m_errno;
        m_committed = other.m_committed;
        other.m_fd = -1;
        other.m_temporary.clear();
    }
    return *this;
}

OutputFile::~OutputFile()
{
    Discard();
}

void OutputFile::Discard() noexcept
{
    if (m_temporary.empty())
        return;  // standard output, or moved from
    if (m_fd >= 0)
        close(m_fd);
    m_fd = -1;
    if (!m_committed)
        unlink(m_temporary.c_str());
}

std::optional<OutputFile> OutputFile::Create(const std::string& target, std::string* error)
{
    if (target == "-")
        return OutputFile(target, {}, STDOUT_FILENO);
    std::string temporary;
    int reason = 0;
    const int fd = OpenTemporary(target, &temporary, &reason);
    if (fd < 0) {
        *error = CannotWrite(target, reason);
        return std::nullopt;
    }
    return OutputFile(target, temporary, fd);
}

bool OutputFile::HasRoomFor(std::uint64_t bytes, std::string* error) const
{
    struct statvfs disk {};
    if (m_temporary.empty() || fstatvfs(m_fd, &disk) != 0)
        return true;  // not known: a full disk still fails the write
    const std::uint64_t free = std::uint64_t{disk.f_bavail} * disk.f_frsize;
    if (free >= bytes)
        return true;
    *error = "not enough free space for " + Quoted(m_target) + ": it needs " + std::to_string(bytes)
             + " bytes, the disk has " + std::to_string(free);
    return false;
}

// Calls `put(bytes, size, done)` until all `size` bytes are taken; a call
// that takes none is a full disk.
template <typename Put>
bool OutputFile::WriteAll(const void* data, std::size_t size, Put put) noexcept
{
    const auto* bytes = static_cast<const char*>(data);
    std::size_t done = 0;
    while (done < size && m_errno == 0) {
        const ssize_t written = put(bytes + done, size - done, done);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            m_errno = written < 0 ? errno : ENOSPC;
        else
            done += static_cast<std::size_t>(written);
    }
    return m_errno == 0;
}

bool OutputFile::Write(const void* data, std::size_t size) noexcept
{
    return WriteAll(data, size, [this](const char* at, std::size_t n, std::size_t) { return write(m_fd, at, n); });
}

bool OutputFile::WriteAt(std::uint64_t offset, const void* data, std::size_t size) noexcept
{
    return WriteAll(data, size, [this, offset](const char* at, std::size_t n, std::size_t done) {
        return pwrite(m_fd, at, n, static_cast<off_t>(offset + done));
    });
}

bool OutputFile::Commit(std::string* error)
{
    if (m_errno != 0) {
        *error = Failure();
        return false;
    }
    if (m_temporary.empty())
        return true;
    // No fdatasync: the rename is what makes the file appear whole to other
    // programs, and a sync costs up to tens of milliseconds here, more than
    // a small render. (ext4 flushes a file that a rename puts over another.)
    if (close(std::exchange(m_fd, -1)) != 0 || rename(m_temporary.c_str(), m_target.c_str()) != 0) {
        m_errno = errno;
        *error = Failure();
        return false;
    }
    m_committed = true;
    return true;
}

std::string OutputFile::Failure() const
{
    return CannotWrite(m_target, m_errno == 0 ? EIO : m_errno);
}

}  // namespace zorvix
