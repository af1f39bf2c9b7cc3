// A second start on Linux asks the running copy to bring its window back, over a Unix socket
// beside the instance lock in the user's private runtime folder. Only a peer of the same user is
// heard, and only a running copy of the same user is asked.
#pragma once

#include <string>

namespace brelvia {

// Listens for show requests; called by the copy that holds the lock (so a socket file left by a
// copy that crashed is replaced). The descriptor, close-on-exec and non-blocking, or -1 when no
// private place exists or the socket cannot be made: the program then runs without it.
int ListenForShowRequests(const std::string& name);

// Takes one waiting connection and answers it. True when it came from this user: the window is
// to come back. False for another user's peer or when none was waiting.
bool AcceptShowRequest(int listenFd);

// Asks the running copy to show its window and waits up to `timeoutMs` for its answer. True when
// a copy of this user answered.
bool AskRunningCopyToShow(const std::string& name, int timeoutMs);

}  // namespace brelvia
