/*
 * Checks a render pass description and translates it for devices that emulate passes by binding
 * ordinary render targets once per subpass. Validation comes first, because the two later steps
 * index attachments and fixed-size target arrays without checks of their own.
 * ComputeEmulatedPassActions then looks at all subpasses together and picks load and store actions
 * for each, since an attachment's contents must survive between the subpasses that share it.
 * BuildEmulatedSubPassTargets turns one subpass and its own action record into a target setup plus
 * the clear to perform.
 */
#include "Runtime/GfxDevice/RenderSurface.h"

#include <algorithm>

#include "Runtime/Utilities/LogAssert.h"

namespace
{
// An index of -1 fails here, so a caller for which -1 means "none" has to test for it first.
bool ValidIndex(int32_t index, size_t count)
{
    return index >= 0 && size_t(index) < count;
}

// Indices come from callers' data: one beyond the attachments, or more than eight targets or inputs,
// would read or bind outside the arrays.
bool ValidateSubPassIndices(const RenderPassSetup& setup)
{
    const size_t count = setup.attachments.size();
    if (setup.depthAttachment != -1 && !ValidIndex(setup.depthAttachment, count))
    {
        ErrorStringMsg("BeginRenderPass: Depth attachment index %d out of range", setup.depthAttachment);
        return false;
    }
    for (const RenderPassSubPass& subPass : setup.subPasses)
    {
        // RenderTargetSetup has room for exactly this many colours: eight pass, nine are refused.
        if (subPass.colors.size() > kMaxColorRenderTargets)
        {
            ErrorStringMsg("BeginRenderPass: Too many color attachments in a subpass (%d, at most %d)",
                           int(subPass.colors.size()), int(kMaxColorRenderTargets));
            return false;
        }
        if (subPass.inputs.size() > kMaxColorRenderTargets)
        {
            ErrorStringMsg("BeginRenderPass: Too many input attachments in a subpass (%d, at most %d)",
                           int(subPass.inputs.size()), int(kMaxColorRenderTargets));
            return false;
        }
        // Unlike the depth index, -1 has no special meaning in the colour and input lists, so a
        // list cannot contain an empty slot.
        for (int32_t index : subPass.colors)
            if (!ValidIndex(index, count))
            {
                ErrorStringMsg("BeginRenderPass: Color attachment index %d out of range", index);
                return false;
            }
        for (int32_t index : subPass.inputs)
            if (!ValidIndex(index, count))
            {
                ErrorStringMsg("BeginRenderPass: Input attachment index %d out of range", index);
                return false;
            }
    }
    return true;
}
} // namespace

bool RenderPassSetup::Validate() const
{
    if (attachments.empty())
    {
        ErrorString("BeginRenderPass: No attachments specified");
        return false;
    }
    if (subPasses.empty())
    {
        ErrorString("BeginRenderPass: No subpasses specified");
        return false;
    }
    int referenceWidth = 0, referenceHeight = 0, referenceSamples = 0;
    for (size_t i = 0; i < attachments.size(); ++i)
    {
        const RenderSurfaceBase* surface = attachments[i].surface;
        if (surface == nullptr)
        {
            ErrorString("BeginRenderPass: Attachment surface == NULL");
            return false;
        }
        // The reference size comes from the first surface with a non-zero width and height. With
        // sizes 0x0, 1920x1080 and 1280x720, the second replaces the empty reference and the third
        // is rejected against it.
        if (i == 0 || referenceWidth == 0 || referenceHeight == 0)
        {
            referenceWidth = surface->width;
            referenceHeight = surface->height;
            referenceSamples = surface->samples;
        }
        // A surface with a zero dimension is exempt from both the size and the sample-count
        // comparison.
        if (surface->width == 0 || surface->height == 0)
            continue;
        if (surface->width != referenceWidth || surface->height != referenceHeight)
        {
            ErrorStringMsg("BeginRenderPass: Attachment resolutions must match: (%dx%d) vs (%dx%d) in attachment %d",
                           referenceWidth, referenceHeight, int(surface->width), int(surface->height), int(i));
            return false;
        }
        if (surface->samples != referenceSamples)
        {
            ErrorString("BeginRenderPass: Attachment AA sample counts must match");
            return false;
        }
    }
    // Must precede the checks below, which use these indices directly. The loop above has already
    // ruled out null surfaces, so they can also dereference what they find.
    if (!ValidateSubPassIndices(*this))
        return false;
    if (depthAttachment != -1 && attachments[depthAttachment].surface->colorSurface)
    {
        ErrorString("BeginRenderPass: Cannot use color surface as depth attachment");
        return false;
    }
    // Only colour lists are checked for surface kind; an input may refer to a colour or a depth
    // surface.
    for (const RenderPassSubPass& subPass : subPasses)
        for (int32_t index : subPass.colors)
            if (!attachments[index].surface->colorSurface)
            {
                ErrorString("BeginRenderPass: Cannot use depth surface as color attachment");
                return false;
            }
    return true;
}

namespace
{
// The span of subpasses that bind an attachment as colour or depth, and whether any subpass reads
// it as input.
struct AttachmentUsage
{
    // Starts above any real subpass index so that the first std::min replaces it.
    int first = 134217727;
    int last = 0;
    bool readAsInput = false;
};

int32_t EmulatedLoad(int32_t load, const AttachmentUsage& usage, int subPass)
{
    // A clear or discard applies only at the first use; repeating it would lose what earlier
    // subpasses drew. An attachment cleared and drawn in subpasses 0 and 2 gets clear in 0 and
    // load in 2.
    if ((load == kLoadActionClear || load == kLoadActionDontCare) && usage.first < subPass)
        return kLoadActionLoad;
    return load;
}

// Resolves wait for the end of the pass, so every subpass stores. Contents may be dropped only after
// their last use, when no later subpass loads or reads them.
int32_t EmulatedStore(int32_t store, const AttachmentUsage& usage, int subPass)
{
    // The input flag does not record which subpass reads, so one read anywhere in the pass keeps
    // the contents stored throughout.
    if (store == kStoreActionDontCare && usage.last <= subPass && !usage.readAsInput)
        return kStoreActionDontCare;
    return kStoreActionStore;
}
} // namespace

void ComputeEmulatedPassActions(const std::vector<RenderPassSubPass>& subPasses,
                                const dynamic_array<RenderPassAttachment>& attachments, int32_t depthAttachment,
                                std::vector<RenderPassSubPassActions>& actions)
{
    std::vector<AttachmentUsage> usage(attachments.size());
    const int subPassCount = int(subPasses.size());
    if (depthAttachment != -1)
    {
        // Depth is bound in every subpass, so its span is the whole pass. Over three subpasses, a
        // clear becomes clear, load, load, and a store of "don't care" becomes store, store, don't
        // care, unless depth is also read as input.
        usage[depthAttachment].first = 0;
        usage[depthAttachment].last = subPassCount - 1;
    }
    for (int i = 0; i < subPassCount; ++i)
    {
        // Input reads set only the flag and leave the first and last use alone.
        for (int32_t index : subPasses[i].inputs)
            usage[index].readAsInput = true;
        for (int32_t index : subPasses[i].colors)
        {
            usage[index].first = std::min(usage[index].first, i);
            usage[index].last = std::max(usage[index].last, i);
        }
    }
    actions.resize(subPassCount);
    for (int i = 0; i < subPassCount; ++i)
    {
        RenderPassSubPassActions& record = actions[i];
        // resize keeps records from an earlier call, so their lists are emptied before being
        // appended to.
        record.colorLoad.clear();
        record.colorStore.clear();
        // Entry c of both lists belongs to colors[c] of the subpass; BuildEmulatedSubPassTargets
        // relies on this matching order.
        for (int32_t index : subPasses[i].colors)
        {
            record.colorLoad.push_back(EmulatedLoad(attachments[index].loadAction, usage[index], i));
            record.colorStore.push_back(EmulatedStore(attachments[index].storeAction, usage[index], i));
        }
        // Without a depth attachment these two fields are left as they were, and the target
        // builder does not read them.
        if (depthAttachment != -1)
        {
            record.depthLoad = EmulatedLoad(attachments[depthAttachment].loadAction, usage[depthAttachment], i);
            record.depthStore = EmulatedStore(attachments[depthAttachment].storeAction, usage[depthAttachment], i);
        }
    }
}

void BuildEmulatedSubPassTargets(const std::vector<RenderPassSubPass>& subPasses,
                                 const dynamic_array<RenderPassAttachment>& attachments, int32_t depthAttachment,
                                 const RenderPassSubPassActions& actions, int subPass, EmulatedSubPassTargets& targets)
{
    const RenderPassSubPass& pass = subPasses[subPass];
    // Value initialisation zeroes everything, so unused colour slots and a missing depth stay null
    // and no clear is requested by default.
    targets = EmulatedSubPassTargets();
    RenderTargetSetup& setup = targets.setup;
    setup.flags = kRenderTargetEmulatedPass;
    setup.colorCount = int32_t(pass.colors.size());
    for (size_t c = 0; c < pass.colors.size(); ++c)
    {
        const RenderPassAttachment& attachment = attachments[pass.colors[c]];
        setup.color[c] = attachment.surface;
        setup.colorLoadAction[c] = uint8_t(actions.colorLoad[c]);
        setup.colorStoreAction[c] = uint8_t(actions.colorStore[c]);
        if (actions.colorLoad[c] == kLoadActionClear)
        {
            targets.clearFlags |= kGfxClearColor;
            std::copy(attachment.clearColor, attachment.clearColor + 4, targets.clearColor);
        }
    }
    // The setup holds a single mip level, face and slice for all targets, taken from the first
    // colour, or from depth in a depth-only subpass. With neither, they stay zero.
    const RenderPassAttachment* first = !pass.colors.empty()    ? &attachments[pass.colors[0]]
                                        : depthAttachment != -1 ? &attachments[depthAttachment]
                                                                : nullptr;
    if (first != nullptr)
    {
        setup.mipLevel = first->MipLevel();
        setup.cubemapFace = first->Face();
        setup.depthSlice = first->DepthSlice();
    }
    if (depthAttachment != -1)
    {
        const RenderPassAttachment& depth = attachments[depthAttachment];
        setup.depth = depth.surface;
        setup.depthLoadAction = uint8_t(actions.depthLoad);
        setup.depthStoreAction = uint8_t(actions.depthStore);
        if (actions.depthLoad == kLoadActionClear)
        {
            // Depth and stencil are cleared together, both values coming from the attachment's
            // clearColor storage.
            targets.clearFlags |= kGfxClearDepth | kGfxClearStencil;
            targets.clearDepth = depth.ClearDepth();
            targets.clearStencil = depth.ClearStencil();
        }
        // The flag is set only when a depth surface is bound; without one, readOnlyDepth has no
        // effect.
        if (pass.readOnlyDepth)
            setup.flags |= kRenderTargetReadOnlyDepth;
    }
}
