/*
 * Picks a per-user runtime folder, then creates or checks it, accepting only a real directory, as
 * lstat sees it, that this user owns.
 */
#include "sys/UserFolder.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace sys {

std::string UserRuntimeFolder(const std::string& name)
{
    // XDG_RUNTIME_DIR counts only when set to an absolute path.
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime == '/')
        return std::string(runtime) + "/" + name;
    return "/tmp/" + name + "-" + std::to_string(::getuid());
}

bool IsFolderOfThisUser(const std::string& path)
{
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == ::getuid();
}

bool EnsureFolderOfThisUser(const std::string& path, std::string* error)
{
    // An existing path is no error here; the ownership check below decides.
    if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) {
        *error = path + ": " + std::strerror(errno);
        return false;
    }
    if (!IsFolderOfThisUser(path)) {
        *error = path + ": not a folder of this user";
        return false;
    }
    return true;
}

}  // namespace sys
