/*
 * Swaps the client's surface records for the real device's surfaces when a setup is to be bound,
 * and makes new surface records. Both setup functions go through RealBoundSurface, which also
 * updates the real surface's resolve target. They differ in what a missing surface becomes: the
 * back buffer for render targets, null for a render pass.
 */
#include "Runtime/GfxDevice/threaded/GfxClientRecords.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/GfxDevice.h"

namespace
{
// The real surface a bound record stands for, its resolve target first pointed at the resolve record's real
// surface; null without a record or a real surface.
RenderSurfaceBase* RealBoundSurface(RenderSurfaceBase* surface)
{
    GfxClientSurface* record = AsClientSurface(surface);
    if (record == nullptr || record->real == nullptr)
        return nullptr;
    // The record's resolve target is itself a client record, which the real device cannot use, so
    // it is translated at each bind; without one the real surface's target becomes null.
    record->real->resolveSurface = GfxRealObject(AsClientSurface(record->common.resolveSurface));
    return record->real;
}
} // namespace

void GfxRealRenderTargets(const RenderTargetSetup& setup, GfxDevice& real, RenderTargetSetup& out)
{
    out = setup;
    // A negative count is taken as zero, which makes every colour entry null.
    const int32_t count = setup.colorCount < 0 ? 0 : setup.colorCount;
    for (int32_t i = 0; i < kMaxColorRenderTargets; ++i)
    {
        if (i >= count)
        {
            out.color[i] = nullptr;
            continue;
        }
        out.color[i] = RealBoundSurface(setup.color[i]);
        if (out.color[i] == nullptr)
            out.color[i] = real.GetBackBufferColorSurface();
    }
    out.depth = RealBoundSurface(setup.depth);
    if (out.depth == nullptr)
        out.depth = real.GetBackBufferDepthSurface();
}

void GfxRealRenderPass(RenderPassSetup& setup)
{
    // A missing surface stays null for the pass validation to report.
    for (RenderPassAttachment& attachment : setup.attachments)
        attachment.surface = RealBoundSurface(attachment.surface);
}

RenderSurfaceBase* GfxRealSurfaceOrItself(RenderSurfaceBase* surface)
{
    // The flag must be tested before the cast, as a real surface has no client fields behind its
    // common part. A record whose real surface does not exist yet gives null.
    if (surface == nullptr || !surface->clientRecord)
        return surface;
    return AsClientSurface(surface)->real;
}

GfxClientSurface* NewGfxClientSurface(bool color, MemLabelId label, size_t alignment)
{
    GfxClientSurface* record =
        static_cast<GfxClientSurface*>(ZORVA_MALLOC_ALIGNED(label, sizeof(GfxClientSurface), alignment));
    // The memory comes raw, so it is zeroed before the defaults are written; this also leaves the
    // real surface null and the store state at kGfxSurfaceUntouched.
    memset(static_cast<void*>(record), 0, sizeof(GfxClientSurface));
    record->common.samples = 1;
    record->common.colorSurface = color;
    record->common.mipCount = 1;
    record->common.dim = 2;
    record->common.clientRecord = 1;
    return record;
}
