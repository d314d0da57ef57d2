/*
 * Turns the prefab of each tree prototype into the record the tree renderers draw from, and keeps
 * the placed instances consistent with the list of prototypes. RefreshPrototypes drops the old
 * material copies, lays out one record per prototype at the same index, has
 * BuildPrototypeRenderData fill it along a LOD-group or a single-mesh path, and then notifies the
 * terrain's users. A prefab that fails a check is warned about and its record stays unusable, so
 * an instance's index still points at its own prototype. The material copies belong to the records
 * and have to be destroyed before a record is dropped. Instance matrices combine the scale kept in
 * the record with the scales of the instance.
 */
#include "Modules/Terrain/Public/TreeDatabase.h"

#include "Modules/Terrain/Public/TerrainData.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Graphics/Billboard/BillboardRenderer.h"
#include "Runtime/Graphics/LOD/LODGroup.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/MeshFilter.h"
#include "Runtime/Graphics/Mesh/MeshRenderer.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
constexpr uint32_t kTreeMaterialHideFlags = 61;

// The id is resolved through a temporary PPtr; a null result is what CheckPrototypeMaterials
// treats as a missing material.
Material* ResolveMaterial(InstanceID id)
{
    PPtr<Material> material;
    material.SetInstanceID(id);
    return material;
}

// The format must hold exactly one %s, which receives the prefab's name, or an empty string when
// the prefab doesn't resolve. The warning is tied to the prefab's id either way.
void WarnAboutPrefab(const char* format, PPtr<GameObject> prefab)
{
    GameObject* go = prefab;
    WarningStringObject(Format(format, go ? go->GetName() : "").c_str(), prefab.GetInstanceID());
}

// Resetting the handle makes a second call on the same slot do nothing, which lets set-up, release
// and the destructor run over the same arrays in turn.
void DestroyMaterial(PPtr<Material>& material)
{
    if (Material* owned = material)
        DeleteObjectAndUnregister(owned);
    material = PPtr<Material>();
}

// The renderer's bounds in the LOD group's local space, grown into `box`.
void EncapsulateInGroupSpace(MinMaxAABB& box, Renderer& renderer, const Matrix4x4f& worldToGroup)
{
    AABB world;
    renderer.GetWorldAABB(world);
    // The transformed box is again aligned to the axes, now those of the group, so its two extreme
    // corners are enough to grow the result.
    const AABB local = TransformAABB(world, worldToGroup);
    box.Encapsulate(local.GetMin());
    box.Encapsulate(local.GetMax());
}

// Recognises the inverted start box of BuildLODGroupPrototype: if no renderer was encapsulated,
// the minimum is still +infinity and the maximum -infinity.
bool IsUnbounded(const MinMaxAABB& box)
{
    const float inf = std::numeric_limits<float>::infinity();
    return (box.m_Min.x == inf && box.m_Min.y == inf && box.m_Min.z == inf) ||
           (box.m_Max.x == -inf && box.m_Max.y == -inf && box.m_Max.z == -inf);
}

dynamic_array<InstanceID> MaterialsOf(const Renderer& renderer)
{
    dynamic_array<InstanceID> materials(kMemTempAlloc);
    for (int32_t i = 0; i < renderer.GetMaterialCount(); ++i)
        materials.push_back(renderer.GetMaterial(i));
    return materials;
}

// Step 1 of a LOD-group tree: every renderer of every level is a mesh renderer with usable materials or the
// billboard renderer of the last level.
bool BuildLODGroupPrototype(TreePrototypeRenderData& record, LODGroup& group, PPtr<GameObject> prefab)
{
    // The box starts inside out, so the first corner added replaces both limits. Starting from
    // zero would wrongly pull the group's origin into the bounds.
    InstanceID billboard = kInstanceIDNone;
    MinMaxAABB box(Vector3f(std::numeric_limits<float>::infinity(), std::numeric_limits<float>::infinity(),
                            std::numeric_limits<float>::infinity()),
                   Vector3f(-std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
                            -std::numeric_limits<float>::infinity()));
    Transform* groupTransform = group.GetGameObject().QueryComponent<Transform>();
    // Without a transform the world bounds are taken as group space unchanged.
    const Matrix4x4f worldToGroup = groupTransform ? groupTransform->GetWorldToLocalMatrix() : Matrix4x4f::identity;
    for (int level = 0; level < group.GetLODCount(); ++level)
    {
        for (const LODRenderer& entry : group.GetLOD(level).renderers)
        {
            Renderer* renderer = entry.renderer;
            if (renderer != nullptr && renderer->Is<MeshRenderer>())
            {
                if (!TreeDatabase::CheckPrototypeMaterials(MaterialsOf(*renderer), prefab))
                    return false;
            }
            else if (renderer != nullptr && renderer->Is<BillboardRenderer>())
            {
                billboard = renderer->GetInstanceID();
                // In a group of four levels, a billboard is accepted at level 3 only; at level 0,
                // 1 or 2 it rejects the whole prototype.
                if (level != group.GetLODCount() - 1)
                {
                    WarnAboutPrefab("The tree %s couldn't be instanced because billboard can only appear as the "
                                    "last LOD.",
                                    prefab);
                    return false;
                }
            }
            else
            {
                WarnAboutPrefab("The tree %s couldn't be instanced because one of its LODs contains renderer of "
                                "type other than MeshRenderer and BillboardRenderer.",
                                prefab);
                return false;
            }
            EncapsulateInGroupSpace(box, *renderer, worldToGroup);
        }
    }
    if (IsUnbounded(box))
    {
        WarnAboutPrefab("The tree %s couldn't be instanced because bounds could not be determined.", prefab);
        return false;
    }
    // The record is written only after all renderers have passed, so a rejected group leaves no
    // half-filled fields. These bounds are in the group's local space; BuildPrototypeRenderData
    // applies the prefab's scale afterwards.
    record.boundsCenter = box.GetCenter();
    record.boundsExtent = box.GetExtent();
    record.kind = kTreePrototypeLODGroup;
    record.lodGroup = group.GetInstanceID();
    record.billboardRenderer = billboard;
    return true;
}

// Path for prefabs without a LOD group. The mesh filter and the renderer must both sit on the
// prefab's own game object, as children are not searched.
bool BuildMeshPrototype(TreePrototypeRenderData& record, GameObject& go, PPtr<GameObject> prefab, float bendFactor)
{
    MeshFilter* filter = go.QueryComponent<MeshFilter>();
    Mesh* mesh = filter ? filter->GetSharedMesh() : nullptr;
    Renderer* renderer = go.QueryComponent<Renderer>();
    if (mesh == nullptr || renderer == nullptr)
    {
        WarnAboutPrefab("The tree %s couldn't be instanced because the prefab contains no valid mesh renderer.",
                        prefab);
        return false;
    }
    if (!TreeDatabase::CheckPrototypeMaterials(MaterialsOf(*renderer), prefab))
        return false;
    record.kind = kTreePrototypeMesh;
    record.mesh = mesh->GetInstanceID();
    const size_t count = size_t(renderer->GetMaterialCount());
    // The four arrays get the same length, so one material index is valid in all of them.
    // SetupPrototypeMaterial ignores an index outside that range, hence the sizing comes first.
    record.halfOverCutoff.resize_initialized(count, 1.0f);
    record.materials.resize_initialized(count, PPtr<Material>());
    record.colors.resize_initialized(count, ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f));
    record.billboardMaterials.resize_initialized(count, PPtr<Material>());
    for (size_t i = 0; i < count; ++i)
    {
        Material* source = ResolveMaterial(renderer->GetMaterial(int32_t(i)));
        // A shader without a billboard counterpart only causes a warning. The loop goes on and the
        // prototype stays usable, with a plain copy as that slot's billboard material.
        if (source != nullptr && !TreeDatabase::SetupPrototypeMaterial(record, i, *source))
            WarnAboutPrefab("The tree %s must use the Nature/Soft Occlusion shader. Otherwise billboarding/lighting "
                            "will not work correctly.",
                            prefab);
    }
    const AABB& bounds = mesh->GetLocalAABB();
    const Vector3f c = bounds.m_Center;
    const Vector3f e = bounds.m_Extent;
    record.boundsCenter = c;
    record.boundsExtent = e;
    record.billboardHeight = 2.0f * e.y;
    record.billboardTop = c.y + e.y;
    // The width follows the farthest horizontal reach from the tree's origin, not from the centre
    // of its bounds. With c.x = 1, e.x = 2, c.z = 0 and e.z = 2 the reaches are 1, 3, 2 and 2, so
    // the width is 1.9 * 3 = 5.7. With c.y = 4 and e.y = 4 the height and the top are both 8.
    record.billboardWidth = 1.9f * std::max(std::max(std::fabs(c.x - e.x), std::fabs(c.x + e.x)),
                                            std::max(std::fabs(c.z - e.z), std::fabs(c.z + e.z)));
    record.billboardAspect = record.billboardWidth / record.billboardHeight;
    record.bendFactor = bendFactor;
    return true;
}
} // namespace

TreePrototypeRenderData::TreePrototypeRenderData()
    : halfOverCutoff(kMemTerrain), materials(kMemTerrain), colors(kMemTerrain), billboardMaterials(kMemTerrain)
{
}

TreeDatabase::TreeDatabase(TerrainData* owner)
    : m_Owner(owner), m_TreePrototypes(kMemTerrain), m_TreeInstances(kMemTerrain), m_RenderData(kMemTerrain)
{
}

TreeDatabase::~TreeDatabase()
{
    // The copies are engine objects: those left (no clean-up ran) go with the database.
    ReleaseAllPrototypeMaterials();
}

// False for an empty list too, such as before the first RefreshPrototypes.
bool TreeDatabase::HasUsablePrototype() const
{
    return std::any_of(m_RenderData.begin(), m_RenderData.end(),
                       [](const TreePrototypeRenderData& record) { return record.IsUsable(); });
}

void TreeDatabase::RefreshPrototypes()
{
    // Has to come before the clear: the records hold the handles to the copies, and once they are
    // gone nothing here could destroy those materials.
    ReleaseAllPrototypeMaterials();
    m_RenderData.clear();
    // All records are created up front, so the references passed on in the loop stay valid, and a
    // prototype with a missing prefab keeps a default, unusable record at its index.
    m_RenderData.resize_initialized(m_TreePrototypes.size(), TreePrototypeRenderData());
    for (size_t j = 0; j < m_TreePrototypes.size(); ++j)
    {
        const TreePrototype& prototype = m_TreePrototypes[j];
        if (GameObject* prefab = prototype.prefab)
            BuildPrototypeRenderData(m_RenderData[j], PPtr<GameObject>(prefab), m_LegacyScale,
                                     prototype.bendFactor);
        else
            ErrorStringObject("A tree couldn't be loaded because the prefab is missing.",
                              m_Owner ? m_Owner->GetInstanceID() : kInstanceIDNone);
    }
    // Users are told last, when all records are complete, and also when some prototypes could not
    // be built.
    if (m_Owner != nullptr)
        m_Owner->NotifyUsers(kTerrainChangedFlushEverythingImmediately);
}

// Fills one record and reports failure through its kind alone. Callers must check IsUsable before
// they rely on the other fields.
void TreeDatabase::BuildPrototypeRenderData(TreePrototypeRenderData& record, PPtr<GameObject> prefab,
                                            bool legacyScale, float bendFactor)
{
    record.prefab = prefab.GetInstanceID();
    // Set first so that the early return for a missing prefab leaves the record unusable.
    record.kind = kTreePrototypeUnusable;
    GameObject* go = prefab;
    if (go == nullptr)
        return;
    LODGroup* group = go->QueryComponent<LODGroup>();
    // A LOD group takes precedence over a mesh on the same object. The bend factor goes to mesh
    // prototypes only; the record of a LOD-group tree keeps its default of 0.
    const bool built = group ? BuildLODGroupPrototype(record, *group, prefab)
                             : BuildMeshPrototype(record, *go, prefab, bendFactor);
    if (!built)
    {
        record.kind = kTreePrototypeUnusable;
        return;
    }
    Transform* transform = go->QueryComponent<Transform>();
    // The condition groups as (legacyScale or no transform), and either one gives a scale of 1.
    // The scale must be known before the two lines below: an extent of (1, 4, 1) with a scale of
    // (2, 3, 2) becomes (2, 12, 2). The billboard measures stay unscaled.
    record.scale = legacyScale || transform == nullptr ? Vector3f(1.0f, 1.0f, 1.0f) : transform->GetLossyScale();
    record.boundsCenter = Scale(record.boundsCenter, record.scale);
    record.boundsExtent = Scale(record.boundsExtent, record.scale);
}

bool TreeDatabase::CheckPrototypeMaterials(const dynamic_array<InstanceID>& materials, PPtr<GameObject> prefab)
{
    if (materials.empty())
    {
        WarnAboutPrefab("The tree %s couldn't be instanced because it has no material.", prefab);
        return false;
    }
    // Stops at the first missing material, so a prefab gives one warning however many are missing.
    for (InstanceID material : materials)
        if (ResolveMaterial(material) == nullptr)
        {
            WarnAboutPrefab("The tree %s couldn't be instanced because one of the materials is missing.", prefab);
            return false;
        }
    return true;
}

// Fills one material slot: colour, cutoff factor, a copy for the mesh and a copy for the
// billboard. When it returns false these are all in place already, and only the change to the
// billboard shader and its properties is left out. An index out of range changes nothing and
// returns true, so no shader warning follows.
bool TreeDatabase::SetupPrototypeMaterial(TreePrototypeRenderData& record, size_t index, Material& source)
{
    if (index >= record.materials.size() || index >= record.billboardMaterials.size() ||
        index >= record.colors.size() || index >= record.halfOverCutoff.size())
        return true;
    // Function-local statics, so each name is looked up once, on the first call that gets here.
    static const int32_t color = GetPropertyID("_Color");
    static const int32_t cutoff = GetPropertyID("_Cutoff");
    record.colors[index] = source.HasProperty(color) ? source.GetColor(color) : ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f);
    // Half divided by the cutoff: a cutoff of 0.25 gives 2, a cutoff of 0.5 gives 1. A material
    // without the property also gets 1.
    record.halfOverCutoff[index] = source.HasProperty(cutoff) ? 0.5f / source.GetFloat(cutoff) : 1.0f;
    // Copies from an earlier call for the same slot are destroyed before their handles are
    // overwritten, otherwise they would be left without an owner.
    DestroyMaterial(record.materials[index]);
    DestroyMaterial(record.billboardMaterials[index]);
    record.materials[index] = Material::CreateMaterialFrom(source, kTreeMaterialHideFlags);
    // The billboard gets its own copy because its shader and properties change below; neither the
    // source material nor the mesh copy may be touched by that.
    Material* billboard = Material::CreateMaterialFrom(source, kTreeMaterialHideFlags);
    record.billboardMaterials[index] = billboard;
    Shader* shader = billboard ? billboard->GetShader() : nullptr;
    Shader* billboardShader = shader ? shader->GetDependency("BillboardShader") : nullptr;
    if (billboardShader == nullptr)
        return false;
    billboard->SetShader(billboardShader);
    billboard->SetColor(color, record.colors[index]);
    billboard->SetFloat(GetPropertyID("_HalfOverCutoff"), record.halfOverCutoff[index]);
    billboard->SetMatrix(GetPropertyID("_TerrainEngineBendTree"), Matrix4x4f::identity);
    return true;
}

// Destroys the copies but keeps the length of the arrays, leaving null handles behind. The
// record's other fields and its kind are not changed.
void TreeDatabase::ReleasePrototypeMaterials(TreePrototypeRenderData& record)
{
    for (PPtr<Material>& material : record.billboardMaterials)
        DestroyMaterial(material);
    for (PPtr<Material>& material : record.materials)
        DestroyMaterial(material);
}

void TreeDatabase::ReleaseAllPrototypeMaterials()
{
    for (TreePrototypeRenderData& record : m_RenderData)
        ReleasePrototypeMaterials(record);
}

// Filters the instances in place and keeps their order. With two prototypes and the indices 0, 5,
// 1, 5 the trees with 0 and 1 remain, and the index 5 is reported once. Coordinates are clamped on
// the way: 1.2 becomes 1 and -0.1 becomes 0.
void TreeDatabase::ValidateTrees()
{
    dynamic_array<int32_t> invalid(kMemTempAlloc);
    const int32_t prototypes = static_cast<int32_t>(m_TreePrototypes.size());
    size_t kept = 0;
    for (size_t i = 0; i < m_TreeInstances.size(); ++i)
    {
        TreeInstance& tree = m_TreeInstances[i];
        // A position that is not a number goes to 0: it would later index the heightmap.
        for (float* p : {&tree.position.x, &tree.position.y, &tree.position.z})
            *p = *p >= 0.0f ? std::min(*p, 1.0f) : 0.0f;
        if (tree.index < 0 || tree.index >= prototypes)
        {
            invalid.push_back(tree.index);
            continue;
        }
        // The write position never passes the read position, so no unread instance is overwritten.
        m_TreeInstances[kept++] = tree;
    }
    m_TreeInstances.resize_uninitialized(kept);
    // std::unique drops neighbouring duplicates only, so the list has to be sorted first.
    std::sort(invalid.begin(), invalid.end());
    invalid.erase(std::unique(invalid.begin(), invalid.end()), invalid.end());
    for (int32_t index : invalid)
        ErrorStringObject(Format("Tree removed: invalid prototype %d", index).c_str(),
                          m_Owner ? m_Owner->GetInstanceID() : 0);
}

// Needs an owner, since the heightmap is read from it. A ground height of 30 on a terrain 120 high
// is stored as 0.25; a quotient outside 0..1 is clamped by the validation that follows.
void TreeDatabase::RecalculateTreePositions()
{
    const Heightmap& heightmap = m_Owner->GetHeightmap();
    const float height = heightmap.GetSize().y;
    for (TreeInstance& tree : m_TreeInstances)
        tree.position.y = heightmap.GetInterpolatedHeight(tree.position.x, tree.position.z) / height;
    ValidateTrees();
}

// The rotation is in radians, and the quaternion takes the sine and cosine of half of it: a half
// turn gives (0, 1, 0, 0). Width scale applies to both x and z, height scale to y, so a width
// scale of 0.5 on a prototype scale of 2 gives 1.
Matrix4x4f TreeDatabase::GetInstanceMatrix(const TreePrototypeRenderData& record, const Vector3f& position,
                                           const TreeInstance& instance)
{
    const Quaternionf rotation = record.kind == kTreePrototypeLODGroup
                                     ? Quaternionf(0.0f, std::sin(instance.rotation * 0.5f), 0.0f,
                                                   std::cos(instance.rotation * 0.5f))
                                     : Quaternionf::identity();
    Matrix4x4f matrix;
    matrix.SetTRS(position, rotation,
                  Vector3f(instance.widthScale * record.scale.x, instance.heightScale * record.scale.y,
                           instance.widthScale * record.scale.z));
    return matrix;
}

// Ignores the kind of the record, so a LOD-group tree comes out unturned too; for mesh prototypes
// the result equals GetInstanceMatrix.
Matrix4x4f TreeDatabase::GetInstanceMatrixWithoutRotation(const TreePrototypeRenderData& record,
                                                          const Vector3f& position, const TreeInstance& instance)
{
    Matrix4x4f matrix;
    matrix.SetTRS(position, Quaternionf::identity(),
                  Vector3f(instance.widthScale * record.scale.x, instance.heightScale * record.scale.y,
                           instance.widthScale * record.scale.z));
    return matrix;
}
