#include "platform/memory_tuning.h"

#include <cstdlib>  // defines __GLIBC__ where the C library is glibc

#if defined(__GLIBC__)
#include <malloc.h>
#endif

void limit_allocator_retention()
{
#if defined(__GLIBC__)
    // One arena for all threads. Each extra arena keeps a heap of its own that
    // stays resident after the worker that grew it has ended (seen as steps of
    // about 19 MB in long runs); the UI thread and at most three workers
    // hardly contend for one.
    mallopt(M_ARENA_MAX, 1);
    // A fixed threshold: blocks from 256 KiB up are mapped on their own and go
    // back to the system when freed. Setting it also stops glibc from raising
    // it after each large free.
    mallopt(M_MMAP_THRESHOLD, 256 * 1024);
#endif
}
