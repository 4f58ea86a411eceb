/*
 * Watches a path with inotify for opens and closes; Take drains every pending event without
 * blocking and reports only whether any open and any close came.
 */
#include "sim/port/ReaderWatch.h"

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <sys/inotify.h>
#include <unistd.h>

namespace simport {

ReaderWatch::ReaderWatch(const std::string& path)
{
    m_fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (m_fd < 0 || ::inotify_add_watch(m_fd, path.c_str(), IN_OPEN | IN_CLOSE) < 0) {
        // The error text is taken before close can change errno.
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

ReaderWatch::Events ReaderWatch::Take()
{
    Events events;
    alignas(inotify_event) char buffer[4096];
    ssize_t n;
    while ((n = ::read(m_fd, buffer, sizeof buffer)) > 0) {
        for (ssize_t at = 0; at < n;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            events.opened = events.opened || (event->mask & IN_OPEN) != 0;
            events.closed = events.closed || (event->mask & IN_CLOSE) != 0;
            // Each event is followed by len bytes of name, so the next one starts after both.
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        }
    }
    return events;
}

}  // namespace simport
