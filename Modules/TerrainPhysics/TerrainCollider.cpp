/*
 * Builds the PhysX shape of a terrain from its heightmap and, while the world is playing, static
 * shapes for its trees. Create is the one path that makes shapes: it drops the old ones first,
 * then makes the height field, links this collider into the heightmap's list and lastly adds the
 * trees, which copy their settings from the height field shape. The setters and the heightmap's
 * callback run Create again instead of patching shapes, while a moved terrain only gets new actor
 * poses. DestroyShape undoes all three steps, so a collider without a shape has no tree actors and
 * is in no heightmap's list.
 */
#include "Modules/TerrainPhysics/TerrainCollider.h"

#include "Modules/Physics/BoxCollider.h"
#include "Modules/Physics/CapsuleCollider.h"
#include "Modules/Physics/PhysicsConversions.h"
#include "Modules/Physics/PhysicsManager.h"
#include "Modules/Physics/PhysicsStatics.h"
#include "Modules/Physics/SphereCollider.h"
#include "Modules/Terrain/Public/TerrainData.h"
#include "Modules/Terrain/Public/TreeDatabase.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/Interfaces/ITerrainManager.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Serialize/SerializeTransfer.h"
#include "Runtime/Serialize/TransferBuiltinTypes.h"
#include "Runtime/Serialize/TransferFunctions/TransferNameConversions.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

#include <algorithm>
#include <cmath>

using namespace physx;

ZORVA_IMPLEMENT_OBJECT_WITH_CALLBACKS(TerrainCollider, 154, kTypeNoFlags, &TerrainCollider::InitializeClass, nullptr,
                                      nullptr)

namespace
{
// A stored height of 32766 is the full height of the terrain.
constexpr float kStoredHeightRange = 32766.0f;

// A PxTransform holds only a rotation and a position, so a tree's scale has to be applied to the
// geometry and the offset separately.
PxTransform ToKit(const Matrix4x4f& matrix)
{
    Matrix3x3f rotation;
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
            rotation.Get(row, column) = matrix.Get(row, column);
    Quaternionf q;
    MatrixToQuaternion(rotation, q);
    return PxTransform(ToPx(matrix.GetPosition()), ToPx(q));
}

// Whether the game object and every object above it within its prefab is switched on.
bool ActiveWithinPrefab(GameObject& gameObject)
{
    // Reads each object's own switch on the way up to the root; a transform without a game object
    // counts as switched off.
    for (Transform* t = gameObject.QueryComponent<Transform>(); t != nullptr; t = t->GetParent())
        if (t->GetGameObjectPtr() == nullptr || !t->GetGameObjectPtr()->IsSelfActive())
            return false;
    return true;
}

// One usable collider of a prototype's prefab, gathered once and then stamped out for each tree of
// that prototype. The collider is borrowed from the prefab and the template lives only as long as
// CreateTreeColliders runs.
struct TreeColliderTemplate
{
    Collider* collider;
    PxTransform pose;
    uint32_t layer;
};
} // namespace

TerrainCollider::TerrainCollider(MemLabelId label, ObjectCreationMode mode)
    : Collider(label, mode), m_TreeActors(kMemPhysics)
{
}

void TerrainCollider::InitializeClass()
{
    // Data stored under the name m_CreateTreeColliders is still read into m_EnableTreeColliders;
    // without this it would load with the default.
    RegisterAllowNameConversion("TerrainCollider", "m_CreateTreeColliders", "m_EnableTreeColliders");
    RegisterMessageCallback<&TerrainCollider::OnTerrainChanged>(kTerrainChanged);
}

template <class TransferFunction> void TerrainCollider::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // The base's data can end off an aligned offset. The padding and the order of the fields below
    // are part of the stored layout.
    transfer.Align();
    transfer.Transfer(m_TerrainData, "m_TerrainData");
    transfer.Transfer(m_EnableTreeColliders, "m_EnableTreeColliders");
}
ZORVA_IMPLEMENT_TRANSFER_ENTRIES(TerrainCollider)

void TerrainCollider::PrepareDestroy()
{
    Unlink();
    Super::PrepareDestroy();
}

void TerrainCollider::SetIsTrigger(bool trigger)
{
    if (trigger)
        WarningStringObject("TerrainColliders can no longer act as triggers since Zorva 5.0", GetInstanceID());
}

void TerrainCollider::SetTerrainData(PPtr<TerrainData> data)
{
    m_TerrainData = data;
    // Create also handles a null reference: it destroys the old shape and stops there. Without a
    // game object the reference is just kept for a later Create.
    if (GetGameObjectPtr() != nullptr)
        Create(nullptr);
}

void TerrainCollider::SetEnableTreeColliders(bool enable)
{
    if (enable == m_EnableTreeColliders)
        return;
    m_EnableTreeColliders = enable;
    // Without a shape there is nothing to rebuild; the next Create reads the flag.
    if (GetShape() != nullptr)
        Create(nullptr);
}

Vector3f TerrainCollider::GetTerrainPosition() const
{
    Transform* transform = GetTransformPtr();
    return transform != nullptr ? transform->GetPosition() : Vector3f(0.0f, 0.0f, 0.0f);
}

void TerrainCollider::Unlink()
{
    GetHeightmapNode().RemoveFromList();
}

void TerrainCollider::Create(PhysicsBody* ignoredBody)
{
    CompletePendingJobs();
    // Comes before the checks below, so a collider that is disabled, inactive or without data ends
    // up with no shape rather than a stale one.
    DestroyShape();
    TerrainData* data = m_TerrainData;
    GameObject* gameObject = GetGameObjectPtr();
    ITerrainManager* terrains = GetITerrainManager();
    if (data == nullptr || gameObject == nullptr || !gameObject->IsActive() || !GetEnabled() || terrains == nullptr)
        return;
    Heightmap& heightmap = data->GetHeightmap();
    PxHeightField* field = terrains->GetHeightmapPhysicsShape(&heightmap);
    if (field == nullptr)
        return;
    const Vector3f size = terrains->GetHeightmapSize(&heightmap);
    // A size of zero gives the factor 1 instead of a division by zero. A size of (1000, 600, 500)
    // gives about (0.001, 0.00167, 0.002).
    m_ReciprocalSize = Vector3f(size.x != 0.0f ? 1.0f / size.x : 1.0f, size.y != 0.0f ? 1.0f / size.y : 1.0f,
                                size.z != 0.0f ? 1.0f / size.z : 1.0f);
    const Vector3f scale = heightmap.GetScale();
    // PhysX multiplies each stored sample by the height scale: with scale.y = 600 one step is 600
    // / 32766, about 0.0183 units. Rows run along x and columns along z. The lower bounds keep a
    // flat or zero-sized terrain's scales above zero, as PhysX requires.
    const PxHeightFieldGeometry geometry(field, 0, std::max(scale.y / kStoredHeightRange, 1.5259022e-09f),
                                         std::max(scale.x, 1e-8f), std::max(scale.z, 1e-8f));
    CreateShapeAndAttach(geometry, ignoredBody);
    if (GetShape() == nullptr)
        return;
    // Linked only once the shape exists; DestroyShape unlinks it again.
    heightmap.AddCollider(*this);
    if (m_EnableTreeColliders && IsWorldPlaying())
        CreateTreeColliders();
}

void TerrainCollider::DestroyShape()
{
    Super::DestroyShape();
    ReleaseTreeActors();
    Unlink();
}

void TerrainCollider::ReleaseTreeActors()
{
    // Cells without an actor hold null. Releasing an actor also takes it out of its scene and
    // frees the shapes created on it.
    for (PxRigidStatic* actor : m_TreeActors)
        if (actor != nullptr)
            actor->release();
    m_TreeActors.clear_dealloc();
}

void TerrainCollider::ApplyPose(bool)
{
    if (GetShape() != nullptr)
        UpdateStaticActorPose();
}

void TerrainCollider::UpdateStaticActorPose()
{
    const Vector3f position = GetTerrainPosition();
    SetStaticPose(position, Quaternionf::identity());
    // Tree shapes are posed relative to the terrain's position, so moving the actors moves every
    // tree without touching a shape.
    const PxTransform pose(PxVec3(position.x, position.y, position.z));
    for (PxRigidStatic* actor : m_TreeActors)
        if (actor != nullptr)
            actor->setGlobalPose(pose, true);
}

Matrix4x4f TerrainCollider::GetShapeWorldMatrix(Transform&) const
{
    Matrix4x4f matrix;
    matrix.SetTranslate(GetTerrainPosition());
    return matrix;
}

void TerrainCollider::RefreshHeightFieldGeometry()
{
    PxShape* shape = GetShape();
    // Setting the unchanged geometry again is what makes PhysX update what it derived from the old
    // samples, such as the bounds. A shape that is not a height field is left alone.
    PxHeightFieldGeometry geometry;
    if (shape == nullptr || !shape->getHeightFieldGeometry(geometry))
        return;
    CompletePendingJobs();
    shape->setGeometry(geometry);
}

void TerrainCollider::OnTerrainChanged(int flags)
{
    if (flags == kTerrainChangedWillBeDestroyed)
        DestroyShape();
}

// With the terrain at x = 100 and a size of 1000, a hit at x = 350 gives 0.25. The result is not
// clamped, and the size is that of the last Create.
Vector2f TerrainCollider::HitTextureCoordinate(const Vector3f& point) const
{
    const Vector3f position = GetTerrainPosition();
    return Vector2f((point.x - position.x) * m_ReciprocalSize.x, (point.z - position.z) * m_ReciprocalSize.z);
}

int TerrainCollider::TreeGridSize(size_t treeCount)
{
    // For 1000 trees: 1000 / 64 = 15.6, whose root 3.95 rounds up to 4, so 16 cells of about 62
    // trees. No trees still give a grid of 1.
    return std::max(1, int(std::ceil(std::sqrt(double(treeCount) / 64.0))));
}

int TerrainCollider::TreeCell(const Vector3f& position, int n)
{
    // With n = 4, the position x = 0.5, z = 0.25 gives 2 + 4 * 1 = 6. At x = z = 1 the sum is 20
    // and is clamped to 15, the last cell. The cell only decides which actor a tree shares, not
    // where its shapes stand.
    const int cell = int(position.x * n) + n * int(position.z * n);
    return std::min(std::max(cell, 0), n * n - 1);
}

// Works in two passes: first the usable colliders of each prototype become templates, then each
// tree instance gets one shape per template. Needs the terrain's shape to exist, since its filter
// data, flags and offsets are copied.
void TerrainCollider::CreateTreeColliders()
{
    TerrainData* data = m_TerrainData;
    GameObject* gameObject = GetGameObjectPtr();
    ITerrainManager* terrains = GetITerrainManager();
    PxShape* terrainShape = GetShape();
    PhysicsScene* scene = GetPhysicsScene();
    PxPhysics* kit = GetPhysicsKit();
    if (data == nullptr || gameObject == nullptr || terrains == nullptr || terrainShape == nullptr ||
        scene == nullptr || scene->GetKitScene() == nullptr || kit == nullptr)
        return;
    const Vector3f size = terrains->GetHeightmapSize(&data->GetHeightmap());
    // -1 lets each prefab keep its own layer; otherwise all trees take the terrain's layer.
    const int64_t layerOverride =
        terrains->GetPreserveTreePrototypeLayers(gameObject) ? -1 : int64_t(gameObject->GetLayer());

    TreeDatabase& trees = data->GetTreeDatabase();
    const dynamic_array<TreePrototype>& prototypes = trees.GetTreePrototypes();
    // Indexed like the prototypes: one without a prefab keeps an empty list, so a tree's index can
    // be used directly.
    std::vector<std::vector<TreeColliderTemplate>> templates(prototypes.size());
    bool any = false;
    for (size_t p = 0; p < prototypes.size(); ++p)
    {
        GameObject* prefab = prototypes[p].prefab;
        if (prefab == nullptr)
            continue;
        Transform* root = prefab->QueryComponent<Transform>();
        if (root == nullptr)
            continue;
        const uint32_t layer = layerOverride >= 0 ? uint32_t(layerOverride) : prefab->GetLayer();
        dynamic_array<Component*> colliders(kMemTempAlloc);
        GetComponentsInChildren(*prefab, true, TypeOf<Collider>(), colliders);
        for (Component* component : colliders)
        {
            Collider* collider = static_cast<Collider*>(component);
            if (!collider->GetEnabled() || collider->GetGameObjectPtr() == nullptr ||
                !ActiveWithinPrefab(*collider->GetGameObjectPtr()))
                continue;
            // Other collider types are skipped with a warning, while the prefab's supported ones
            // are still used.
            if (collider->Is<BoxCollider>() || collider->Is<CapsuleCollider>() || collider->Is<SphereCollider>())
            {
                Matrix4x4f pose;
                if (collider->ComputeLocalPoseToBody(*root, pose))
                    templates[p].push_back(TreeColliderTemplate{collider, ToKit(pose), layer});
            }
            else
                WarningStringObject(Format("TerrainCollider: %s is not supported on terrain at the moment.",
                                           collider->GetClassName())
                                        .c_str(),
                                    prefab->GetInstanceID());
        }
        any |= !templates[p].empty();
    }
    if (!any)
        return;

    const dynamic_array<TreeInstance>& instances = trees.GetTreeInstances();
    const int n = TreeGridSize(instances.size());
    // Actors are made when the first tree of a cell turns up, so the slots start as null.
    m_TreeActors.resize_initialized(size_t(n) * n, nullptr);
    const Vector3f origin = GetTerrainPosition();
    const PxTransform base(PxVec3(origin.x, origin.y, origin.z));
    // Tree shapes use the terrain's material, not those of the prefab's colliders.
    PxMaterial* material = GetKitMaterial() != nullptr ? GetKitMaterial() : ResolveKitMaterial();
    if (material == nullptr)
        return;
    const PxShapeFlags flags = PxShapeFlags(PxShapeFlag::eSIMULATION_SHAPE) | PxShapeFlag::eSCENE_QUERY_SHAPE |
                               PxShapeFlag::eVISUALIZATION;
    for (const TreeInstance& tree : instances)
    {
        if (tree.index < 0 || size_t(tree.index) >= templates.size())
            continue;
        const int cell = TreeCell(tree.position, n);
        if (m_TreeActors[cell] == nullptr)
        {
            PxRigidStatic* actor = kit->createRigidStatic(base);
            if (actor == nullptr)
            {
                ErrorStringObject("Could not create tree colliders. Maybe there are more trees than PhysX can handle?",
                                  GetInstanceID());
                // All or nothing: one failure drops every tree actor made so far, while the
                // terrain's own shape stays.
                ReleaseTreeActors();
                return;
            }
            m_TreeActors[cell] = actor;
            scene->GetKitScene()->addActor(*actor);
        }
        const Vector3f s(tree.widthScale, tree.heightScale, tree.widthScale);
        // Tree positions are fractions of the terrain's size: 0.25 on a terrain 1000 wide is 250
        // from its origin.
        const Vector3f at(tree.position.x * size.x, tree.position.y * size.y, tree.position.z * size.z);
        for (const TreeColliderTemplate& t : templates[tree.index])
        {
            PxGeometryHolder geometry;
            if (BoxCollider* box = object_cast<BoxCollider>(t.collider))
            {
                const Vector3f h = box->ComputeHalfExtents();
                geometry.storeAny(PxBoxGeometry(h.x * s.x, h.y * s.y, h.z * s.z));
            }
            else if (CapsuleCollider* capsule = object_cast<CapsuleCollider>(t.collider))
            {
                float radius = 0.0f, length = 0.0f;
                capsule->GetScaledRadiusAndLength(s, radius, length);
                // PhysX wants half the length of the capsule's straight part.
                geometry.storeAny(PxCapsuleGeometry(radius, 0.5f * length));
            }
            else
            {
                // A sphere cannot be stretched, so the larger of width and height scale applies:
                // radius 0.5 with width 1.2 and height 0.8 becomes 0.6.
                const float largest = std::max(std::fabs(s.x), std::fabs(s.y));
                geometry.storeAny(
                    PxSphereGeometry(static_cast<SphereCollider*>(t.collider)->ComputeScaledRadius() * largest));
            }
            PxShape* shape = m_TreeActors[cell]->createShape(geometry.any(), *material, flags);
            if (shape == nullptr)
            {
                ErrorStringObject("Could not create Tree Colliders. Maybe there are more Trees than PhysX can handle?",
                                  GetInstanceID());
                ReleaseTreeActors();
                return;
            }
            // The offset within the prefab grows with the tree: at.x = 250, an offset of 0.5 and a
            // width scale of 2 give 251. The collider's rotation is taken over unscaled.
            const PxVec3 position(at.x + t.pose.p.x * s.x, at.y + t.pose.p.y * s.y, at.z + t.pose.p.z * s.z);
            shape->setLocalPose(PxTransform(position, t.pose.q));
            shape->setFlags(terrainShape->getFlags());
            shape->setContactOffset(terrainShape->getContactOffset());
            shape->setRestOffset(terrainShape->getRestOffset());
            // The shape's user data leads to this terrain collider, not to the prefab's collider
            // it was modelled on.
            shape->userData = this;
            PxFilterData simulation = terrainShape->getSimulationFilterData();
            PxFilterData query = terrainShape->getQueryFilterData();
            // Only the low eight bits, which hold the layer, are replaced; the rest stays as on
            // the terrain. With layer 5, 0x1208 becomes 0x1205.
            simulation.word0 = (simulation.word0 & ~0xFFu) | (t.layer & 0xFFu);
            query.word0 = (query.word0 & ~0xFFu) | (t.layer & 0xFFu);
            shape->setSimulationFilterData(simulation);
            shape->setQueryFilterData(query);
        }
    }
}
