// Albedo images on their way to the GI kit: DilateAndDownsample8 of a 512 x 512 image (one dilation pass, one
// halving) against a plain version that tests every neighbour against the image's bounds, in one run. Both sides
// must produce the same bytes (their checksums agree) over the same texels.

#include "Runtime/GI/TextureOperations.h"
#include "bench/BenchmarkMain.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

namespace
{
constexpr int32_t kSize = 512;

// Charts of drawn texels (alpha 255) with empty gaps between them, as a meta pass leaves them.
const std::vector<uint8_t>& Image()
{
    static const std::vector<uint8_t> s_Image = []
    {
        std::vector<uint8_t> image(size_t(kSize) * kSize * 4, 0);
        std::mt19937 random(5);
        for (int32_t y = 0; y < kSize; ++y)
            for (int32_t x = 0; x < kSize; ++x)
            {
                if ((x % 37) < 3 || (y % 29) < 2)
                    continue;
                uint8_t* texel = &image[(size_t(y) * kSize + x) * 4];
                for (int c = 0; c < 3; ++c)
                    texel[c] = uint8_t(random() & 0xFF);
                texel[3] = 255;
            }
        return image;
    }();
    return s_Image;
}

float Read(uint8_t c)
{
    return float(c) / 255.0f;
}
uint8_t Write(float v)
{
    return uint8_t(std::min(255.0f, std::max(0.0f, v * 255.0f)));
}

// The same dilation, each of the eight neighbours tested against the bounds, then the 2 x 2 mean.
void PlainDilateAndDownsample(const uint8_t* image, uint8_t* work, uint8_t* output)
{
    std::memset(work, 0, size_t(kSize) * kSize * 4);
    for (int32_t y = 0; y < kSize; ++y)
        for (int32_t x = 0; x < kSize; ++x)
        {
            const size_t index = size_t(y) * kSize + x;
            const uint8_t* texel = image + 4 * index;
            if (texel[3] != 0)
            {
                std::memcpy(work + 4 * index, texel, 4);
                continue;
            }
            float sums[3] = {0.0f, 0.0f, 0.0f}, alphaSum = 0.0f;
            int32_t count = 0;
            for (int32_t dy = -1; dy <= 1; ++dy)
                for (int32_t dx = -1; dx <= 1; ++dx)
                {
                    const int32_t nx = x + dx, ny = y + dy;
                    if (nx < 0 || ny < 0 || nx >= kSize || ny >= kSize)
                        continue;
                    const uint8_t* n = image + 4 * (size_t(ny) * kSize + nx);
                    const float a = Read(n[3]);
                    if (a == 0.0f)
                        continue;
                    ++count;
                    alphaSum += a;
                    for (int c = 0; c < 3; ++c)
                        sums[c] += Read(n[c]) * a;
                }
            if (count == 0)
                continue;
            uint8_t* out = work + 4 * index;
            for (int c = 0; c < 3; ++c)
                out[c] = Write(sums[c] / alphaSum);
            out[3] = Write(alphaSum / float(count));
        }
    const int32_t half = kSize / 2;
    for (int32_t y = 0; y < half; ++y)
        for (int32_t x = 0; x < half; ++x)
        {
            const uint8_t* a = work + 4 * (size_t(2 * y) * kSize + size_t(2 * x));
            const uint8_t* c = a + 4 * size_t(kSize);
            uint8_t* out = output + 4 * (size_t(y) * half + x);
            for (int k = 0; k < 4; ++k)
                out[k] = uint8_t((uint32_t(a[k]) + a[4 + k] + c[k] + c[4 + k]) >> 2);
        }
}

void Report(benchmark::State& state, const std::vector<uint8_t>& output)
{
    uint64_t checksum = 0;
    for (size_t i = 0; i < output.size(); ++i)
        checksum = checksum * 1099511628211ull + output[i];
    state.SetItemsProcessed(state.iterations() * int64_t(kSize) * kSize);
    state.counters["texels"] = double(output.size() / 4);
    // Folded to fit a double exactly.
    state.counters["checksum"] = double(checksum >> 12);
}

void PlainBoundsTested(benchmark::State& state)
{
    const std::vector<uint8_t>& image = Image();
    std::vector<uint8_t> work(size_t(kSize) * kSize * 4), output(size_t(kSize / 2) * (kSize / 2) * 4);
    for (auto _ : state)
    {
        PlainDilateAndDownsample(Opaque(image.data()), work.data(), output.data());
        Keep(output[output.size() / 2]);
    }
    Report(state, output);
}

void DilateAndDownsample(benchmark::State& state)
{
    const std::vector<uint8_t>& image = Image();
    std::vector<uint8_t> output(size_t(kSize / 2) * (kSize / 2) * 4);
    for (auto _ : state)
    {
        DilateAndDownsample8(Opaque(image.data()), kSize, kSize, 1, 1, output.data(), nullptr);
        Keep(output[output.size() / 2]);
    }
    Report(state, output);
}
} // namespace

BENCHMARK(PlainBoundsTested);
BENCHMARK(DilateAndDownsample);

ZORVA_BENCHMARK_MAIN(.pairs = {{"PlainBoundsTested", "DilateAndDownsample"}}, .same = {"texels", "checksum"})
