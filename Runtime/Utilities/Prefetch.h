#pragma once

// Asks for the cache line holding p in the state a store needs, ahead of writing it.
inline void PrefetchLineForWrite(const void* p)
{
#if defined(__x86_64__) || defined(__i386__)
    // The builtin's write form compiles to a read prefetch unless the target names the instruction, and a line
    // read first is fetched a second time to be owned for the store.
    asm volatile("prefetchw %0" : : "m"(*static_cast<const char*>(p)));
#else
    __builtin_prefetch(p, 1);
#endif
}
