// The worker's side of the client's surface records: it makes, creates, rebinds and frees the real surface
// behind each record, binds targets and passes with the real surfaces, and points the client's back-buffer
// records at the real device's back buffers.

#include "Runtime/GfxDevice/threaded/GfxDeviceWorker.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/threaded/GfxCommandDescription.h"

namespace
{
// 10063 and 10064: the record's descriptor goes into its real surface first; a failed creation marks both.
template <GfxCommand command>
void CreateRealSurface(ThreadedStreamBuffer& reader, GfxDevice& device,
                       bool (GfxDevice::*create)(RenderSurfaceBase*, uint32_t))
{
    // The command is a template argument because it selects the record layout to read, while
    // `create` selects the device method. Both must belong to the same kind of surface, colour or
    // depth.
    auto [format, record, common] = GfxReadRecord<command>(reader);
    if (record->real != nullptr)
    {
        CopyRecordIntoRealSurface(*record, common);
        // Success is the one early exit. A record without a real surface and a failed creation
        // both fall through to the last line, so the client's record carries the failure flag in
        // either case.
        if ((device.*create)(record->real, format))
            return;
        record->real->flags |= kSurfaceCreateFailed;
    }
    record->common.flags |= kSurfaceCreateFailed;
}

// Overwrites the records' real pointers without freeing what they held, since the device hands out
// these surfaces itself. Callers run it after the device call that precedes it, so that the
// records hold what the device reports afterwards.
void TakeBackBuffers(GfxDevice& device, GfxClientSurface* color, GfxClientSurface* depth)
{
    color->real = device.GetBackBufferColorSurface();
    depth->real = device.GetBackBufferDepthSurface();
}
} // namespace

// Runs one surface command and returns true, also when the command had nothing to act on; false
// means the id is not a surface command and nothing was read. Client records arrive as pointers,
// and their `real` member, filled in here, is what the device gets to see.
bool GfxDeviceWorker::RunSurfaceCommand(int32_t command, ThreadedStreamBuffer& reader)
{
    GfxThreadableDevice& device = *m_Device;
    switch (command)
    {
    case kGfxCmdAllocRenderSurface:
    {
        auto [record, color] = GfxReadRecord<kGfxCmdAllocRenderSurface>(reader);
        // The record already exists on the client's side; this fills in its real half. The
        // creation, rebind and free cases below test the pointer for null before using it.
        record->real = device.AllocRenderSurface(color);
        return true;
    }
    case kGfxCmdDeallocRenderSurface:
    {
        GfxClientSurface* record = std::get<0>(GfxReadRecord<kGfxCmdDeallocRenderSurface>(reader));
        // The real surface goes first because its pointer lives in the record. The record's own
        // memory is then freed here too, even when it has no real surface, so the client must not
        // use a record once this command has been queued.
        if (record->real != nullptr)
            device.DeallocRenderSurface(record->real);
        ZORVA_FREE(kMemGfxThread, record);
        return true;
    }
    case kGfxCmdCreateColorRenderSurfacePlatform:
        CreateRealSurface<kGfxCmdCreateColorRenderSurfacePlatform>(reader, device,
                                                                   &GfxDevice::CreateColorRenderSurfacePlatform);
        return true;
    case kGfxCmdCreateDepthRenderSurfacePlatform:
        CreateRealSurface<kGfxCmdCreateDepthRenderSurfacePlatform>(reader, device,
                                                                   &GfxDevice::CreateDepthRenderSurfacePlatform);
        return true;
    case kGfxCmdRebindRenderSurfaceId:
    {
        auto [record, previous, common] = GfxReadRecord<kGfxCmdRebindRenderSurfaceId>(reader);
        // The whole record has been read by now, so leaving early keeps the stream in step.
        if (record->real == nullptr)
            return true;
        CopyRecordIntoRealSurface(*record, common);
        device.RebindRenderSurfaceId(record->real, previous);
        return true;
    }
    case kGfxCmdSetRenderSurfaceName:
    {
        const auto record = std::get<0>(GfxReadRecord<kGfxCmdSetRenderSurfaceName>(reader));
        // The text follows the fixed record, and its length comes from that record.
        device.SetRenderSurfaceName(GfxRealObject(record.object), GfxReadText(reader, (uint32_t)record.length));
        return true;
    }
    case kGfxCmdSetRenderTargets:
    {
        const RenderTargetSetup setup = std::get<0>(GfxReadRecord<kGfxCmdSetRenderTargets>(reader));
        // The setup read from the stream names client surfaces. The translated targets go into a
        // separate setup, which is the one the device receives.
        RenderTargetSetup real;
        GfxRealRenderTargets(setup, device, real);
        device.SetRenderTargetsValidated(real);
        return true;
    }
    case kGfxCmdSetBackBufferColorDepthSurface:
    {
        auto [color, depth, backColor, backDepth] = GfxReadRecord<kGfxCmdSetBackBufferColorDepthSurface>(reader);
        RenderSurfaceBase* realColor = GfxRealSurfaceOrItself(color);
        RenderSurfaceBase* realDepth = GfxRealSurfaceOrItself(depth);
        device.SetBackBufferColorDepthSurface(realColor, realDepth);
        // The client's back-buffer records are always its own: each stands for its real back buffer.
        for (auto [alias, given] : {std::pair(backColor->real, realColor), std::pair(backDepth->real, realDepth)})
        {
            // Colour and depth are handled independently: with a colour surface but no depth
            // surface, the colour alias is still made and the depth pair is skipped.
            if (alias == nullptr || given == nullptr)
                continue;
            device.AliasRenderSurface(alias, given);
            alias->backBuffer = 1;
        }
        return true;
    }
    case kGfxCmdRestoreDeviceState:
    {
        auto [value, backColor, backDepth] = GfxReadRecord<kGfxCmdRestoreDeviceState>(reader);
        device.RestoreDeviceState(value);
        TakeBackBuffers(device, backColor, backDepth);
        return true;
    }
    case kGfxCmdEndDisplayFrame:
    {
        auto [value, backColor, backDepth] = GfxReadRecord<kGfxCmdEndDisplayFrame>(reader);
        device.EndDisplayFrame(value);
        TakeBackBuffers(device, backColor, backDepth);
        return true;
    }
    case kGfxCmdBeginRenderPass:
    {
        // The pass is rebuilt piece by piece, in stream order: the subpass count; for each subpass
        // an input count and its indices, a colour count and its indices, and the read-only depth
        // flag; then the attachment count, the attachments and the depth attachment index. A
        // subpass with no inputs and two colours reads as 0, 2, two indices, flag.
        RenderPassSetup setup;
        const int64_t subPasses = std::get<0>(GfxReadRecord<kGfxCmdBeginRenderPass>(reader));
        setup.subPasses.resize((size_t)subPasses);
        for (RenderPassSubPass& subPass : setup.subPasses)
        {
            // Inputs come before colours in the stream; swapping the two here would exchange the
            // lists without any error.
            for (dynamic_array<int32_t>* list : {&subPass.inputs, &subPass.colors})
            {
                const uint32_t count = (uint32_t)GfxReadItem<int64_t>(reader);
                const int32_t* indices = GfxReadArray<int32_t>(reader, count);
                // Copies the indices, so the setup does not depend on stream memory.
                list->assign(indices, indices + count);
            }
            subPass.readOnlyDepth = GfxReadItem<bool>(reader);
        }
        const uint32_t attachments = (uint32_t)GfxReadItem<int64_t>(reader);
        const RenderPassAttachment* records = GfxReadArray<RenderPassAttachment>(reader, attachments);
        setup.attachments.assign(records, records + attachments);
        setup.depthAttachment = GfxReadItem<int32_t>(reader);
        // Translates the setup in place, which is possible because it is a local copy; it has to
        // happen before the device sees the attachments.
        GfxRealRenderPass(setup);
        device.BeginRenderPassChecked(setup);
        return true;
    }
    case kGfxCmdNextSubPass:
        device.NextSubPassChecked();
        return true;
    case kGfxCmdEndRenderPass:
        device.EndRenderPassChecked();
        return true;
    default:
        return false;
    }
}
