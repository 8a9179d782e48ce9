// The allocator settings must hold for the program's own threads: started
// first thing in main, as the program does, worker threads that allocate at
// the same time share the one arena instead of each growing a heap of its own.
// A plain program rather than a QtTest one: QtTest's watchdog thread would
// allocate before main's first line could set anything.

#include "platform/memory_tuning.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

int main()
{
#if defined(__GLIBC__)
    limit_allocator_retention();
    std::vector<std::thread> workers;
    for (int t = 0; t < 6; ++t)
        workers.emplace_back([] {
            std::vector<void *> blocks;
            for (int i = 0; i < 2000; ++i)
                blocks.push_back(std::malloc(64 + i % 512));
            for (void *b : blocks)
                std::free(b);
        });
    for (auto &w : workers)
        w.join();

    char *text = nullptr;
    std::size_t size = 0;
    FILE *out = open_memstream(&text, &size);
    if (!out)
        return 1;
    malloc_info(0, out);
    std::fclose(out);
    const std::string info(text, size);
    std::free(text);
    int heaps = 0;
    for (std::size_t at = info.find("<heap nr="); at != std::string::npos;
         at = info.find("<heap nr=", at + 1))
        ++heaps;
    std::printf("%d malloc arena(s) after 6 allocating threads\n", heaps);
    return heaps == 1 ? 0 : 1;
#else
    std::printf("not glibc: nothing to check\n");
    return 0;
#endif
}
