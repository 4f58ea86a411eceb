#include "PublishedPorts.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace serial {

namespace fs = std::filesystem;

std::string PublishedPortsFolder()
{
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime == '/')
        return std::string(runtime) + "/varnex-ports";
    return "/tmp/varnex-ports-" + std::to_string(::getuid());
}

bool EnsurePublishedPortsFolder(std::string* error)
{
    const std::string folder = PublishedPortsFolder();
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
        *error = folder + ": " + std::strerror(errno);
        return false;
    }
    struct stat info {};
    if (::lstat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::getuid()) {
        *error = folder + ": not a folder of this user";
        return false;
    }
    return true;
}

std::vector<PublishedPort> ListPublishedPorts()
{
    std::vector<PublishedPort> ports;
    const std::string folder = PublishedPortsFolder();
    struct stat info {};
    // A folder that another user made (in /tmp) is not trusted.
    if (::lstat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::getuid())
        return ports;

    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder, ec)) {
        std::error_code linkEc;
        if (!entry.is_symlink(linkEc) || !fs::exists(entry.path(), linkEc))
            continue;
        ports.push_back({entry.path().filename().string(), entry.path().string()});
    }
    return ports;
}

}  // namespace serial
