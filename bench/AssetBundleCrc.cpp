// The CRC check of a 16 MiB bundle of LZ4 blocks as a bundle load runs it (open the archive, read all of
// its uncompressed data through the reader in 32 KiB pieces, CRC-32 them), against zlib's crc32 of the
// same bytes already in memory, in one run. Each side counts the CRCs that matched and the bytes they covered;
// the bundle's side also opens the bundle once, untimed, with a CRC one off, which its check must refuse.

#include "Modules/AssetBundle/Public/AssetBundleLoadFromAsyncOperation.h"
#include "Runtime/Utilities/CRC32.h"
#include "Runtime/VirtualFileSystem/ArchiveFileSystem/ArchiveStorageCreator.h"
#include "Runtime/VirtualFileSystem/ArchiveFileSystem/ArchiveStorageReader.h"
#include "Runtime/VirtualFileSystem/VirtualFileSystem.h"
#include "bench/BenchmarkMain.h"

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>
#include <zlib.h>

namespace
{
struct Bundle
{
    std::vector<uint8_t> data;
    std::string path;
    uint32_t crc = 0;

    Bundle()
    {
        CreateVirtualFileSystem();
        std::mt19937 random(5);
        static const char kText[] = "sprite atlas frame pivot border pixels per unit ";
        while (data.size() < (16u << 20))
        {
            const size_t run = 64 + random() % 512;
            const bool noise = random() % 2 == 0;
            for (size_t i = 0; i < run && data.size() < (16u << 20); ++i)
                data.push_back(noise ? (uint8_t)random() : (uint8_t)kText[i % (sizeof(kText) - 1)]);
        }
        const char* base = getenv("TMPDIR");
        path = std::string(base && base[0] ? base : "/tmp") + "/zorva-bench-crc-" + std::to_string(getpid());
        ArchiveStorageCreator creator;
        uint32_t ignored = 0;
        creator.Initialize(path.c_str(), false);
        creator.BeginBlock(false, kCompressionKindLz4, 1, 131072);
        creator.AddData(data.data(), data.size());
        creator.AddNode("CAB-bench", kArchiveNodeSerializedFile, 0, data.size());
        creator.Finalize(ignored);
        crc = Crc32Compute(data.data(), data.size());
    }
    ~Bundle() { remove(path.c_str()); }
};

Bundle& GetBundle()
{
    static Bundle bundle;
    return bundle;
}

// Opens the bundle expecting crc: whether the check passed, and the bytes of the archive it covered.
bool OpenChecked(const Bundle& bundle, uint32_t crc, uint64_t& bytes)
{
    AssetBundleLoadFromAsyncOperation* operation = ZORVA_NEW(AssetBundleLoadFromAsyncOperation, kMemFile)(kMemFile);
    operation->SetExpectedCRC(crc);
    const int opened = operation->OpenArchiveFromPath(bundle.path.c_str(), 0);
    bytes = operation->GetArchiveStorage() != nullptr ? operation->GetArchiveStorage()->GetTotalUncompressedSize() : 0;
    operation->ReleaseArchiveStorage();
    operation->Release();
    operation->Release();
    return opened == AssetBundleLoadFromAsyncOperation::kOpenedInPlace;
}

void ReportChecks(benchmark::State& state, int64_t matched, int64_t bytes)
{
    state.counters["CRCs matched"] = double(matched);
    state.counters["bytes checked"] = double(bytes);
    state.SetBytesProcessed(bytes);
}

void BundleCrcThroughReader(benchmark::State& state)
{
    Bundle& bundle = GetBundle();
    int64_t matched = 0, bytes = 0;
    for (auto _ : state)
    {
        uint64_t covered = 0;
        if (!OpenChecked(bundle, bundle.crc, covered))
        {
            state.SkipWithError("the CRC check failed");
            return;
        }
        ++matched;
        bytes += int64_t(covered);
    }
    uint64_t ignored = 0;
    state.counters["wrong CRCs accepted"] = OpenChecked(bundle, bundle.crc + 1, ignored) ? 1 : 0;
    ReportChecks(state, matched, bytes);
}

void ZlibCrcInMemory(benchmark::State& state)
{
    Bundle& bundle = GetBundle();
    int64_t matched = 0, bytes = 0;
    for (auto _ : state)
    {
        const uLong crc = crc32(crc32(0L, Z_NULL, 0), bundle.data.data(), (uInt)bundle.data.size());
        if (crc != bundle.crc)
        {
            state.SkipWithError("zlib disagrees");
            return;
        }
        ++matched;
        bytes += int64_t(bundle.data.size());
    }
    ReportChecks(state, matched, bytes);
}
} // namespace

BENCHMARK(BundleCrcThroughReader)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(ZlibCrcInMemory)->Unit(benchmark::kMillisecond)->UseRealTime();

ZORVA_BENCHMARK_MAIN(.pairs = {{"ZlibCrcInMemory", "BundleCrcThroughReader"}},
                     .same = {"CRCs matched/iteration", "bytes checked/iteration"}, .zero = {"wrong CRCs accepted"})
