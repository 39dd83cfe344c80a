// The objects behind kernel handles (events, process snapshots): one table of open
// handles, so that CloseHandle closes any kind and a stale handle is refused.
#pragma once

#include <memory>

#include "qelplat/win32.h"

namespace plat::detail {

struct KernelObject {
    virtual ~KernelObject() = default;
};

// The handle is the object's address; the table keeps the object alive until closed.
HANDLE openHandle(std::shared_ptr<KernelObject> object);
// Null when the handle is not open. The result stays usable after a close.
std::shared_ptr<KernelObject> findHandle(HANDLE handle);
bool closeHandle(HANDLE handle);

template <class T>
std::shared_ptr<T> findHandleAs(HANDLE handle) {
    return std::dynamic_pointer_cast<T>(findHandle(handle));
}

// The null backend's scripted system description back to its defaults.
void resetNullSystemInfo();

} // namespace plat::detail
