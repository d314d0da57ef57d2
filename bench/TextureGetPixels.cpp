// Script-side pixel reads: Texture2D.GetPixels of a readable 512 x 512 RGBA32 texture (the script member,
// its cached internal call, the readability and size checks, a new script colour array and the conversion
// of every pixel to four floats) against converting the same bytes to float colours in a plain loop into an
// existing buffer, in one run.

#include "bench/BenchmarkMain.h"
#include "bench/CoreScriptDomain.h"

#include "Runtime/Export/Scripting/InternalCallFrame.h"
#include "Runtime/Graphics/SharedTextureData.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Math/Color.h"
#include "ScriptAPI/Core/InternalCallHandles.h"
#include "ScriptAPI/Core/Texture.h"

#include <vector>

namespace
{
constexpr int32_t kSize = 512;

struct World
{
    World()
    {
        BringUpCoreScriptDomain();
        native = CreateObjectFromCode<Texture2D>();
        native->SetIsReadable(true);
        native->InitTexture(kSize, kSize, 4, 0);
        std::vector<ColorRGBA32> colors(size_t(kSize) * kSize);
        for (size_t i = 0; i < colors.size(); ++i)
            colors[i] = ColorRGBA32(uint8_t(i), uint8_t(i >> 8), uint8_t(i * 3), 255);
        native->SetPixels32(0, colors.data(), int64_t(colors.size()));
        texture = ZorvaEngine::FromScriptingObject<ZorvaEngine::Texture2D>(ScriptingWrapperFor(native));
        handle = Tarvik::NewStrongHandle(texture);
        floats.resize(colors.size());
    }

    Texture2D* native = nullptr;
    ZorvaEngine::Texture2D* texture = nullptr;
    Tarvik::GCHandle handle = Tarvik::kInvalidHandle;
    std::vector<ColorRGBAf> floats;
};

World& Shared()
{
    static World world;
    return world;
}

void ScriptGetPixels(benchmark::State& state)
{
    World& world = Shared();
    ZorvaEngine::Texture2D* texture = Opaque(world.texture);
    float sum = 0;
    for (auto _ : state)
    {
        Tarvik::Array<ZorvaEngine::Color>* pixels = texture->GetPixels();
        sum += (*pixels)[kSize * kSize - 1].b;
        benchmark::DoNotOptimize(pixels);
    }
    Keep(sum);
    state.SetItemsProcessed(state.iterations() * kSize * kSize);
}

void PlainByteToFloatLoop(benchmark::State& state)
{
    World& world = Shared();
    const uint8_t* bytes = world.native->GetSharedTextureData()->GetData();
    float sum = 0;
    for (auto _ : state)
    {
        const uint8_t* source = Opaque(bytes);
        ColorRGBAf* out = Opaque(world.floats.data());
        for (int32_t i = 0; i < kSize * kSize; ++i)
            out[i] = ColorRGBAf(source[4 * i] / 255.0f, source[4 * i + 1] / 255.0f, source[4 * i + 2] / 255.0f,
                                source[4 * i + 3] / 255.0f);
        benchmark::ClobberMemory();
        sum += out[kSize * kSize - 1].b;
    }
    Keep(sum);
    state.SetItemsProcessed(state.iterations() * kSize * kSize);
}
} // namespace

BENCHMARK(ScriptGetPixels)->Unit(benchmark::kMicrosecond);
BENCHMARK(PlainByteToFloatLoop)->Unit(benchmark::kMicrosecond);

ZORVA_BENCHMARK_MAIN(.pairs = {{"PlainByteToFloatLoop", "ScriptGetPixels"}}, .same = {"items"})
