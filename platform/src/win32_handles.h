// The table behind kernel-object handles (files, mappings, mutexes,
// processes). Handles are small numbers, never pointers to the objects, so
// that a stale or forged handle is refused instead of followed.
#pragma once

#include "platform/win32.h"

#include <memory>

namespace platform::detail {

struct KernelObject {
    virtual ~KernelObject() = default;
};

// Takes ownership and gives the object a fresh handle.
HANDLE addHandle(std::unique_ptr<KernelObject> object);

// The object behind a handle, if it is one of type T; null otherwise.
// Valid until the handle is closed (the game uses handles on one thread).
KernelObject* lookupHandle(HANDLE handle);
template <class T>
T* findHandle(HANDLE handle)
{
    return dynamic_cast<T*>(lookupHandle(handle));
}

// Removes the handle and destroys its object; false for an unknown handle.
bool closeHandle(HANDLE handle);

} // namespace platform::detail
