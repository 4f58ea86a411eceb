#pragma once
// Folders of this user alone, for the files programs of one user share
// while they run (the published ports and their lock records).

#include <string>

namespace sys {

// The folder named `name` among this user's runtime files:
// $XDG_RUNTIME_DIR/NAME, or NAME-<user id> in the temporary folder without it.
std::string UserRuntimeFolder(const std::string& name);

// True when `path` is a folder (not a link to one) that this user owns.
bool IsFolderOfThisUser(const std::string& path);

// Makes the folder, open to this user only, when it is not there. Returns
// false with a message in `error` when it cannot be made or is not this
// user's.
bool EnsureFolderOfThisUser(const std::string& path, std::string* error);

}  // namespace sys
