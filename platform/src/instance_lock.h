// The instance lock file: taken by a window when it is created, found by
// FindWindowA in another process. Platform code only.
#pragma once

#include <string>

namespace plat {

struct InstanceLock {
    int fd = -1;
    std::string path;
};
// Takes the lock for the title and writes our process id into it; false (and no
// lock) when there is no folder or another process already holds it.
bool acquireInstanceLock(const std::string& title, InstanceLock& lock);
// Removes the file and lets the lock go.
void releaseInstanceLock(InstanceLock& lock);

// A process found through the lock file: it held the lock both before and after
// its id was read, and runs the same program file as this process.
struct RunningInstance {
    int pid = 0;
    int pidfd = -1; // pins the process, so a signal cannot reach a reused id
};
bool findRunningInstance(const std::string& title, RunningInstance& out);
bool signalRunningInstance(const RunningInstance& instance, int signal);
void closeRunningInstance(RunningInstance& instance);

} // namespace plat
