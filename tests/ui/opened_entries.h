// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Records which entries of one folder get opened, by anyone, while it watches
// (inotify). Directories opened to be listed are left out: only files count.

#include <QFile>
#include <QString>
#include <QStringList>
#include <sys/inotify.h>
#include <unistd.h>

namespace zorvix::testing_support {

class OpenedEntries {
public:
    explicit OpenedEntries(const QString& folder) : m_fd(inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
    {
        if (m_fd >= 0)
            m_watching = inotify_add_watch(m_fd, QFile::encodeName(folder).constData(), IN_OPEN) >= 0;
    }
    ~OpenedEntries()
    {
        if (m_fd >= 0)
            close(m_fd);
    }
    OpenedEntries(const OpenedEntries&) = delete;
    OpenedEntries& operator=(const OpenedEntries&) = delete;

    [[nodiscard]] bool Watching() const noexcept { return m_watching; }

    // The files opened since the last call, in order, each name once per open.
    [[nodiscard]] QStringList Names()
    {
        QStringList names;
        alignas(inotify_event) char buffer[4096];
        for (ssize_t got; m_fd >= 0 && (got = read(m_fd, buffer, sizeof buffer)) > 0;) {
            for (ssize_t at = 0; at < got;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                if (event->len > 0 && !(event->mask & IN_ISDIR))
                    names << QFile::decodeName(event->name);
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            }
        }
        return names;
    }

private:
    int m_fd = -1;
    bool m_watching = false;
};

}  // namespace zorvix::testing_support
