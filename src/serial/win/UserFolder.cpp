// No simulator publishes ports on Windows: there is no folder of published
// ports, and so none to list or to watch.

#include "serial/UserFolder.h"

namespace serial {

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

}  // namespace serial
