// On Windows no program of ours shares runtime files yet (no simulator
// publishes ports there): there is no such folder, and so none to list or
// to watch.

#include "sys/UserFolder.h"

namespace sys {

std::string UserRuntimeFolder(const std::string& name)
{
    return name;
}

bool IsFolderOfThisUser(const std::string&)
{
    return false;
}

bool EnsureFolderOfThisUser(const std::string& path, std::string* error)
{
    *error = path + ": simulated ports are published on Linux only";
    return false;
}

}  // namespace sys
