// The Metal twin of VFXSort.compute, its kernels built with the same words. A compute buffer reaches a kernel
// whole, its counter word first and its data after it; as Metal buffers carry no length of their own, the words
// of data each buffer holds come as "<buffer>Words" (0 for a buffer not bound). The data starts one word into its
// buffer, so pairs are read and written word by word.
#include <metal_stdlib>
using namespace metal;

struct VFXSortValues
{
    uint elementCount;
    uint dispatchWidth;
    uint subArraySize;
    uint inputSequenceWords;
    uint sortedSequenceWords;
    uint deadElementCountWords;
};

// The float's bits as an unsigned value of the same order.
static uint SortableKey(uint bits)
{
    return (bits & 0x80000000u) != 0u ? ~bits : (bits | 0x80000000u);
}

static bool Before(uint2 a, uint2 b)
{
    uint ka = SortableKey(a.x), kb = SortableKey(b.x);
    return ka > kb || (ka == kb && a.y < b.y);
}

static uint2 Pair(device const uint* pairs, uint at)
{
    return uint2(pairs[1 + 2u * at], pairs[2 + 2u * at]);
}

static uint AliveCount(device const uint* inputSequence, device const uint* deadElementCount,
                       constant VFXSortValues& v)
{
    uint dead = v.deadElementCountWords > 0u ? deadElementCount[1] : 0u;
    uint alive = dead < v.elementCount ? v.elementCount - dead : 0u;
    return min(alive, v.inputSequenceWords / 2u);
}

static void Store(device uint* sortedSequence, constant VFXSortValues& v, uint at, uint2 pair)
{
#if defined(FINAL)
    if (at < v.sortedSequenceWords)
        sortedSequence[1 + at] = pair.y;
#else
    if (at < v.sortedSequenceWords / 2u)
    {
        sortedSequence[1 + 2u * at] = pair.x;
        sortedSequence[2 + 2u * at] = pair.y;
    }
#endif
}

#if defined(MERGE)
// Pairs of the run [start, start + length) that go before the pair; with orEqual also those equal to it.
static uint Rank(device const uint* inputSequence, uint2 pair, uint start, uint length, bool orEqual)
{
    uint low = 0u, high = length;
    while (low < high)
    {
        uint middle = (low + high) >> 1;
        uint2 other = Pair(inputSequence, start + middle);
        if (orEqual ? !Before(pair, other) : Before(other, pair))
            low = middle + 1u;
        else
            high = middle;
    }
    return low;
}

kernel void computeMain(device const uint* inputSequence [[buffer(0)]], device uint* sortedSequence [[buffer(1)]],
                        device const uint* deadElementCount [[buffer(2)]], constant VFXSortValues& v [[buffer(3)]],
                        uint3 group [[threadgroup_position_in_grid]], uint3 groups [[threadgroups_per_grid]],
                        uint3 local [[thread_position_in_threadgroup]])
{
    uint n = AliveCount(inputSequence, deadElementCount, v);
    uint run = v.subArraySize;
    if (run == 0u)
        return;
    uint stride = groups.x * groups.y * 64u;
    uint i = (group.y * v.dispatchWidth + group.x) * 64u + local.x;
    while (i < n)
    {
        uint2 pair = Pair(inputSequence, i);
        // Runs pair up in blocks of two: the left run's pairs go first among equals.
        uint block = i - i % (2u * run);
        uint inBlock = i - block;
        bool left = inBlock < run;
        uint partner = left ? block + run : block;
        uint partnerLength = partner < n ? min(run, n - partner) : 0u;
        uint position = (left ? inBlock : inBlock - run) + Rank(inputSequence, pair, partner, partnerLength, !left);
        Store(sortedSequence, v, block + position, pair);
        if (n - i <= stride)
            break;
        i += stride;
    }
}
#else
#if defined(SORT_128)
#define SORT_SIZE 128u
#elif defined(SORT_1024)
#define SORT_SIZE 1024u
#else
#define SORT_SIZE 4096u
#endif
#define SORT_THREADS 256u

// Bitonic sort of the count pairs from base, padded with pairs that go after every other.
static void SortChunk(device const uint* inputSequence, device uint* sortedSequence, constant VFXSortValues& v,
                      threadgroup uint2* pairs, uint thread, uint base, uint count)
{
    for (uint i = thread; i < SORT_SIZE; i += SORT_THREADS)
        pairs[i] = i < count ? Pair(inputSequence, base + i) : uint2(0xFFFFFFFFu);
    threadgroup_barrier(mem_flags::mem_threadgroup);
    for (uint k = 2u; k <= SORT_SIZE; k <<= 1)
    {
        for (uint j = k >> 1; j > 0u; j >>= 1)
        {
            for (uint t = thread; t < SORT_SIZE / 2u; t += SORT_THREADS)
            {
                uint first = ((t & ~(j - 1u)) << 1) | (t & (j - 1u));
                uint second = first + j;
                uint2 a = pairs[first], b = pairs[second];
                bool ascending = (first & k) == 0u;
                if (ascending ? Before(b, a) : Before(a, b))
                {
                    pairs[first] = b;
                    pairs[second] = a;
                }
            }
            threadgroup_barrier(mem_flags::mem_threadgroup);
        }
    }
    for (uint i = thread; i < count; i += SORT_THREADS)
        Store(sortedSequence, v, base + i, pairs[i]);
    threadgroup_barrier(mem_flags::mem_threadgroup);
}

kernel void computeMain(device const uint* inputSequence [[buffer(0)]], device uint* sortedSequence [[buffer(1)]],
                        device const uint* deadElementCount [[buffer(2)]], constant VFXSortValues& v [[buffer(3)]],
                        uint3 group [[threadgroup_position_in_grid]], uint3 groups [[threadgroups_per_grid]],
                        uint thread [[thread_index_in_threadgroup]])
{
    // 4096 pairs take the whole 32768 bytes of threadgroup memory.
    threadgroup uint2 pairs[SORT_SIZE];
    uint n = AliveCount(inputSequence, deadElementCount, v);
    uint chunks = (n + SORT_SIZE - 1u) / SORT_SIZE;
    uint count = groups.x * groups.y;
    for (uint chunk = group.y * v.dispatchWidth + group.x; chunk < chunks; chunk += count)
        SortChunk(inputSequence, sortedSequence, v, pairs, thread, chunk * SORT_SIZE,
                  min(SORT_SIZE, n - chunk * SORT_SIZE));
}
#endif
