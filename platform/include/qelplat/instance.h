// How a running instance of the program makes itself findable by a second one
// (started to close it): the window holds a lock file named after its title.
#pragma once

#include <string>

namespace plat {

// The folder for the lock file when $XDG_RUNTIME_DIR is unset or unfit (the
// program passes its data folder). The null backend uses only this folder, never
// the environment's. An empty text or a folder that other users may write to
// means no lock (the instance cannot be found).
void setInstanceLockFolder(const std::string& folder);
// The lock file a window with this title holds; empty when there is no fit folder.
std::string instanceLockPath(const std::string& title);

} // namespace plat
