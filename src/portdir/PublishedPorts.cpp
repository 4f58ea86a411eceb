#include "portdir/PublishedPorts.h"

#include "sys/RecordLock.h"
#include "sys/UserFolder.h"

#include <filesystem>

namespace portdir {

namespace fs = std::filesystem;

namespace {

bool IsAsciiLetterOrDigit(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

}  // namespace

bool IsPublishableName(const std::string& name)
{
    if (name.empty() || name == "." || name == "..")
        return false;
    for (const char c : name) {
        if (!IsAsciiLetterOrDigit(c) && c != '-' && c != '_' && c != '.')
            return false;
    }
    return true;
}

std::string PublishedPortsFolder()
{
    return sys::UserRuntimeFolder("varnex-ports");
}

bool EnsurePublishedPortsFolder(std::string* error)
{
    return sys::EnsureFolderOfThisUser(PublishedPortsFolder(), error);
}

std::string PublishedPortLockFolder()
{
    return PublishedPortsFolder() + "/.locks";
}

std::string PublishedPortLockPath(const std::string& name)
{
    return PublishedPortLockFolder() + "/" + name;
}

std::vector<PublishedPort> ListPublishedPorts()
{
    std::vector<PublishedPort> ports;
    const std::string folder = PublishedPortsFolder();
    // A folder that another user made (in /tmp) is not trusted.
    if (!sys::IsFolderOfThisUser(folder))
        return ports;

    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder, ec)) {
        std::error_code linkEc;
        if (!entry.is_symlink(linkEc) || !fs::exists(entry.path(), linkEc))
            continue;
        const std::string name = entry.path().filename().string();
        if (!IsPublishableName(name))
            continue;
        // Without a live publisher the link is nobody's port: made by hand,
        // or left by a publisher that died (its target may be a pty number
        // reused by someone else since), or one whose new publisher has not
        // replaced it yet.
        if (sys::HolderOfRecord(PublishedPortLockPath(name)) != sys::RecordHolder::Live)
            continue;
        ports.push_back({name, entry.path().string()});
    }
    return ports;
}

}  // namespace portdir
