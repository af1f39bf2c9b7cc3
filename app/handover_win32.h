// A second start and the running copy. The second start asks the running copy to show its
// window and waits, bounded, for either its answer or its end: a copy that was closing as the
// second one started ends without showing anything, and the second start then runs in its place
// instead of ending with no window on screen.
#pragma once

namespace brelvia {

// True when the running copy answered that its window shows (this start ends), or neither
// answered nor ended in time (left alone: it may be busy). False when the copy that held the
// instance lock `lockName` ended meanwhile: this process holds the lock now and runs as the
// first copy.
bool HandOverToRunningCopy(const char* lockName);

// The running copy's answer to the start whose process id came with the request (the
// message's wParam): its window shows.
void ConfirmShown(unsigned long requester);

}  // namespace brelvia
