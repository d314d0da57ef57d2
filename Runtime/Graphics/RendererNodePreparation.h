#pragma once
// The node-preparation fill of renderer types whose nodes carry a copy of this frame's geometry record (lines,
// trails, particles): for each visible renderer of the run with geometry this frame, the common node data and
// then the type's own. A job defers renderers whose materials are not ready to the main thread.

#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Graphics/Renderer.h"

#include <cstdint>

// hasGeometry(const Renderer&) -> bool; attach(Renderer&, RenderNode&, PageAllocatorBlock&) -> bool.
template <class HasGeometry, class Attach>
void PrepareRecordNodes(RenderNodeQueuePrepareContext& context, uint32_t type, bool inJob, HasGeometry&& hasGeometry,
                        Attach&& attach)
{
    for (; context.position < context.end && context.GetRendererType(context.position) == type; ++context.position)
    {
        const SceneNode& sceneNode = context.GetSceneNode(context.position);
        if (sceneNode.renderer == nullptr || sceneNode.IsPendingRemoval())
            continue;
        Renderer& renderer = *static_cast<Renderer*>(sceneNode.renderer);
        if (!hasGeometry(static_cast<const Renderer&>(renderer)))
            continue;
        if (inJob && !BaseRenderer::AreMaterialsReady(renderer))
        {
            context.AppendPendingRenderer();
            continue;
        }
        RenderNode& node = context.nodes[context.nodeIndex];
        if (!renderer.FlattenCommonNodeData(node, context.allocator, context.GetLODFade(sceneNode), inJob))
            continue;
        if (!attach(renderer, node, context.allocator))
        {
            ReleaseRenderNodeReferences(node);
            continue;
        }
        ++context.nodeIndex;
    }
}
