#pragma once
// The processors this process may run on, and the state of their vector
// registers that long floating-point computations depend on, and how the
// memory allocator shares itself among threads.

namespace vt {

// Those of the process's CPU affinity (a process pinned to two cores of
// eight gets 2), at least 1. Threads beyond them would only take turns.
int ProcessorCount();

// Marks the upper halves of the calling thread's wide vector registers as
// unused (x86 processors with AVX; elsewhere nothing). Some library code
// returns with them still in use (a lookup that misses in a string-keyed
// hash table, for one); from then on, on processors that track them, every
// plain SSE instruction of the thread waits on those halves, and
// floating-point loops run at about half speed until something clears
// them. A long computation calls this when it starts, after its lookups;
// it costs about a cycle.
void ClearUpperVectorState();

// Keeps the memory allocator to two arenas for the rest of the process: the
// main one and one every other thread shares (the C library's allocator;
// elsewhere nothing). By default each thread may take an arena of its own,
// and the memory a group of threads frees stays in their arenas, apart from
// those of the threads that come next: work that runs group after group of
// large, short-lived buffers peaks far higher so. Arenas made before stay.
// Once per process is enough; later calls do nothing.
void ShareAllocatorArenas();

}  // namespace vt
