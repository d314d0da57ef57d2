#include "Runtime/Camera/IntermediateRenderers.h"

#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/Utilities/LogAssert.h"

bool IntermediateRenderers::Add(BaseRenderer* renderer)
{
    if (IsLocked())
    {
        ErrorString("Unable to add Renderer to the Scene after Culling.\n"
                    "Possible cause: A Camera callback, such as OnPreRender, called Graphics.DrawMesh.\n"
                    "Solution: If this is the cause, move the callback to earlier in the frame, to in OnPreCull, "
                    "for example.");
        return false;
    }
    SceneNode node;
    node.renderer = renderer;
    node.layer = uint32_t(renderer->GetLayer());
    node.flags = renderer->GetShadowCastingMode() << kSceneNodeShadowCastingShift;
    m_Nodes.push_back(node);
    m_Bounds.push_back(renderer->GetTransformInfo().worldAABB);
    return true;
}

void IntermediateRenderers::ClearFrom(size_t first)
{
    if (first >= m_Nodes.size())
        return;
    for (size_t i = first; i < m_Nodes.size(); ++i)
        delete m_Nodes[i].renderer;
    m_Nodes.resize_uninitialized(first);
    m_Bounds.resize_uninitialized(first);
}
