#include "platform/memory_tuning.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

void limit_allocator_retention()
{
#if defined(__GLIBC__)
    // Two arenas serve the UI thread and the at most three workers well enough.
    mallopt(M_ARENA_MAX, 2);
    // A fixed threshold: blocks from 256 KiB up are mapped on their own and go
    // back to the system when freed. Setting it also stops glibc from raising
    // it after each large free.
    mallopt(M_MMAP_THRESHOLD, 256 * 1024);
#endif
}
