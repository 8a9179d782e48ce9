#pragma once

// Keeps the C library's allocator from holding on to memory the display has
// freed. The display starts a short-lived thread for every poll and decodes
// covers of many megabytes; with glibc's defaults the threads' allocations
// spread over arenas whose heaps stay resident, and a freed multi-megabyte
// buffer raises the threshold under which later ones come from a heap too. Call once, first
// thing in main. Does nothing where the allocator has no such knobs.
void limit_allocator_retention();
