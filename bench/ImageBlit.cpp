// The pixel blitter on a 1024 x 1024 8-bit ARGB image against plain per-pixel loops computing the same
// values, in one run: the bilinear 2:1 reduction (each output channel ((a + b) >> 1 + (c + d) >> 1) >> 1
// of its 2 x 2 block) and the conversion from ARGB (format 5) to RGBA (format 4), which has a vector path.

#include "Runtime/Graphics/BlitOperations/BlitterRemap.h"
#include "Runtime/Graphics/Image.h"
#include "bench/BenchmarkMain.h"

#include <cstdint>

namespace
{
constexpr int32_t kSize = 1024;

// One source image of noise, made once.
const Image& Source()
{
    static Image s_Source(kSize, kSize, 5);
    static const bool s_Filled = []
    {
        uint32_t state = 12345;
        for (int32_t i = 0; i < kSize * kSize * 4; ++i)
        {
            state = state * 1664525u + 1013904223u;
            s_Source.GetImageData()[i] = uint8_t(state >> 24);
        }
        return true;
    }();
    (void)s_Filled;
    return s_Source;
}

// Both sides must produce the same bytes, or the comparison means nothing: each prints the checksum of what its
// last pass wrote and the pixels it holds.
void ReportResult(benchmark::State& state, const Image& result)
{
    const uint8_t* bytes = result.GetImageData();
    const size_t size = size_t(result.GetRowBytes()) * size_t(result.GetHeight());
    uint64_t checksum = 0;
    for (size_t i = 0; i < size; ++i)
        checksum = checksum * 31 + bytes[i];
    // Below 2^53, so that the count prints whole.
    state.counters["checksum"] = double(checksum & ((uint64_t(1) << 52) - 1));
    state.counters["pixels"] = double(int64_t(result.GetWidth()) * result.GetHeight());
    state.SetItemsProcessed(state.iterations() * int64_t(result.GetWidth()) * result.GetHeight());
}

void PlainReduce(const Image& source, Image& result)
{
    const int32_t width = result.GetWidth(), height = result.GetHeight();
    for (int32_t y = 0; y < height; ++y)
    {
        const uint8_t* upper = Opaque(source.GetRowPtr(2 * y));
        const uint8_t* lower = upper + source.GetRowBytes();
        uint8_t* out = result.GetRowPtr(y);
        for (int32_t x = 0; x < width; ++x)
            for (int32_t c = 0; c < 4; ++c)
            {
                const uint32_t a = upper[8 * x + c], b = upper[8 * x + 4 + c];
                const uint32_t d = lower[8 * x + c], e = lower[8 * x + 4 + c];
                out[4 * x + c] = uint8_t((((a + b) >> 1) + ((d + e) >> 1)) >> 1);
            }
    }
}

void PlainConvert(const Image& source, Image& result)
{
    const int32_t pixels = source.GetWidth() * source.GetHeight();
    const uint8_t* in = Opaque(source.GetImageData());
    uint8_t* out = result.GetImageData();
    for (int32_t i = 0; i < pixels; ++i)
    {
        out[4 * i + 0] = in[4 * i + 1];
        out[4 * i + 1] = in[4 * i + 2];
        out[4 * i + 2] = in[4 * i + 3];
        out[4 * i + 3] = in[4 * i + 0];
    }
}

void BlitterBilinearReduction(benchmark::State& state)
{
    Image result(kSize / 2, kSize / 2, 5);
    for (auto _ : state)
    {
        Blit(*Opaque(&Source()), result, kBlitBilinear);
        Keep(result.GetImageData()[0]);
    }
    ReportResult(state, result);
}

void PlainLoopBilinearReduction(benchmark::State& state)
{
    Image result(kSize / 2, kSize / 2, 5);
    for (auto _ : state)
    {
        PlainReduce(Source(), result);
        Keep(result.GetImageData()[0]);
    }
    ReportResult(state, result);
}

void BlitterConvertARGBToRGBA(benchmark::State& state)
{
    Image result(kSize, kSize, 4);
    for (auto _ : state)
    {
        Blit(*Opaque(&Source()), result, kBlitCopy);
        Keep(result.GetImageData()[0]);
    }
    ReportResult(state, result);
}

void PlainLoopConvertARGBToRGBA(benchmark::State& state)
{
    Image result(kSize, kSize, 4);
    for (auto _ : state)
    {
        PlainConvert(Source(), result);
        Keep(result.GetImageData()[0]);
    }
    ReportResult(state, result);
}
} // namespace

BENCHMARK(BlitterBilinearReduction)->Unit(benchmark::kMicrosecond);
BENCHMARK(PlainLoopBilinearReduction)->Unit(benchmark::kMicrosecond);
BENCHMARK(BlitterConvertARGBToRGBA)->Unit(benchmark::kMicrosecond);
BENCHMARK(PlainLoopConvertARGBToRGBA)->Unit(benchmark::kMicrosecond);

ZORVA_BENCHMARK_MAIN(.pairs = {{"PlainLoopBilinearReduction", "BlitterBilinearReduction"},
                               {"PlainLoopConvertARGBToRGBA", "BlitterConvertARGBToRGBA"}},
                     .same = {"checksum", "pixels"})
