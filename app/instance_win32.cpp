// The single-instance guard on Windows: a named mutex in the user's local namespace, owned by
// this thread and never released; the system closes it when the process ends.
#include <windows.h>

#include <string>

#include "app/instance.h"

namespace brelvia {

TInstanceLock TakeInstanceLock(const std::string& name) {
    ::CreateMutexA(nullptr, TRUE, name.c_str());  // the handle stays open for the process' life
    // Only the last error counts: any failure other than "already exists" starts a first copy.
    return ::GetLastError() == ERROR_ALREADY_EXISTS ? TInstanceLock::Held : TInstanceLock::Taken;
}

}  // namespace brelvia
