#pragma once

// Keeps the C library's allocator from holding on to memory the display has
// freed. The display starts a short-lived thread for every poll and decodes
// covers of many megabytes; with glibc's defaults each such thread may get an
// arena of its own, and a freed multi-megabyte buffer raises the threshold
// under which later ones come from the heap and stay resident. Call once, first
// thing in main. Does nothing where the allocator has no such knobs.
void limit_allocator_retention();
