/*
 * Keeps an intrusive list of the trees that are on screen and pushes wind shader values to their
 * renderers. Visibility messages link and unlink a tree, and the culling callback then walks the
 * list, updating each tree at most once per frame. Trees of one LOD group that use the same wind
 * asset share one owner: its state, wind entry and property sheet are filled once per time value,
 * and the other levels take their values from it. Without a wind asset, a tree gets a single force
 * vector instead.
 */
#include "Modules/Terrain/Public/Tree.h"

#include "Modules/Terrain/Public/SpeedTreeWindAsset.h"
#include "Modules/Terrain/Public/SpeedTreeWindManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Graphics/LOD/LODGroup.h"
#include "Runtime/Graphics/Mesh/MeshRenderer.h"
#include "Runtime/Graphics/Renderer.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Interfaces/IWind.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Serialize/SerializeTransfer.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Transform/Transform.h"

#include <algorithm>

ZORVA_IMPLEMENT_OBJECT_WITH_CALLBACKS(Tree, 193, kTypeNoFlags, &Tree::InitializeClass, nullptr, &Tree::CleanupClass)

template <class TransferFunction> void Tree::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_SpeedTreeWindAsset, "m_SpeedTreeWindAsset");
}
ZORVA_IMPLEMENT_TRANSFER_ENTRIES(Tree)

namespace
{
// The visible trees, the latest first.
Tree* s_FirstVisible = nullptr;

void OnCameraCulled(const CullingOutput&, const SceneRange*)
{
    Tree::UpdateVisibleTrees();
}

// The last level of a group that draws a billboard there.
bool IsBillboardLevel(const LODGroup* group, const Renderer& renderer)
{
    // The zero count has to be ruled out here, since the last level is read at count - 1: with 4
    // levels that is index 3.
    if (group == nullptr || !group->GetLastLODIsBillboard() || group->GetLODCount() == 0)
        return false;
    for (const LODRenderer& entry : group->GetLOD(group->GetLODCount() - 1).renderers)
        if (entry.renderer.GetInstanceID() == renderer.GetInstanceID())
            return true;
    return false;
}

Tree* TreeOf(Renderer* renderer)
{
    return renderer != nullptr ? renderer->GetGameObject().QueryComponent<Tree>() : nullptr;
}

// Outside play mode the time stays at 0.0, so the time check in UpdateWind lets the shared wind be
// computed once and then reused.
double CurrentTime()
{
    TimeManager* time = GetTimeManagerPtr();
    return IsWorldPlaying() && time != nullptr ? time->GetCurTime() : 0.0;
}

int CurrentFrame()
{
    TimeManager* time = GetTimeManagerPtr();
    return time != nullptr ? time->GetFrameCount() : 0;
}
} // namespace

// Only the material in slot 0 decides; further materials are not looked at.
bool Tree::WantsWind(const Renderer& renderer)
{
    if (renderer.GetMaterialCount() == 0)
        return false;
    return WantsWind(PPtr<Material>::FromInstanceID(renderer.GetMaterial(0)));
}

bool Tree::WantsWind(Material* material)
{
    static const int32_t quality = GetPropertyID("_WindQuality");
    return material != nullptr && material->HasProperty(quality) && material->GetFloat(quality) != 0.0f;
}

Tree::Tree(MemLabelId label, ObjectCreationMode mode) : Component(label, mode) {}

void Tree::SetWindAsset(SpeedTreeWindAsset* asset)
{
    m_SpeedTreeWindAsset = asset;
}

Tree::~Tree()
{
    // The game object may be gone by now: only the tree's own records.
    Unlink();
    // ReleaseWind sets m_WindEntry to null, so a tree that was deactivated first does not hand the
    // same entry back twice.
    if (SpeedTreeWindManager* manager = GetSpeedTreeWindManager())
        manager->ReleaseLocalWind(m_WindEntry);
}

void Tree::InitializeClass()
{
    GetModuleCallbackRecord().afterCulling.Register(&OnCameraCulled);
    RegisterMessageCallback<&Tree::OnBecameVisible>(kBecameVisible);
    RegisterMessageCallback<&Tree::OnBecameInvisible>(kBecameInvisible);
}

void Tree::CleanupClass()
{
    GetModuleCallbackRecord().afterCulling.Unregister(&OnCameraCulled);
}

SpeedTreeWindAsset* Tree::GetWindAsset() const
{
    return m_SpeedTreeWindAsset;
}

// Puts the tree at the head of the list. Unlinking first keeps a repeated visible message from
// making the tree its own neighbour. With A listed, linking B gives B -> A, and A's m_Prev points
// to B.
void Tree::Link()
{
    Unlink();
    m_Next = s_FirstVisible;
    if (s_FirstVisible != nullptr)
        s_FirstVisible->m_Prev = this;
    s_FirstVisible = this;
    m_Visible = true;
}

void Tree::Unlink()
{
    // The flag is what tells list membership: a lone tree has null neighbours on both sides, just
    // like an unlinked one.
    if (!m_Visible)
        return;
    if (m_Prev != nullptr)
        m_Prev->m_Next = m_Next;
    else
        s_FirstVisible = m_Next;
    if (m_Next != nullptr)
        m_Next->m_Prev = m_Prev;
    m_Prev = m_Next = nullptr;
    m_Visible = false;
}

void Tree::OnBecameVisible()
{
    Link();
    // Must be set before UpdateWind, which passes the flag on to the wind owner and then clears
    // it.
    m_LocalWindState.restart = true;
    UpdateWind();
    // Marks this frame as done, so a culling callback later in the same frame skips the tree; the
    // next frame updates it again.
    m_LastUpdateFrame = CurrentFrame();
}

void Tree::OnBecameInvisible()
{
    Unlink();
}

void Tree::UpdateVisibleTrees()
{
    const int frame = CurrentFrame();
    // m_Next is read after UpdateWind, so an update must not unlink its tree: the cleared pointer
    // would end the walk early.
    for (Tree* tree = s_FirstVisible; tree != nullptr; tree = tree->m_Next)
        if (tree->m_LastUpdateFrame != frame)
        {
            tree->UpdateWind();
            tree->m_LastUpdateFrame = frame;
        }
}

void Tree::ReleaseWind()
{
    Unlink();
    if (GameObject* go = GetGameObjectPtr())
        if (MeshRenderer* renderer = go->QueryComponent<MeshRenderer>())
            renderer->ClearCustomProperties();
    if (SpeedTreeWindManager* manager = GetSpeedTreeWindManager())
        manager->ReleaseLocalWind(m_WindEntry);
    m_WindEntry = nullptr;
}

void Tree::Deactivate(int operation)
{
    ReleaseWind();
    Super::Deactivate(operation);
}

// Picks the first tree in level order with the same wind asset, so the members of a group agree on
// one owner: if levels 0, 1 and 2 share an asset, the tree of level 0 owns the wind for them.
// Without a group or a match, the tree owns its own wind.
Tree* Tree::FindWindOwner(Renderer& renderer) const
{
    const LODGroup* group = renderer.GetLODGroup();
    if (group == nullptr)
        return const_cast<Tree*>(this);
    for (int level = 0; level < group->GetLODCount(); ++level)
        for (const LODRenderer& entry : group->GetLOD(level).renderers)
        {
            Tree* tree = TreeOf(entry.renderer);
            if (tree != nullptr && tree->m_SpeedTreeWindAsset == m_SpeedTreeWindAsset)
                return tree;
        }
    return const_cast<Tree*>(this);
}

void Tree::UpdateWind()
{
    GameObject* go = GetGameObjectPtr();
    Renderer* renderer = go ? go->QueryComponent<Renderer>() : nullptr;
    if (renderer == nullptr)
        return;
    static const int32_t windName = GetPropertyID("_Wind");
    SpeedTreeWindAsset* asset = GetWindAsset();
    if (asset == nullptr)
    {
        // Legacy wind: the zones' force at the renderer's box, turned into the tree's space.
        AABB box;
        renderer->GetWorldAABB(box);
        IWind* wind = GetIWind();
        Vector4f force = wind != nullptr ? wind->ComputeWindForce(box) : Vector4f(0.0f, 0.0f, 0.0f, 0.0f);
        ShaderPropertySheet& sheet = *renderer->GetWritableCustomProperties();
        sheet.Clear(true);
        if (force.x != 0.0f || force.y != 0.0f || force.z != 0.0f || force.w != 0.0f)
        {
            const Quaternionf rotation = go->QueryComponent<Transform>()->GetRotation();
            // The conjugate undoes a unit rotation. For a tree turned 90 degrees about Y, a world
            // force of (1, 0, 0) becomes (0, 0, 1) locally. The w component is not a direction and
            // passes through unrotated.
            const Vector3f local = RotateVectorByQuat(Conjugate(rotation), Vector3f(force.x, force.y, force.z));
            force = Vector4f(local.x, local.y, local.z, force.w);
        }
        sheet.SetVector(windName, force.GetPtr());
        sheet.ComputeHash();
        return;
    }

    const bool billboard = IsBillboardLevel(renderer->GetLODGroup(), *renderer);
    if (!WantsWind(*renderer))
    {
        // No time from CurrentTime outside play (0.0) equals -1, so the values are computed afresh
        // once the material wants wind again.
        m_LastWindUpdateTime = -1.0f;
        renderer->ClearCustomProperties();
        return;
    }
    SpeedTreeWindManager* manager = GetSpeedTreeWindManager();
    if (manager == nullptr)
        return;

    Tree* owner = FindWindOwner(*renderer);
    Renderer* ownerRenderer = owner->GetGameObject().QueryComponent<Renderer>();
    if (ownerRenderer == nullptr)
        return;
    const float t = float(CurrentTime());
    const bool ownerBillboard = owner == this && billboard;
    // When two levels are visible at t = 2.5, the first to update fills the owner's sheet; the
    // second finds the time already stored and goes straight to taking the values over.
    if (t != owner->m_LastWindUpdateTime)
    {
        // The box of every renderer of the group that shares this wind asset.
        AABB box;
        renderer->GetWorldAABB(box);
        if (const LODGroup* group = renderer->GetLODGroup())
        {
            bool any = false;
            MinMaxAABB bounds;
            for (int level = 0; level < group->GetLODCount(); ++level)
                for (const LODRenderer& entry : group->GetLOD(level).renderers)
                {
                    Renderer* member = entry.renderer;
                    Tree* tree = TreeOf(member);
                    if (tree == nullptr || tree->m_SpeedTreeWindAsset != m_SpeedTreeWindAsset)
                        continue;
                    AABB memberBox;
                    member->GetWorldAABB(memberBox);
                    // The first box seeds the bounds, so their initial value never counts. On one
                    // axis, boxes 0..10 and -1..9 give -1..10: centre 4.5, extent 5.5.
                    if (!any)
                        bounds = MinMaxAABB(memberBox);
                    bounds.Encapsulate(memberBox.GetMin());
                    bounds.Encapsulate(memberBox.GetMax());
                    any = true;
                }
            if (any)
                box = AABB(bounds.GetCenter(), bounds.GetExtent());
        }
        // The visible level may not be the owner, so its restart request is moved into the owner's
        // state before that state goes to the manager.
        owner->m_LocalWindState.restart = m_LocalWindState.restart;
        SpeedTreeWind* values = manager->GetWindValues(owner->m_LocalWindState, &owner->m_WindEntry, box, asset);
        ShaderPropertySheet& sheet = *ownerRenderer->GetWritableCustomProperties();
        SpeedTreeWindManager::PrepareWindSheet(sheet, ownerBillboard);
        manager->FillWindSheet(sheet, ownerBillboard, values, owner->m_LocalWindState);
        owner->m_LastWindUpdateTime = t;
    }
    m_LocalWindState.restart = false;
    if (owner != this)
    {
        ShaderPropertySheet* ownerSheet = ownerRenderer->GetCustomProperties();
        if (ownerSheet == nullptr)
            return;
        // A billboard level needs a sheet of its own, as it takes only the billboard values and
        // time from the owner; the hash comes after both writes so that it covers them. Other
        // levels use the owner's sheet as it is.
        if (billboard)
        {
            ShaderPropertySheet& mine = *renderer->GetWritableCustomProperties();
            SpeedTreeWindManager::CopyBillboardWindValues(mine, *ownerSheet);
            SpeedTreeWindManager::SetBillboardWindTime(mine, owner->m_LocalWindState);
            mine.ComputeHash();
        }
        else
            renderer->SetCustomProperties(ownerSheet);
    }
}
