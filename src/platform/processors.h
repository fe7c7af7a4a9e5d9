#pragma once
// The processors this process may run on.

namespace vt {

// Those of the process's CPU affinity (a process pinned to two cores of
// eight gets 2), at least 1. Threads beyond them would only take turns.
int ProcessorCount();

}  // namespace vt
