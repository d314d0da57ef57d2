// 1,000 lend-and-return pairs of temporary render textures over eight descriptions through the render-buffer
// pool (whole-description hash, intrusive free lists, entries from a fixed-size pool, sampler reset of the lent
// texture) against a std::unordered_map from description to a std::vector of free textures doing the same (the
// same hash and the same reset of each lent texture), in one run on Mesa's llvmpipe with the textures made
// beforehand. Argument 0: created textures, whose sampler reset reaches the device; argument 1: textures whose
// surfaces are made on first use, so that only the bookkeeping is measured.

#include "Classes/RenderingAPISelection.h"
#include "Classes/Zorva/DisplayManager.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTextureMap.h"
#include "Tools/DataWriters/EngineBringUp.h"
#include "bench/BenchmarkMain.h"
#include "iOS/EAGLContext.h"

#include <xxhash.h>

#include <cstring>
#include <memory>
#include <unordered_map>
#include <vector>

namespace
{
namespace poolbench
{
// The loops pick a description with i & (kDescriptions - 1), which needs a power of two. Each
// description is lent 1000 / 8 = 125 times per iteration.
constexpr int kPairs = 1000;
constexpr int kDescriptions = 8;

// Handed to the shell callbacks before the device is created; its 3 goes with the OpenGL ES 3
// context that PoolBench makes.
int32_t SelectInterface()
{
    return 3;
}

// Hashes the raw bytes of the whole description, any padding included. DescEqual compares the same
// bytes, so equal keys have equal hashes; a field compared in another way would break that.
struct DescHash
{
    size_t operator()(const RenderTextureDesc& desc) const { return XXH32(&desc, sizeof(desc), 0x8F37154B); }
};
struct DescEqual
{
    bool operator()(const RenderTextureDesc& a, const RenderTextureDesc& b) const
    {
        return std::memcmp(&a, &b, sizeof(a)) == 0;
    }
};

// What the pool does to a texture it lends again.
void ResetForLending(RenderTexture& texture, const RenderTextureDesc& desc)
{
    // The settings are edited in place, so ApplySettings has to come after the last of these
    // writes.
    GLTextureSettings& settings = texture.GetSettings();
    settings.Reset();
    settings.m_WrapU = settings.m_WrapV = settings.m_WrapW = 1;
    settings.m_Aniso = 0;
    texture.ApplySettings();
    // Contents are discarded only for descriptions that carry the script flag; the others skip
    // this call.
    if ((desc.flags & kRenderTextureCreatedFromScript) != 0)
        texture.DiscardContents(true, true);
    texture.SetTexelHeightSign(!RenderTexture::NeedsProjectionInversion(&texture));
}

// Fixture shared by both benchmarks. A null device after construction means that setup failed, and
// each benchmark tests for it before touching the pool or the map.
struct PoolBench
{
    std::unique_ptr<ios::EAGLContext> context;
    GfxDeviceGLES* device = nullptr;
    // The first index is the benchmark argument: 0 for textures created at once, 1 for those
    // created on first use.
    RenderTextureDesc descs[2][kDescriptions];
    // Holds the free textures per description. The pointers are not owned here: the textures came
    // from the pool and were never given back to it.
    std::unordered_map<RenderTextureDesc, std::vector<RenderTexture*>, DescHash, DescEqual> baseline;

    PoolBench() : context(ios::EAGLContext::Create(ios::kEAGLRenderingAPIOpenGLES3))
    {
        BringUpObjectModel();
        if (context == nullptr)
            return;
        // The context, screen size and callbacks are set before the device is created, and the
        // device is installed before any render texture is requested.
        ZorvaSetEAGLContext(context.get());
        ZorvaSetMainScreenSize(64, 64);
        SetGfxDeviceShellCallbacks({&SelectInterface, nullptr});
        device = GfxDeviceCreateGLES(kGfxRendererOpenGLES3x);
        if (device == nullptr)
            return;
        SetRealGfxDevice(device);
        SetGfxDevice(device);
        CreateRenderTextureMap();
        device->BeginFrame();
        InitializeRenderBufferManager();
        RenderBufferManager& pool = GetRenderBufferManager();
        for (int lazy = 0; lazy < 2; ++lazy)
            for (int i = 0; i < kDescriptions; ++i)
            {
                RenderTextureDesc& desc = descs[lazy][i];
                // Widths run 16, 32, 64, 128 for i & 3, with depth for i below 4 and without it
                // above, giving eight distinct descriptions: i = 6 is 64 wide without depth.
                desc = RenderBufferManager::MakeDesc(
                    16 << (i & 3), 16, i < 4 ? kDepthFormat24Stencil : kDepthFormatNone, kFormatRGBA8_UNorm,
                    lazy ? uint32_t(kRenderBufferCreatedFromScript) : 0u, 1, 0);
                // One texture per description in each.
                RenderTexture* pooled = pool.GetTempBuffer(desc);
                // Requested while the first texture is still out, so the pool has to supply a
                // different one. It is never released, which keeps it out of the pool's free lists
                // and leaves it to the baseline alone.
                RenderTexture* own = pool.GetTempBuffer(desc);
                // The created state must be the opposite of lazy: an uncreated texture at lazy 0
                // or a created one at lazy 1 fails the setup, as the arguments would then not
                // measure what they stand for.
                if (pooled == nullptr || own == nullptr || pooled->IsCreated() == (lazy != 0))
                {
                    device = nullptr;
                    return;
                }
                // Replaced by the description the texture itself reports. The baseline files
                // returned textures under that one, so the lookup key must match it byte for byte.
                desc = pooled->GetRenderTextureDesc();
                pool.ReleaseTempBuffer(pooled);
                baseline[desc].push_back(own);
                // Spare capacity, so that the push_back of a return does not allocate inside the
                // timed loop.
                baseline[desc].reserve(4);
            }
    }
};

// Setup runs once, in whichever benchmark asks first and before its timed loop.
PoolBench& Bench()
{
    static PoolBench s_Bench;
    return s_Bench;
}

void RenderBufferManagerLendAndReturn(benchmark::State& state)
{
    PoolBench& bench = Bench();
    if (bench.device == nullptr)
        return state.SkipWithError("no OpenGL ES device");
    RenderBufferManager& pool = *Opaque(&GetRenderBufferManager());
    const RenderTextureDesc* descs = Opaque(bench.descs[state.range(0)]);
    int32_t lent = 0;
    for (auto _ : state)
        for (int i = 0; i < kPairs; ++i)
        {
            // Each texture goes back before the next is lent, so one free texture per description
            // is enough.
            RenderTexture* texture = pool.GetTempBuffer(descs[i & (kDescriptions - 1)]);
            lent += texture != nullptr;
            pool.ReleaseTempBuffer(texture);
        }
    Keep(lent);
    // Setup made two textures for each of 2 x 8 descriptions, 32 in all, which is 4 x 8. Another
    // count means a lend was not served from the free lists.
    if (pool.GetTextures().GetCreatedCount() != 4 * kDescriptions)
        state.SkipWithError("the pool made textures during the run");
    state.SetItemsProcessed(state.iterations() * kPairs);
}

void UnorderedMapOfVectorsLendAndReturn(benchmark::State& state)
{
    PoolBench& bench = Bench();
    if (bench.device == nullptr)
        return state.SkipWithError("no OpenGL ES device");
    auto& map = *Opaque(&bench.baseline);
    const RenderTextureDesc* descs = Opaque(bench.descs[state.range(0)]);
    int32_t lent = 0;
    for (auto _ : state)
        for (int i = 0; i < kPairs; ++i)
        {
            const RenderTextureDesc& desc = descs[i & (kDescriptions - 1)];
            RenderTexture* texture = nullptr;
            auto found = map.find(desc);
            // A missing key or an empty list leaves the texture null; the baseline never makes
            // one.
            if (found != map.end() && !found->second.empty())
            {
                texture = found->second.back();
                found->second.pop_back();
                ResetForLending(*texture, desc);
            }
            lent += texture != nullptr;
            // Looks the key up afresh from the texture's own description, since a return to the
            // pool is likewise given only the texture.
            if (texture != nullptr)
                map[texture->GetRenderTextureDesc()].push_back(texture);
        }
    Keep(lent);
    // Guards against timing a loop of nothing but failed lookups.
    if (lent == 0)
        state.SkipWithError("nothing was lent");
    state.SetItemsProcessed(state.iterations() * kPairs);
}

BENCHMARK(RenderBufferManagerLendAndReturn)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(UnorderedMapOfVectorsLendAndReturn)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
} // namespace poolbench
} // namespace

ZORVA_BENCHMARK_MAIN(.pairs = {{"UnorderedMapOfVectorsLendAndReturn", "RenderBufferManagerLendAndReturn"}},
                     .same = {"items"})
