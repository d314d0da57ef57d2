// Pieces of a file read through the asynchronous reader against plain pread on an open descriptor, in
// sequential and in random order, measured in the same run. The file is written once and stays in the
// page cache, so the figures compare the reader's own cost (queue, thread hand-over, open-file cache). Each side
// counts the bytes of the pieces it read whole, and compares its last batch with the file: no byte may differ.

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/File/AsyncReadManagerThreaded.h"
#include "Runtime/VirtualFileSystem/VirtualFileSystem.h"

#include "bench/BenchmarkMain.h"
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <random>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace
{
const uint64_t kFileSize = 64ull << 20;
const int kBatch = 16;

std::string s_Path;
int s_Descriptor = -1;

void WriteTestFile()
{
    const char* base = getenv("TMPDIR");
    s_Path = std::string(base && base[0] ? base : "/tmp") + "/zorva-bench-asyncread-" + std::to_string(getpid());
    FILE* out = fopen(s_Path.c_str(), "wb");
    std::vector<char> block(1 << 20);
    std::mt19937 random(1);
    for (uint64_t written = 0; written < kFileSize; written += block.size())
    {
        for (char& c : block)
            c = (char)random();
        fwrite(block.data(), 1, block.size(), out);
    }
    fclose(out);
    s_Descriptor = open(s_Path.c_str(), O_RDONLY);
}

// Offsets of the blocks read by one batch: consecutive, or spread at random over the file.
std::vector<uint64_t> Offsets(uint64_t block, bool randomOrder, size_t count)
{
    std::vector<uint64_t> offsets(count);
    std::mt19937_64 random(7);
    uint64_t blocks = kFileSize / block;
    for (size_t i = 0; i < count; ++i)
        offsets[i] = (randomOrder ? random() % blocks : i % blocks) * block;
    return offsets;
}

// The bytes read, and those of the last batch (block bytes at each of offsets, into buffer) that differ from the
// file's bytes there.
void ReportBytes(benchmark::State& state, int64_t bytes, const std::vector<char>& buffer, uint64_t block,
                 const uint64_t (&offsets)[kBatch])
{
    std::vector<char> file(block);
    int64_t mismatched = 0;
    for (int i = 0; i < kBatch; ++i)
    {
        if (pread(s_Descriptor, file.data(), block, (off_t)offsets[i]) != (ssize_t)block)
            mismatched += int64_t(block);
        for (uint64_t b = 0; b < block; ++b)
            mismatched += buffer[i * block + b] != file[b] ? 1 : 0;
    }
    state.counters["bytes"] = double(bytes);
    state.counters["mismatched bytes"] = double(mismatched);
    state.SetBytesProcessed(bytes);
}

void Pread(benchmark::State& state, bool randomOrder)
{
    uint64_t block = (uint64_t)state.range(0);
    std::vector<uint64_t> offsets = Offsets(block, randomOrder, 4096);
    std::vector<char> buffer(block * kBatch);
    size_t next = 0;
    int64_t bytes = 0;
    uint64_t last[kBatch] = {};
    for (auto _ : state)
    {
        for (int i = 0; i < kBatch; ++i, next = (next + 1) % offsets.size())
        {
            last[i] = offsets[next];
            const ssize_t read = pread(s_Descriptor, &buffer[i * block], block, (off_t)offsets[next]);
            if (read != (ssize_t)block)
                state.SkipWithError("short read");
            else
                bytes += read;
        }
        benchmark::ClobberMemory();
    }
    ReportBytes(state, bytes, buffer, block, last);
}

void AsyncRead(benchmark::State& state, bool randomOrder)
{
    uint64_t block = (uint64_t)state.range(0);
    std::vector<uint64_t> offsets = Offsets(block, randomOrder, 4096);
    std::vector<char> buffer(block * kBatch);
    AsyncReadManagerThreaded* reader = GetAsyncReadManager();
    AsyncReadRequest requests[kBatch];
    for (int i = 0; i < kBatch; ++i)
    {
        requests[i].path = s_Path.c_str();
        requests[i].buffer = &buffer[i * block];
        requests[i].size = block;
    }
    size_t next = 0;
    int64_t bytes = 0;
    uint64_t last[kBatch] = {};
    for (auto _ : state)
    {
        for (int i = 0; i < kBatch; ++i, next = (next + 1) % offsets.size())
        {
            requests[i].offset = last[i] = offsets[next];
            reader->Request(&requests[i]);
        }
        for (AsyncReadRequest& request : requests)
        {
            while (request.status.load(std::memory_order_acquire) == AsyncReadRequest::kStatusQueued)
                std::this_thread::yield();
            if (request.status.load() != AsyncReadRequest::kStatusDone)
                state.SkipWithError("failed read");
            else
                bytes += int64_t(request.size);
        }
    }
    ReportBytes(state, bytes, buffer, block, last);
}

void PreadSequential(benchmark::State& state)
{
    Pread(state, false);
}
void AsyncReadSequential(benchmark::State& state)
{
    AsyncRead(state, false);
}
void PreadRandom(benchmark::State& state)
{
    Pread(state, true);
}
void AsyncReadRandom(benchmark::State& state)
{
    AsyncRead(state, true);
}

BENCHMARK(PreadSequential)->Arg(4096)->Arg(65536);
BENCHMARK(AsyncReadSequential)->Arg(4096)->Arg(65536);
BENCHMARK(PreadRandom)->Arg(4096)->Arg(65536);
BENCHMARK(AsyncReadRandom)->Arg(4096)->Arg(65536);
} // namespace

ZORVA_BENCHMARK_ENTRY(argc, argv)
{
    GetMemoryManager().EnsureMainThreadInitialized();
    benchmark::Initialize(&argc, argv);
    CreateVirtualFileSystem();
    CreateAsyncReadManager();
    WriteTestFile();
    const int status =
        RunCheckedBenchmarks({.pairs = {{"PreadSequential", "AsyncReadSequential"}, {"PreadRandom", "AsyncReadRandom"}},
                              .same = {"bytes/iteration"},
                              .zero = {"mismatched bytes"}});
    close(s_Descriptor);
    unlink(s_Path.c_str());
    DestroyAsyncReadManager();
    DestroyVirtualFileSystem();
    benchmark::Shutdown();
    return status;
}
