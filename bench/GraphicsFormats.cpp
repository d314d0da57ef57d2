// Format questions on the hot paths of texture and render-target set-up: the capabilities' usage test and
// the description table's block size, each against the same read from a plain array. The format sequence
// is generated at run time so that no lookup folds into a constant. Each side counts the formats it found
// supported, or sums the block sizes it read.

#include "Runtime/Graphics/GraphicsFormat.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "bench/BenchmarkMain.h"

#include <cstdint>
#include <random>
#include <vector>

namespace
{
constexpr size_t kLookups = 4096;

// Formats, including values beyond the table, which the accessors clamp.
std::vector<uint32_t> MakeFormats(uint32_t limit)
{
    std::mt19937 random(1234);
    std::vector<uint32_t> formats(kLookups);
    for (uint32_t& f : formats)
        f = random() % limit;
    return formats;
}

GraphicsCaps& PreparedCaps()
{
    static GraphicsCaps caps;
    for (uint32_t format = 0; format < kGraphicsFormatCount; format += 3)
        caps.formatUsage[format] |= 1u << kUsageRender;
    return caps;
}

void CapsIsFormatSupported(benchmark::State& state)
{
    const GraphicsCaps& caps = PreparedCaps();
    const std::vector<uint32_t> formats = MakeFormats(kGraphicsFormatCount);
    int64_t total = 0;
    for (auto _ : state)
    {
        uint32_t supported = 0;
        for (uint32_t format : formats)
            supported += caps.IsFormatSupported(format, kUsageRender, kFormatSupportExact);
        Keep(supported);
        total += supported;
    }
    state.counters["supported"] = double(total);
    state.SetItemsProcessed(state.iterations() * kLookups);
}
BENCHMARK(CapsIsFormatSupported);

void PlainMaskBitTest(benchmark::State& state)
{
    const GraphicsCaps& caps = PreparedCaps();
    std::vector<uint32_t> masks(caps.formatUsage, caps.formatUsage + kGraphicsFormatCount);
    // No format is supported for anything, whatever its slot holds.
    masks[kFormatNone] = 0;
    const std::vector<uint32_t> formats = MakeFormats(kGraphicsFormatCount);
    int64_t total = 0;
    for (auto _ : state)
    {
        uint32_t supported = 0;
        for (uint32_t format : formats)
            supported += (masks[format] >> kUsageRender) & 1u;
        Keep(supported);
        total += supported;
    }
    state.counters["supported"] = double(total);
    state.SetItemsProcessed(state.iterations() * kLookups);
}
BENCHMARK(PlainMaskBitTest);

void DescGetBlockSize(benchmark::State& state)
{
    const std::vector<uint32_t> formats = MakeFormats(kGraphicsFormatCount + 16);
    int64_t total = 0;
    for (auto _ : state)
    {
        uint32_t bytes = 0;
        for (uint32_t format : formats)
            bytes += GetBlockSize(format);
        Keep(bytes);
        total += bytes;
    }
    state.counters["block bytes"] = double(total);
    state.SetItemsProcessed(state.iterations() * kLookups);
}
BENCHMARK(DescGetBlockSize);

void PlainBlockSizeRead(benchmark::State& state)
{
    std::vector<uint8_t> sizes(kGraphicsFormatCount + 16, 0);
    for (uint32_t format = 0; format < kGraphicsFormatCount; ++format)
        sizes[format] = GetDesc(format).blockSize;
    const std::vector<uint32_t> formats = MakeFormats(kGraphicsFormatCount + 16);
    int64_t total = 0;
    for (auto _ : state)
    {
        uint32_t bytes = 0;
        for (uint32_t format : formats)
            bytes += sizes[format];
        Keep(bytes);
        total += bytes;
    }
    state.counters["block bytes"] = double(total);
    state.SetItemsProcessed(state.iterations() * kLookups);
}
BENCHMARK(PlainBlockSizeRead);
} // namespace

ZORVA_BENCHMARK_MAIN(.pairs = {{"PlainMaskBitTest", "CapsIsFormatSupported", {"supported/iteration"}},
                               {"PlainBlockSizeRead", "DescGetBlockSize", {"block bytes/iteration"}}})
