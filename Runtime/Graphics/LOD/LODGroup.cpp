/*
 * Stores a group's levels and keeps two things in step with them: the group's record in the LOD
 * group manager, and the level masks on its renderers and their scene nodes. AwakeFromLoad and
 * SetEnabled go through ReAddWhenActive, which drops the old record and takes a new one, while
 * RefreshInManager rewrites the record in place. m_Index links to the manager, with 0 for no
 * record, and the manager can change it through SetLODGroupIndex. m_Registered holds raw pointers
 * to the tagged renderers, so a renderer has to leave through RemoveRenderer before it is
 * destroyed.
 */
#include "Runtime/Graphics/LOD/LODGroup.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Camera/SceneNode.h"
#include "Runtime/Graphics/LOD/LODGroupManager.h"
#include "Runtime/Graphics/Renderer.h"
#include "Runtime/Serialize/SerializeTransfer.h"
#include "Runtime/Serialize/TransferBuiltinTypes.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

#include <algorithm>
#include <cmath>

ZORVA_IMPLEMENT_OBJECT_WITH_CALLBACKS(LODGroup, 205, kTypeNoFlags, &LODGroup::InitializeClass, nullptr,
                                      &LODGroup::CleanupClass)

namespace
{
// A level as the first stored version kept it: with a fade mode of its own.
struct LODStruct50
{
    float screenRelativeHeight = 0.0f;
    int32_t fadeMode = 0;
    float fadeTransitionWidth = 0.0f;
    std::vector<LODRenderer> renderers;
    static const char* GetTypeString() { return "LODStruct50"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(screenRelativeHeight, "screenRelativeHeight");
        transfer.Transfer(fadeMode, "fadeMode");
        transfer.Transfer(fadeTransitionWidth, "fadeTransitionWidth");
        transfer.Transfer(renderers, "renderers");
    }
};

SceneNode* LODSceneNodeOf(Renderer& renderer)
{
    return renderer.IsInScene() ? &GetRendererScene().GetNode(renderer.GetSceneHandle()) : nullptr;
}

void SetLODSceneEntry(SceneNode& node, uint32_t groupIndex, uint8_t mask)
{
    node.lodDataIndex = 0;
    // Only the group bits of flags are replaced; the other flags sharing the word stay as they
    // were.
    node.flags = (node.flags & ~uint32_t(kSceneNodeLODGroupMask)) | (groupIndex & kSceneNodeLODGroupMask);
    node.lodMask = mask;
}
} // namespace

template <class TransferFunction> void LODGroup::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    transfer.Transfer(m_LocalReferencePoint, "m_LocalReferencePoint");
    transfer.Transfer(m_Size, "m_Size");
    transfer.Transfer(m_FadeMode, "m_FadeMode");
    transfer.Transfer(m_AnimateCrossFading, "m_AnimateCrossFading");
    transfer.Transfer(m_LastLODIsBillboard, "m_LastLODIsBillboard");
    transfer.Align();
    // A copy: a reader that finds no levels in the data leaves the present ones.
    std::vector<LOD> previous;
    if (transfer.IsReading())
        previous = m_LODs;
    // Version 1 kept a fade mode per level, and only that of the first level is taken for the
    // whole group. With 0 there, or with no levels, m_FadeMode stays as it is.
    if (transfer.IsReading() && transfer.IsVersionAtMost(1))
    {
        std::vector<LODStruct50> old;
        transfer.Transfer(old, "m_LODs");
        m_LODs.clear();
        for (LODStruct50& level : old)
        {
            LOD lod;
            lod.screenRelativeHeight = level.screenRelativeHeight;
            lod.fadeTransitionWidth = level.fadeTransitionWidth;
            lod.renderers = std::move(level.renderers);
            m_LODs.push_back(std::move(lod));
        }
        // The two old fade modes were numbered the other way round.
        if (!old.empty() && old[0].fadeMode == 1)
            m_FadeMode = kLODFadeSpeedTree;
        else if (!old.empty() && old[0].fadeMode == 2)
            m_FadeMode = kLODFadeCrossFade;
    }
    else
        transfer.Transfer(m_LODs, "m_LODs");
    if (transfer.IsReading())
        RefreshRendererMasks(previous);
    transfer.Transfer(m_Enabled, "m_Enabled");
    transfer.Align();
}
ZORVA_IMPLEMENT_TRANSFER_ENTRIES(LODGroup)

LODGroup::LODGroup(MemLabelId label, ObjectCreationMode mode) : Component(label, mode), m_Registered(label) {}

LODGroup::~LODGroup()
{
    // A record left behind would point at a freed group, and so would a renderer given the group by hand while it
    // was not registered.
    RemoveFromManager();
    ClearRenderers();
    m_LODs.clear();
}

void LODGroup::InitializeClass()
{
    CreateLODGroupManager();
}

void LODGroup::CleanupClass()
{
    DestroyLODGroupManager();
}

// Removing first makes AddToManager start from index 0, as it does nothing for a group that
// already has one. A disabled group ends up removed, because AddToManager tests m_Enabled itself.
void LODGroup::ReAddWhenActive()
{
    const bool active = m_GameObject != nullptr && m_GameObject->IsActive();
    RemoveFromManager();
    if (active)
        AddToManager();
}

void LODGroup::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    ReAddWhenActive();
    RefreshInManager();
}

void LODGroup::CheckConsistency()
{
    Super::CheckConsistency();
    // Masks are eight bits wide with one bit per level, so a ninth level could not be represented.
    if (m_LODs.size() > size_t(kMaxLevels))
        m_LODs.resize(size_t(kMaxLevels));
}

void LODGroup::Reset()
{
    Super::Reset();
    m_LocalReferencePoint = Vector3f(0.0f, 0.0f, 0.0f);
    m_Size = 1.0f;
    const std::vector<LOD> previous = std::move(m_LODs);
    m_LODs.clear();
    RefreshRendererMasks(previous);
}

void LODGroup::ResetToDefaultLODs()
{
    // The levels are appended, so the list is expected to be empty, as Reset leaves it. With a
    // world size of 1 the manager turns these heights into thresholds of about 1.67, 3.33 and 10,
    // which rise from level to level as its search for the first one beyond the camera expects.
    for (float height : {0.6f, 0.3f, 0.1f})
    {
        LOD lod;
        lod.screenRelativeHeight = height;
        m_LODs.push_back(lod);
    }
}

void LODGroup::Deactivate(int operation)
{
    Super::Deactivate(operation);
    RemoveFromManager();
}

void LODGroup::SetEnabled(bool enabled)
{
    if (enabled == m_Enabled)
        return;
    // Has to change before the call below, which reads it through AddToManager.
    m_Enabled = enabled;
    ReAddWhenActive();
}

void LODGroup::SetLODs(const std::vector<LOD>& lods)
{
    // The old levels are kept until the masks are refreshed, since a renderer that is in none of
    // the new levels can be found only through them.
    const std::vector<LOD> previous = std::move(m_LODs);
    m_LODs = lods;
    RefreshRendererMasks(previous);
    RefreshInManager();
}

void LODGroup::RefreshRendererMasks(const std::vector<LOD>& previous)
{
    // A renderer that names this group keeps the mask of the levels that list it now: those of the old
    // levels may have left them, those of the new ones may have joined.
    const std::vector<LOD>* const lists[] = {&previous, &m_LODs};
    for (const std::vector<LOD>* lods : lists)
        for (size_t i = 0; i < lods->size() && i < size_t(kMaxLevels); ++i)
            for (const LODRenderer& entry : (*lods)[i].renderers)
            {
                Renderer* renderer = entry.renderer.Dereference();
                if (renderer != nullptr && renderer->GetLODGroup() == this)
                    renderer->SetLODGroup(this);
            }
}

Vector3f LODGroup::GetWorldReferencePoint()
{
    Transform* transform = m_GameObject != nullptr ? m_GameObject->GetTransformPtr() : nullptr;
    return transform != nullptr ? transform->TransformPoint(m_LocalReferencePoint) : m_LocalReferencePoint;
}

float LODGroup::GetWorldScaleFactor()
{
    Transform* transform = m_GameObject != nullptr ? m_GameObject->GetTransformPtr() : nullptr;
    if (transform == nullptr)
        return 1.0f;
    const Vector3f scale = transform->GetLossyScale();
    // A scale of (-3, 2, 1) gives 3: the sign of a mirrored axis is ignored and the largest axis
    // decides.
    return std::max(std::fabs(scale.x), std::max(std::fabs(scale.y), std::fabs(scale.z)));
}

void LODGroup::AddToManager()
{
    LODGroupManager* manager = GetLODGroupManagerPtr();
    if (!m_Enabled || manager == nullptr || m_Index != 0)
        return;
    // AddLODGroup returns 0 when the manager is full; the group then stays unregistered and no
    // renderer is tagged.
    m_Index = manager->AddLODGroup(*this, GetWorldReferencePoint(), true, GetWorldScaleFactor() * m_Size);
    // A renderer given the group by hand before is tagged as the levels list it, with the group's index.
    if (m_Index != 0)
    {
        // Without the clearing, RegisterRenderers would find this group as the owner already and
        // only add mask bits, leaving the scene node without the index. A renderer that no level
        // lists loses the group here.
        ClearRenderers();
        RegisterRenderers();
    }
}

void LODGroup::RemoveFromManager()
{
    if (m_Index == 0)
        return;
    // Renderers are untagged while the index still belongs to this group; RemoveLODGroup may hand
    // it to the group of the last record.
    ClearRenderers();
    if (LODGroupManager* manager = GetLODGroupManagerPtr())
        manager->RemoveLODGroup(m_Index);
    m_Index = 0;
}

void LODGroup::RefreshInManager()
{
    LODGroupManager* manager = GetLODGroupManagerPtr();
    if (m_Index == 0 || manager == nullptr)
        return;
    manager->UpdateLODGroup(m_Index, *this, GetWorldReferencePoint(), GetWorldScaleFactor() * m_Size);
    // RegisterRenderers only adds bits to a renderer it already owns, so the bits of levels that
    // no longer list it have to be cleared first.
    ClearRenderers();
    RegisterRenderers();
}

// The first listing of a renderer takes ownership and writes its mask, and later listings add
// their bits: in levels 0 and 1 it gets 1 and then 3. A renderer owned by another group stays with
// that group and a warning is logged.
void LODGroup::RegisterRenderers()
{
    for (size_t i = 0; i < m_LODs.size() && i < size_t(kMaxLevels); ++i)
        for (const LODRenderer& entry : m_LODs[i].renderers)
        {
            Renderer* renderer = entry.renderer.Dereference();
            if (renderer == nullptr)
                continue;
            LODGroup* owner = renderer->GetLODGroup();
            if (owner == nullptr)
            {
                renderer->SetLODGroup(this, uint8_t(1u << i));
                if (SceneNode* node = LODSceneNodeOf(*renderer))
                    SetLODSceneEntry(*node, m_Index, uint8_t(1u << i));
                m_Registered.push_back(renderer);
            }
            else if (owner != this)
                WarningStringObject(Format("Renderer '%s' is registered with more than one LODGroup ('%s' and '%s').",
                                           renderer->GetName(), GetName(), owner->GetName())
                                        .c_str(),
                                    renderer->GetInstanceID());
            else
            {
                renderer->SetLODGroup(this, uint8_t(renderer->GetLODMask() | (1u << i)));
                if (SceneNode* node = LODSceneNodeOf(*renderer))
                    node->lodMask = uint8_t(node->lodMask | (1u << i));
            }
        }
}

void LODGroup::ClearRenderers()
{
    for (Renderer* renderer : m_Registered)
    {
        renderer->SetLODGroup(nullptr, 0);
        if (SceneNode* node = LODSceneNodeOf(*renderer))
            SetLODSceneEntry(*node, 0, 0);
    }
    m_Registered.clear();
}

// RemoveLODGroup calls this when the group's record fills a gap: moving from 5 to 2 rewrites the
// nodes that carry 5 and keeps their masks.
void LODGroup::SetLODGroupIndex(uint32_t index)
{
    // Only the entries the levels tagged carry the old index: a renderer given the group by hand and listed by no
    // level is untagged, and tagging it now with its empty mask would cull it.
    const uint32_t previous = m_Index & kSceneNodeLODGroupMask;
    m_Index = index;
    for (Renderer* renderer : m_Registered)
        if (SceneNode* node = LODSceneNodeOf(*renderer))
            if (previous != 0 && node->GetLODGroupIndex() == previous)
                SetLODSceneEntry(*node, index, node->lodMask);
}

// Compares instance IDs without dereferencing the renderers; one listed in levels 0 and 2 gives 5.
uint8_t LODGroup::GetRendererLODMask(InstanceID renderer) const
{
    uint8_t mask = 0;
    for (size_t level = 0; level < m_LODs.size() && level < size_t(kMaxLevels); ++level)
        for (const LODRenderer& entry : m_LODs[level].renderers)
            if (entry.renderer.GetInstanceID() == renderer)
                mask |= uint8_t(1u << level);
    return mask;
}

void LODGroup::AddRenderer(Renderer* renderer)
{
    // One entry per renderer is kept, because RemoveRenderer drops a single match and a second
    // entry would outlive the renderer.
    if (std::find(m_Registered.begin(), m_Registered.end(), renderer) == m_Registered.end())
        m_Registered.push_back(renderer);
}

void LODGroup::RemoveRenderer(Renderer* renderer)
{
    for (size_t i = 0; i < m_Registered.size(); ++i)
        if (m_Registered[i] == renderer)
        {
            m_Registered[i] = m_Registered.back();
            m_Registered.pop_back();
            return;
        }
}
