/*
 * Polls a non-blocking inotify watch for opens of one path: Opened drains the queued events and,
 * once any open has been seen, answers true without reading again.
 */
#include "sim/ReaderWatch.h"

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <sys/inotify.h>
#include <unistd.h>

ReaderWatch::ReaderWatch(const std::string& path)
{
    m_fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (m_fd < 0 || ::inotify_add_watch(m_fd, path.c_str(), IN_OPEN) < 0) {
        // Taken before close, which may change errno.
        const std::string reason = std::strerror(errno);
        if (m_fd >= 0)
            ::close(m_fd);
        throw std::runtime_error("watching " + path + ": " + reason);
    }
}

ReaderWatch::~ReaderWatch()
{
    ::close(m_fd);
}

bool ReaderWatch::Opened()
{
    if (m_opened)
        return true;
    alignas(inotify_event) char events[4096];
    const ssize_t n = ::read(m_fd, events, sizeof events);
    // With nothing queued, read fails and n is -1, so no record is looked at.
    for (ssize_t at = 0; at < n;) {
        const auto* event = reinterpret_cast<const inotify_event*>(events + at);
        m_opened = m_opened || (event->mask & IN_OPEN) != 0;
        at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
    }
    return m_opened;
}
