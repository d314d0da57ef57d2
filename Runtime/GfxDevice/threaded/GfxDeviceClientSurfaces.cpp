// The recording client's render surfaces: the 56-byte records it gives out before the real surfaces exist,
// its back-buffer records and proxies, the targets bound last with what each surface holds, and render passes.
// Recorded operations carry the records; forwarded ones pass the real surfaces the records hold.

#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/DynamicScaleManager.h"
#include "Runtime/GfxDevice/threaded/GfxCommandDescription.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Utilities/LogAssert.h"

#include <cmath>

namespace
{
// Writes a described record while the client serializes; answers whether it did.
template <GfxCommand command, class... Args> bool RecordSurfaceCall(GfxDeviceClient& client, const Args&... args)
{
    // False means nothing was written, and the caller then has to make the call on the real device
    // itself. True means the work is only queued, so the caller can't rely on its outcome.
    if (!client.IsSerializing())
        return false;
    GfxWriteRecord<command>(*client.GetCurrentStream(), args...);
    client.FinishRecord(command);
    return true;
}

// Meant for the forwarding branches. While recording, a new record's real surface may not exist
// yet, so the commands carry the record instead.
RenderSurfaceBase* RealOf(RenderSurfaceBase* surface)
{
    return GfxRealObject(AsClientSurface(surface));
}

// Copies what aliasing carries: the common part, the proxy value and the store state.
void CopyAliasedState(GfxClientSurface& destination, const RenderSurfaceBase& source)
{
    CopySurfaceCommonPart(destination.common, source);
    // Only a surface marked clientRecord sits inside a GfxClientSurface. For a plain real surface
    // the cast below would read proxyValue and storeState from beyond the object.
    if (!source.clientRecord)
        return;
    destination.proxyValue = AsClientSurface(&source)->proxyValue;
    destination.storeState = AsClientSurface(&source)->storeState;
}

// Gives the size in pixels after dynamic scaling, rounded up: a width of 1001 at a width scale of
// 0.5 is 500.5 and becomes 501.
int32_t ScaledSize(const GfxClientSurface& record, bool width)
{
    int32_t size = width ? record.common.width : record.common.height;
    // A record with size 0 borrows the size of its real surface. With no real surface either, the
    // result stays 0.
    if (size == 0 && record.real != nullptr)
        size = width ? record.real->width : record.real->height;
    if ((record.common.flags & kSurfaceCreateDynamicScale) == 0)
        return size;
    const DynamicScaleManager& scale = GetDynamicScaleManager();
    return (int32_t)std::ceil(float(size) * (width ? scale.GetWidthScale() : scale.GetHeightScale()));
}
} // namespace

// Refreshes only the real pointers; the records keep their own description. With no real device
// both become null instead of keeping an old pointer.
void GfxDeviceClient::TakeRealBackBuffers()
{
    m_BackBufferColorRecord->real = m_RealDevice != nullptr ? m_RealDevice->GetBackBufferColorSurface() : nullptr;
    m_BackBufferDepthRecord->real = m_RealDevice != nullptr ? m_RealDevice->GetBackBufferDepthSurface() : nullptr;
}

// Walks the whole array rather than m_ActiveColorCount entries, which works because
// SetRenderTargets nulls the slots past the count.
void GfxDeviceClient::MarkActiveSurfaces(bool color, bool depth, uint32_t state)
{
    if (color)
        for (GfxClientSurface* record : m_ActiveColor)
            if (record != nullptr)
                record->storeState = state;
    if (depth && m_ActiveDepth != nullptr)
        m_ActiveDepth->storeState = state;
}

// Drops the pointers without touching the records' storeState. Later marking, and the unbind step
// of the next SetRenderTargets, then find no record to write to.
void GfxDeviceClient::ForgetActiveRenderTargets()
{
    for (GfxClientSurface*& record : m_ActiveColor)
        record = nullptr;
    m_ActiveDepth = nullptr;
    m_ActiveColorCount = 0;
}

// ---- Records and their real surfaces

uint32_t GfxDeviceClient::GetRenderSurfaceRecordSize(bool)
{
    // Colour and depth records have the same size, so the argument is ignored.
    return sizeof(GfxClientSurface);
}

RenderSurfaceBase* GfxDeviceClient::AllocRenderSurface(bool color)
{
    // The memory label has to match the one DeallocRenderSurface frees with. Proxies use
    // kMemGfxDevice instead, so the two kinds must not be released through each other's method.
    GfxClientSurface* record = NewGfxClientSurface(color, kMemGfxThread, 16);
    // The caller gets the record at once in both modes. While recording, its real surface is not
    // created here, and the record's address travels in the command so that it can be filled in
    // later.
    if (!RecordSurfaceCall<kGfxCmdAllocRenderSurface>(*this, record, color))
        record->real = m_RealDevice->AllocRenderSurface(color);
    return &record->common;
}

void GfxDeviceClient::DeallocRenderSurface(RenderSurfaceBase* surface)
{
    GfxClientSurface* record = AsClientSurface(surface);
    // Null is dropped before anything is written. When the call is recorded the record is not
    // freed here, because commands already in the stream may still carry its address; the caller
    // must not use it after this.
    if (record == nullptr || RecordSurfaceCall<kGfxCmdDeallocRenderSurface>(*this, record))
        return;
    if (record->real != nullptr)
        m_RealDevice->DeallocRenderSurface(record->real);
    ZORVA_FREE(kMemGfxThread, record);
}

bool GfxDeviceClient::CreateColorRenderSurfacePlatform(RenderSurfaceBase* surface, uint32_t format)
{
    // Comes first so that the common part written with the command, or copied to the real surface
    // below, is taken after the ID is ensured. It goes to the real device directly even while
    // recording.
    m_RealDevice->EnsureSurfaceTextureID(surface);
    GfxClientSurface* record = AsClientSurface(surface);
    // True here means queued, not created. A later failure can't come back through this return
    // value.
    if (RecordSurfaceCall<kGfxCmdCreateColorRenderSurfacePlatform>(*this, format, record, record->common))
        return true;
    if (record->real == nullptr)
        return false;
    // The real device is handed only the real surface, so the description the caller put in the
    // record has to be carried over before creation.
    CopyRecordIntoRealSurface(*record, record->common);
    if (m_RealDevice->CreateColorRenderSurfacePlatform(record->real, format))
        return true;
    // As the render thread marks it: the real surface as well as the record (which the caller marks).
    record->real->flags |= kSurfaceCreateFailed;
    return false;
}

bool GfxDeviceClient::CreateDepthRenderSurfacePlatform(RenderSurfaceBase* surface, uint32_t depthFormat)
{
    m_RealDevice->EnsureSurfaceTextureID(surface);
    GfxClientSurface* record = AsClientSurface(surface);
    // Follows the same order as the colour version: ID first, then either the queued command or
    // the copy and the immediate creation. Changes to one usually belong in both.
    if (RecordSurfaceCall<kGfxCmdCreateDepthRenderSurfacePlatform>(*this, depthFormat, record, record->common))
        return true;
    if (record->real == nullptr)
        return false;
    CopyRecordIntoRealSurface(*record, record->common);
    if (m_RealDevice->CreateDepthRenderSurfacePlatform(record->real, depthFormat))
        return true;
    // As the render thread marks it: the real surface as well as the record (which the caller marks).
    record->real->flags |= kSurfaceCreateFailed;
    return false;
}

void GfxDeviceClient::RebindRenderSurfaceId(RenderSurfaceBase* surface, TextureID previousID)
{
    GfxClientSurface* record = AsClientSurface(surface);
    // The common part goes with the command because the real surface has to match the record
    // before the rebind, just as the forwarded path copies it first.
    if (record == nullptr || RecordSurfaceCall<kGfxCmdRebindRenderSurfaceId>(*this, record, previousID, record->common))
        return;
    if (record->real == nullptr)
        return;
    CopyRecordIntoRealSurface(*record, record->common);
    m_RealDevice->RebindRenderSurfaceId(record->real, previousID);
}

// Expects the enclosing method to have a parameter named surface and a kGfxCmd value spelled like
// the method. When not recording, the extra arguments are evaluated twice, once for the attempt to
// record and once for the device, so they must have no side effects. The ## before __VA_ARGS__
// drops the comma when there are none, as in GenerateMips.
#define ZORVA_CLIENT_SURFACE_CALL(name, ...)                                                                           \
    if (!RecordSurfaceCall<kGfxCmd##name>(*this, AsClientSurface(surface), ##__VA_ARGS__))                             \
        m_RealDevice->name(RealOf(surface), ##__VA_ARGS__);

void GfxDeviceClient::NotifyColorSurfaceReleased(RenderSurfaceBase* surface, bool flag)
{
    ZORVA_CLIENT_SURFACE_CALL(NotifyColorSurfaceReleased, flag)
}

void GfxDeviceClient::NotifyDepthSurfaceReleased(RenderSurfaceBase* surface, bool flag)
{
    ZORVA_CLIENT_SURFACE_CALL(NotifyDepthSurfaceReleased, flag)
}

void GfxDeviceClient::NotifyColorSurfaceAcquired(RenderSurfaceBase* surface, uint32_t first, uint32_t second, bool flag,
                                                 float value)
{
    ZORVA_CLIENT_SURFACE_CALL(NotifyColorSurfaceAcquired, first, second, flag, value)
}

void GfxDeviceClient::NotifyDepthSurfaceAcquired(RenderSurfaceBase* surface, bool stencil, uint32_t first,
                                                 uint32_t second, bool flag, float value)
{
    ZORVA_CLIENT_SURFACE_CALL(NotifyDepthSurfaceAcquired, stencil, first, second, flag, value)
}

void GfxDeviceClient::SetRenderSurfaceScale(RenderSurfaceBase* surface, float widthScale, float heightScale)
{
    ZORVA_CLIENT_SURFACE_CALL(SetRenderSurfaceScale, widthScale, heightScale)
}

void GfxDeviceClient::DestroyRenderSurfacePlatform(RenderSurfaceBase* surface)
{
    // The record stays allocated and keeps its real pointer; releasing both is left to
    // DeallocRenderSurface.
    ZORVA_CLIENT_SURFACE_CALL(DestroyRenderSurfacePlatform)
}

void GfxDeviceClient::SetRenderSurfaceFlags(RenderSurfaceBase* surface, uint32_t flags)
{
    // The flags go to the command or the real device. The record's own common.flags, which
    // ScaledSize reads, are not written here.
    ZORVA_CLIENT_SURFACE_CALL(SetRenderSurfaceFlags, flags)
}

void GfxDeviceClient::GenerateMips(RenderSurfaceBase* surface)
{
    ZORVA_CLIENT_SURFACE_CALL(GenerateMips)
}

void GfxDeviceClient::ResolveColorSurface(RenderSurfaceBase* surface, RenderSurfaceBase* destination)
{
    // Written out because the macro converts only surface, and here the destination has to be
    // turned into a record or real surface as well.
    if (!RecordSurfaceCall<kGfxCmdResolveColorSurface>(*this, AsClientSurface(surface), AsClientSurface(destination)))
        m_RealDevice->ResolveColorSurface(RealOf(surface), RealOf(destination));
}

void GfxDeviceClient::ResolveDepthIntoTexture(RenderSurfaceBase* surface, RenderSurfaceBase* destination)
{
    if (!RecordSurfaceCall<kGfxCmdResolveDepthIntoTexture>(*this, AsClientSurface(surface),
                                                           AsClientSurface(destination)))
        m_RealDevice->ResolveDepthIntoTexture(RealOf(surface), RealOf(destination));
}
#undef ZORVA_CLIENT_SURFACE_CALL

void GfxDeviceClient::AliasRenderSurface(RenderSurfaceBase* destination, const RenderSurfaceBase* source)
{
    if (destination == nullptr || source == nullptr)
        return;
    GfxClientSurface* target = AsClientSurface(destination);
    GfxClientSurface* from = AsClientSurface(const_cast<RenderSurfaceBase*>(source));
    // The client's record changes at once in both modes, so later queries see the aliased state
    // even while the real aliasing is still queued.
    CopyAliasedState(*target, *source);
    if (!RecordSurfaceCall<kGfxCmdAliasRenderSurface>(*this, target, from) && target->real != nullptr &&
        from->real != nullptr)
        m_RealDevice->AliasRenderSurface(target->real, from->real);
}

void GfxDeviceClient::DiscardContents(RenderSurfaceBase* surface)
{
    GfxClientSurface* record = AsClientSurface(surface);
    if (record == nullptr)
        return;
    // With the contents given up, the surface counts as untouched again, so unbinding it in
    // SetRenderTargets won't mark it as holding contents. The record is updated before the branch,
    // so this holds whether or not the call is recorded.
    record->storeState = kGfxSurfaceUntouched;
    record->common.loadAction = kLoadActionDontCare;
    if (!RecordSurfaceCall<kGfxCmdDiscardContents>(*this, record))
        m_RealDevice->DiscardContents(record->real);
}

void GfxDeviceClient::GrabIntoRenderTexture(RenderSurfaceBase* destination, const RectInt& region)
{
    GfxClientSurface* record = AsClientSurface(destination);
    if (!RecordSurfaceCall<kGfxCmdGrabIntoRenderTexture>(*this, record, region))
        m_RealDevice->GrabIntoRenderTexture(GfxRealObject(record), region);
    // The grab has put contents into the texture, so the next use must load them. This also undoes
    // the don't-care action an earlier DiscardContents may have left.
    if (record != nullptr)
        record->common.loadAction = kLoadActionLoad;
}

void GfxDeviceClient::SetRenderSurfaceName(RenderSurfaceBase* surface, const char* name)
{
    if (!m_Serialize)
        return m_RealDevice->SetRenderSurfaceName(RealOf(surface), name);
    // The record holds the length and the text follows it, so the record can only be finished
    // after both are written. RecordSurfaceCall would finish it too early, which is why the steps
    // are spelled out here.
    const uint32_t length = GfxNameLength(name);
    GfxWriteRecord<kGfxCmdSetRenderSurfaceName>(
        *m_CurrentStream, GfxNamedObjectRecord<GfxClientSurface>{AsClientSurface(surface), (int32_t)length});
    GfxWriteNameText(*m_CurrentStream, name, length);
    FinishRecord(kGfxCmdSetRenderSurfaceName);
}

// ---- Back buffers

void GfxDeviceClient::SetBackBufferColorDepthSurface(RenderSurfaceBase* color, RenderSurfaceBase* depth)
{
    // The given surfaces are passed as they are, not as records, since either may be a client
    // record or a plain real surface.
    if (!RecordSurfaceCall<kGfxCmdSetBackBufferColorDepthSurface>(*this, color, depth, m_BackBufferColorRecord,
                                                                  m_BackBufferDepthRecord))
    {
        RenderSurfaceBase* realColor = GfxRealSurfaceOrItself(color);
        RenderSurfaceBase* realDepth = GfxRealSurfaceOrItself(depth);
        m_RealDevice->SetBackBufferColorDepthSurface(realColor, realDepth);
        for (auto [backBuffer, given] :
             {std::pair(m_BackBufferColorRecord->real, realColor), std::pair(m_BackBufferDepthRecord->real, realDepth)})
        {
            if (backBuffer == nullptr || given == nullptr)
                continue;
            m_RealDevice->AliasRenderSurface(backBuffer, given);
            // Set after the aliasing, which can overwrite the surface's state with that of the
            // given one.
            backBuffer->backBuffer = 1;
        }
    }
    for (auto [record, given] : {std::pair(m_BackBufferColorRecord, color), std::pair(m_BackBufferDepthRecord, depth)})
    {
        // A null surface leaves that back-buffer record's earlier description in place.
        if (given != nullptr)
            CopyAliasedState(*record, *given);
        // The copy above may have brought in the marks of an ordinary or real surface. Without
        // setting them again, a later CopyAliasedState from this record could skip its client
        // state, and IsActiveRenderSurfaceBackBuffer could answer false.
        record->common.clientRecord = 1;
        record->common.backBuffer = 1;
    }
}

void GfxDeviceClient::RestoreDeviceState(void* surface)
{
    if (RecordSurfaceCall<kGfxCmdRestoreDeviceState>(*this, surface, m_BackBufferColorRecord, m_BackBufferDepthRecord))
        return;
    m_RealDevice->RestoreDeviceState(surface);
    // Read again after the call because the device may have other back buffers by then. The
    // recorded form carries both records for the same purpose.
    TakeRealBackBuffers();
}

int32_t GfxDeviceClient::EndDisplayFrame(void* display)
{
    // The recorded call doesn't wait for the device, so it answers 1 whatever the real result
    // turns out to be.
    if (RecordSurfaceCall<kGfxCmdEndDisplayFrame>(*this, display, m_BackBufferColorRecord, m_BackBufferDepthRecord))
        return 1;
    const int32_t result = m_RealDevice->EndDisplayFrame(display);
    TakeRealBackBuffers();
    return result;
}

// ---- Proxies: records of the client's own over real surfaces that others made; never recorded

RenderSurfaceBase* GfxDeviceClient::CreateRenderSurfaceProxy()
{
    return &NewGfxClientSurface(false, kMemGfxDevice, 8)->common;
}

void GfxDeviceClient::InitRenderSurfaceProxy(RenderSurfaceBase*& out, RenderSurfaceBase* surface, int32_t value)
{
    // The reference is only read: the proxy must already come from CreateRenderSurfaceProxy, and a
    // null one is ignored.
    GfxClientSurface* proxy = AsClientSurface(out);
    if (proxy == nullptr || surface == nullptr)
        return;
    CopySurfaceCommonPart(proxy->common, *surface);
    // The proxy refers to the surface without owning it. The description above is a snapshot, so
    // later changes to the surface show only after another call.
    proxy->real = surface;
    proxy->proxyValue = value;
    proxy->storeState = kGfxSurfaceUntouched;
}

void GfxDeviceClient::DeleteRenderSurfaceProxy(RenderSurfaceBase*& surface)
{
    // Frees the record alone, not the real surface. The pointer is that of the common part, so
    // that part has to stay at the very start of GfxClientSurface.
    if (surface != nullptr)
        ZORVA_FREE(kMemGfxDevice, surface);
    surface = nullptr;
}

// ---- Render targets and what the bound surfaces hold

void GfxDeviceClient::SetRenderTargets(const RenderTargetSetup& setup)
{
    // Refused before anything is kept or written, as the device layer refuses it: more would index past the
    // eight entries.
    if (setup.colorCount < 0 || setup.colorCount > kMaxColorRenderTargets)
    {
        ErrorStringMsg("SetRenderTargets: Too many color render targets (%d, at most %d)", setup.colorCount,
                       int(kMaxColorRenderTargets));
        return;
    }
    // Must run before the slots are overwritten below, as it needs the old bindings to see what is
    // being unbound.
    if (m_TrackSurfaceState)
    {
        for (int32_t i = 0; i < kMaxColorRenderTargets; ++i)
        {
            GfxClientSurface* previous = m_ActiveColor[i];
            // Compared slot by slot. With A and B bound and drawn, a setup of one colour A keeps
            // slot 0, while slot 1 fails i < 1 and B becomes unbound with contents. A surface
            // still untouched keeps that state.
            const bool stillBound = i < setup.colorCount && AsClientSurface(setup.color[i]) == previous;
            if (previous != nullptr && !stillBound && previous->storeState != kGfxSurfaceUntouched)
                previous->storeState = kGfxSurfaceUnboundWithContents;
        }
        if (m_ActiveDepth != nullptr && AsClientSurface(setup.depth) != m_ActiveDepth &&
            m_ActiveDepth->storeState != kGfxSurfaceUntouched)
            m_ActiveDepth->storeState = kGfxSurfaceUnboundWithContents;
    }
    // All slots are rewritten, so none past the new count keeps an old record.
    for (int32_t i = 0; i < kMaxColorRenderTargets; ++i)
        m_ActiveColor[i] = i < setup.colorCount ? AsClientSurface(setup.color[i]) : nullptr;
    m_ActiveDepth = AsClientSurface(setup.depth);
    m_ActiveColorCount = setup.colorCount;

    const GfxClientSurface* first = m_ActiveColor[0];
    // Only the first colour target is compared with the depth, and a back buffer is exempt. A
    // mismatch is reported but the targets are still set.
    if (first != nullptr && !first->common.backBuffer && m_ActiveDepth != nullptr &&
        (first->common.width != m_ActiveDepth->common.width || first->common.height != m_ActiveDepth->common.height))
        ErrorString("Dimensions of color surface does not match dimensions of depth surface");

    if (RecordSurfaceCall<kGfxCmdSetRenderTargets>(*this, setup))
        return;
    RenderTargetSetup real;
    GfxRealRenderTargets(setup, *m_RealDevice, real);
    m_RealDevice->SetRenderTargetsValidated(real);
}

RenderSurfaceBase* GfxDeviceClient::GetActiveRenderColorSurface(int32_t index)
{
    // A value other than -1 means a sub-pass is current, and its attachments are then the answer
    // instead of the targets bound last.
    if (m_CurrentSubPass != -1)
        return index < GetActiveRenderTargetCount() ? GetSubPassColorSurface(index) : nullptr;
    return index >= 0 && index < kMaxColorRenderTargets && m_ActiveColor[index] != nullptr
               ? &m_ActiveColor[index]->common
               : nullptr;
}

RenderSurfaceBase* GfxDeviceClient::GetActiveRenderDepthSurface()
{
    if (m_CurrentSubPass != -1)
        return GetPassDepthSurface();
    return m_ActiveDepth != nullptr ? &m_ActiveDepth->common : nullptr;
}

int32_t GfxDeviceClient::GetActiveRenderTargetCount()
{
    return m_CurrentSubPass != -1 ? GetSubPassColorCount() : m_ActiveColorCount;
}

int32_t GfxDeviceClient::GetActiveRenderSurfaceWidth()
{
    // Only colour slot 0 counts: a depth-only binding gives 0, and a current sub-pass is not
    // consulted.
    return m_ActiveColor[0] != nullptr ? ScaledSize(*m_ActiveColor[0], true) : 0;
}

int32_t GfxDeviceClient::GetActiveRenderSurfaceHeight()
{
    return m_ActiveColor[0] != nullptr ? ScaledSize(*m_ActiveColor[0], false) : 0;
}

bool GfxDeviceClient::IsActiveRenderSurfaceBackBuffer()
{
    return m_ActiveColor[0] != nullptr && m_ActiveColor[0]->common.backBuffer != 0;
}

void GfxDeviceClient::BeforeDrawCall()
{
    // Moves each bound record to drawn. From there SetRenderTargets can turn it into unbound with
    // contents, and a discard or reset takes it back to untouched.
    if (m_TrackSurfaceState)
        MarkActiveSurfaces(true, true, kGfxSurfaceDrawn);
}

void GfxDeviceClient::ResetActiveSurfacesState()
{
    // Unlike BeforeDrawCall, this applies even when tracking is off.
    MarkActiveSurfaces(true, true, kGfxSurfaceUntouched);
}

void GfxDeviceClient::ResetSurfaceState(RenderSurfaceBase* surface)
{
    if (surface != nullptr)
        AsClientSurface(surface)->storeState = kGfxSurfaceUntouched;
}

// ---- Render passes: recorded when the device has passes of its own, emulated on the client otherwise

void GfxDeviceClient::BeginRenderPass(const RenderPassSetup& setup)
{
    // Begin, next and end each test this capability themselves, so it has to stay the same for the
    // whole pass; otherwise a pass begun in the base class would be continued on the device.
    if (!GetGraphicsCaps().hasNativeRenderPass)
        return GfxDevice::BeginRenderPass(setup);
    if (!m_Serialize)
    {
        // A copy is needed because GfxRealRenderPass swaps the records for real surfaces in place,
        // and the caller's setup must keep its records.
        RenderPassSetup real = setup;
        GfxRealRenderPass(real);
        m_RealDevice->BeginRenderPassChecked(real);
        return;
    }
    ThreadedStreamBuffer& stream = *m_CurrentStream;
    // The lists vary in length, so the command is written piece by piece with each count ahead of
    // its entries. Two sub-passes give 2, then for each one its inputs, colours and read-only
    // depth value, then the attachments and the depth attachment. The reader must take them in
    // this same order.
    GfxWriteRecord<kGfxCmdBeginRenderPass>(stream, (int64_t)setup.subPasses.size());
    for (const RenderPassSubPass& subPass : setup.subPasses)
    {
        GfxWriteItem(stream, (int64_t)subPass.inputs.size());
        GfxWriteArray(stream, subPass.inputs.data(), (uint32_t)subPass.inputs.size());
        GfxWriteItem(stream, (int64_t)subPass.colors.size());
        GfxWriteArray(stream, subPass.colors.data(), (uint32_t)subPass.colors.size());
        GfxWriteItem(stream, subPass.readOnlyDepth);
    }
    GfxWriteItem(stream, (int64_t)setup.attachments.size());
    GfxWriteArray(stream, setup.attachments.data(), (uint32_t)setup.attachments.size());
    GfxWriteItem(stream, setup.depthAttachment);
    // Finished once, after the last item, since everything above belongs to a single command.
    FinishRecord(kGfxCmdBeginRenderPass);
}

void GfxDeviceClient::NextSubPass()
{
    if (!GetGraphicsCaps().hasNativeRenderPass)
        return GfxDevice::NextSubPass();
    if (!RecordSurfaceCall<kGfxCmdNextSubPass>(*this))
        m_RealDevice->NextSubPassChecked();
}

void GfxDeviceClient::EndRenderPass()
{
    if (!GetGraphicsCaps().hasNativeRenderPass)
        return GfxDevice::EndRenderPass();
    if (!RecordSurfaceCall<kGfxCmdEndRenderPass>(*this))
        m_RealDevice->EndRenderPassChecked();
}
