// The render data of tree prototypes: mesh trees with their billboard measures, scale and material copies,
// LOD-group trees with the billboard in the last level, the warnings of unusable prefabs, and the instance
// matrices; the tree renderer's cache of them.

#include "Modules/Terrain/Public/SpeedTreeWindAsset.h"
#include "Modules/Terrain/Public/TerrainData.h"
#include "Modules/Terrain/Public/Tree.h"
#include "Modules/Terrain/Public/TreePrototypeCache.h"
#include "Runtime/Graphics/Billboard/BillboardAsset.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Graphics/Billboard/BillboardRenderer.h"
#include "Runtime/Graphics/LOD/LODGroup.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/MeshFilter.h"
#include "Runtime/Graphics/Mesh/MeshRenderer.h"
#include "Runtime/Graphics/Mesh/SpriteRenderer.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Shaders/Tests/MaterialTestSupport.h"
#include "Runtime/Transform/Transform.h"
#include "Tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// Builds tree prefabs from small meshes, materials and LOD groups, runs them through the tree
// database of a TerrainData and checks the records that come out. Refresh is the centre: it
// replaces the prototype list, rebuilds the render data and returns it in the order of the
// prefabs. Warnings turns the captured log into a list that tests compare whole, so a missing,
// extra or reordered message fails. Game objects belong to m_GameObjects, while meshes and assets
// go into m_Objects of the base fixture. The last test feeds the same records on into
// BuildTreePrototypeCache.
class TreeDatabaseTest : public materialtest::MaterialTest
{
protected:
    void SetUp() override
    {
        MaterialTest::SetUp();
        // The billboard shader goes first: the tree shader finds it by name.
        m_Billboard = Load("shader Test/TreeBillboard\nproperty _Color color 1 1 1 1\n"
                           "property _HalfOverCutoff float 1\nsubshader\npass\nvariant color.glsl\n");
        // Not baked: the dependency is looked up by name when asked for.
        m_TreeShader = shadertest::LoadBuilt(m_Sources.Build("shader Test/Tree\n"
                                                             "dependency BillboardShader Test/TreeBillboard\n"
                                                             "property _Color color 1 1 1 1\n"
                                                             "property _Cutoff range 0.25\n"
                                                             "subshader\npass\nvariant color.glsl\n"),
                                             false);
        // This shader comes from LoadBuilt and not from Load, so it is added to the fixture's list
        // by hand.
        m_Shaders.push_back(m_TreeShader);
        // Has no "_Color", no "_Cutoff" and no billboard dependency, which makes it the case for
        // the fallback values and the shader warning.
        m_PlainShader = Load("shader Test/Plain\nsubshader\npass\nvariant color.glsl\n");
        m_Data = TerrainData::CreateFromCode();
    }
    void TearDown() override
    {
        // The prefabs go before the terrain data, and the base fixture with its shaders and
        // materials goes last.
        for (GameObject* go : m_GameObjects)
            DestroyGameObject(*go);
        DestroyObjectHighLevel(m_Data);
        MaterialTest::TearDown();
    }
    // The mesh consists of just the box's two opposite corners, enough for code that measures
    // vertices; the bounds are also set outright, so both sources agree.
    Mesh& NewMesh(const AABB& bounds)
    {
        Mesh* mesh = CreateObjectFromCode<Mesh>();
        m_Objects.push_back(mesh);
        const Vector3f corners[2] = {bounds.GetMin(), bounds.GetMax()};
        mesh->SetVertices(corners, 2);
        mesh->SetBounds(bounds);
        return *mesh;
    }
    Material& NewTreeMaterial(Shader* shader)
    {
        // The fixture's tear-down destroys every material.
        return *New(shader);
    }
    // A prefab with a mesh filter and a renderer of the given materials (null entries stay empty).
    GameObject& MeshPrefab(const char* name, const AABB& bounds, const std::vector<Material*>& materials)
    {
        GameObject& go = NewGameObject(name);
        m_GameObjects.push_back(&go);
        AddComponent<MeshFilter>(go).SetSharedMesh(&NewMesh(bounds));
        MeshRenderer& renderer = AddComponent<MeshRenderer>(go);
        // An empty list gives a renderer with no slots, while a null entry gives a slot holding
        // kInstanceIDNone. The database reports the two differently: "has no material" against
        // "one of the materials is missing".
        renderer.SetMaterialCount(int32_t(materials.size()));
        for (size_t i = 0; i < materials.size(); ++i)
            renderer.SetMaterial(materials[i] ? materials[i]->GetInstanceID() : kInstanceIDNone, int32_t(i));
        return go;
    }
    // Both objects need a Transform, as neither query is checked. Without this step the level
    // renderers stay separate root objects that the LOD group merely refers to.
    Renderer& Child(GameObject& parent, Renderer& renderer)
    {
        renderer.GetGameObject().QueryComponent<Transform>()->SetParent(parent.QueryComponent<Transform>());
        return renderer;
    }
    // A LOD-group prefab of the given levels, inactive as prefabs are (so that it registers nothing).
    GameObject& LODPrefab(const char* name, const std::vector<std::vector<Renderer*>>& levels)
    {
        GameObject& go = NewGameObject(name, false);
        m_GameObjects.push_back(&go);
        LODGroup& group = AddComponent<LODGroup>(go);
        std::vector<LOD> lods(levels.size());
        for (size_t i = 0; i < levels.size(); ++i)
        {
            // The heights fall from level to level: 0.5, 0.25, then about 0.167 for three levels.
            lods[i].screenRelativeHeight = 0.5f / float(i + 1);
            // A null renderer is kept as an entry that points to nothing, and one renderer may be
            // listed in several levels; tests use both.
            for (Renderer* renderer : levels[i])
                lods[i].renderers.push_back(LODRenderer{PPtr<Renderer>(renderer)});
        }
        group.SetLODs(lods);
        return go;
    }
    // Gives a stand-alone object with one tree-shader material; Child puts it under the group
    // where the hierarchy matters.
    MeshRenderer& LevelRenderer(const char* name, const AABB& bounds)
    {
        return *MeshPrefab(name, bounds, {&NewTreeMaterial(m_TreeShader)}).QueryComponent<MeshRenderer>();
    }
    // The renderer starts without a billboard asset; a test that needs one sets it.
    BillboardRenderer& NewBillboardRenderer()
    {
        GameObject& go = NewGameObject("Billboard");
        m_GameObjects.push_back(&go);
        return AddComponent<BillboardRenderer>(go);
    }
    // Refreshes with one prototype per prefab; the records.
    const dynamic_array<TreePrototypeRenderData>& Refresh(const std::vector<GameObject*>& prefabs)
    {
        TreeDatabase& trees = m_Data->GetTreeDatabase();
        // Starting from an empty list keeps record i in step with prefabs[i], also when that
        // prefab is null.
        trees.GetTreePrototypes().clear();
        for (GameObject* prefab : prefabs)
        {
            TreePrototype prototype;
            prototype.prefab = prefab;
            // Differs from the record's default of 0, so a mesh tree's record shows that the value
            // was carried over and a LOD-group record shows that it was not.
            prototype.bendFactor = 0.75f;
            trees.GetTreePrototypes().push_back(prototype);
        }
        trees.RefreshPrototypes();
        // The array belongs to the database and is rebuilt by the next refresh, so a reference to
        // one of its records must not be used after another call.
        return trees.GetRenderData();
    }
    // Takes every entry in log order, whatever its severity, so an error shows up here as well as
    // a warning.
    static std::vector<std::string> Warnings(const LogCapture& log)
    {
        std::vector<std::string> texts;
        for (const LogCapture::Entry& entry : log.Entries())
            texts.push_back(entry.message);
        return texts;
    }

    Shader* m_Billboard = nullptr;
    Shader* m_TreeShader = nullptr;
    Shader* m_PlainShader = nullptr;
    TerrainData* m_Data = nullptr;
    std::vector<GameObject*> m_GameObjects;
};

// Reaches from (-2, 0, -1) to (2, 10, 1): the tree stands on y = 0 and is 10 high.
const AABB kTreeBounds(Vector3f(0, 5, 0), Vector3f(2, 5, 1));

TEST_F(TreeDatabaseTest, MeshTreesMeasureTheirBillboardUnscaledAndScaleTheirBoundsUnlessLegacy)
{
    struct Case
    {
        bool legacy;
        Vector3f scale;
    } cases[] = {{false, Vector3f(2, 2, 2)}, {true, Vector3f(1, 1, 1)}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.legacy);
        GameObject& prefab = MeshPrefab("Oak", kTreeBounds, {&NewTreeMaterial(m_TreeShader)});
        // The prefab is scaled by 2 in both cases, so the legacy case proves that the scale is
        // ignored, not merely absent.
        prefab.QueryComponent<Transform>()->SetLocalScale(Vector3f(2, 2, 2));
        // Has to be set before Refresh, which builds the scale and bounds of the record from it.
        m_Data->GetTreeDatabase().SetLegacyScale(c.legacy);
        LogCapture log;
        const TreePrototypeRenderData& record = Refresh({&prefab})[0];
        EXPECT_TRUE(log.Entries().empty()) << (log.Entries().empty() ? "" : log.Entries()[0].message);
        EXPECT_EQ(kTreePrototypeMesh, record.kind);
        EXPECT_EQ(prefab.GetInstanceID(), record.prefab);
        EXPECT_EQ(prefab.QueryComponent<MeshFilter>()->GetMeshInstanceID(), record.mesh);
        // Measured from the mesh alone: the extent of 5 gives a height of 10 and, with the centre
        // at 5, a top of 10. The prefab's scale would have made it 20. The aspect below is width
        // over height, 3.8 / 10 = 0.38.
        EXPECT_FLOAT_EQ(10.0f, record.billboardHeight);
        EXPECT_FLOAT_EQ(10.0f, record.billboardTop);
        EXPECT_FLOAT_EQ(3.8f, record.billboardWidth);
        EXPECT_FLOAT_EQ(0.38f, record.billboardAspect);
        EXPECT_FLOAT_EQ(0.75f, record.bendFactor);
        EXPECT_EQ(c.scale, record.scale);
        // Without legacy scale the centre becomes (0, 10, 0) and the extent (4, 10, 2); with it
        // they stay (0, 5, 0) and (2, 5, 1).
        EXPECT_EQ(Scale(Vector3f(0, 5, 0), c.scale), record.boundsCenter);
        EXPECT_EQ(Scale(Vector3f(2, 5, 1), c.scale), record.boundsExtent);
    }
}

TEST_F(TreeDatabaseTest, MaterialCopiesTakeTheBillboardShaderOrStayPlainWithAWarning)
{
    Material& tree = NewTreeMaterial(m_TreeShader);
    tree.SetColor(materialtest::ID("_Color"), ColorRGBAf(0.25f, 0.5f, 0.75f, 1));
    // The billboard material gets 0.5 / 0.2 = 2.5 as "_HalfOverCutoff", a value that differs from
    // the shader's default of 1.
    tree.SetFloat(materialtest::ID("_Cutoff"), 0.2f);
    Material& plain = NewTreeMaterial(m_PlainShader);
    GameObject& prefab = MeshPrefab("Birch", kTreeBounds, {&tree, &plain});
    LogCapture log;
    const TreePrototypeRenderData& record = Refresh({&prefab})[0];
    // Exactly one message: the material with the tree shader raises none, the plain one does.
    EXPECT_EQ((std::vector<std::string>{"The tree Birch must use the Nature/Soft Occlusion shader. Otherwise "
                                        "billboarding/lighting will not work correctly."}),
              Warnings(log));
    ASSERT_EQ(2u, record.materials.size());
    // The shader warning does not make the prototype unusable; the tree is still built with both
    // materials.
    EXPECT_EQ(kTreePrototypeMesh, record.kind);
    EXPECT_EQ(prefab.GetInstanceID(), log.Entries()[0].instanceID);

    // Ids are kept instead of pointers, because they can still be looked up after the copies are
    // destroyed, when a pointer would dangle.
    std::vector<InstanceID> copies;
    for (size_t i = 0; i < 2; ++i)
    {
        Material* copy = record.materials[i];
        Material* billboard = record.billboardMaterials[i];
        ASSERT_NE(nullptr, copy);
        ASSERT_NE(nullptr, billboard);
        EXPECT_EQ(61u, copy->GetHideFlags());
        EXPECT_EQ(61u, billboard->GetHideFlags());
        // The record holds a copy, so the material on the prefab is not the one the terrain draws
        // with.
        EXPECT_NE(&tree, copy);
        copies.push_back(copy->GetInstanceID());
        copies.push_back(billboard->GetInstanceID());
    }
    // The mesh copy keeps the tree shader; just the billboard copy changes to the dependency's
    // shader, and the colour is carried across to it.
    EXPECT_EQ(m_TreeShader, static_cast<Material*>(record.materials[0])->GetShader());
    Material& billboard = *record.billboardMaterials[0];
    EXPECT_EQ(m_Billboard, billboard.GetShader());
    EXPECT_EQ(ColorRGBAf(0.25f, 0.5f, 0.75f, 1), billboard.GetColor(materialtest::ID("_Color")));
    EXPECT_FLOAT_EQ(2.5f, billboard.GetFloat(materialtest::ID("_HalfOverCutoff")));
    // The record holds the same figure as the material, by material index.
    EXPECT_FLOAT_EQ(2.5f, record.halfOverCutoff[0]);
    // Without "_Cutoff" and "_Color": 1 and white; the billboard material is a plain copy.
    EXPECT_EQ(1.0f, record.halfOverCutoff[1]);
    EXPECT_EQ(ColorRGBAf(1, 1, 1, 1), record.colors[1]);
    EXPECT_EQ(m_PlainShader, static_cast<Material*>(record.billboardMaterials[1])->GetShader());

    // A refresh replaces the copies, and the clean-up before destruction takes them all.
    Refresh({&prefab});
    for (InstanceID id : copies)
        EXPECT_EQ(nullptr, Object::IDToPointer(id)) << id;
    // The refresh made new copies, so their ids are collected afresh before the release is tested.
    std::vector<InstanceID> second;
    for (const PPtr<Material>& m : m_Data->GetTreeDatabase().GetRenderData()[0].materials)
        second.push_back(m.GetInstanceID());
    m_Data->GetTreeDatabase().ReleaseAllPrototypeMaterials();
    for (InstanceID id : second)
        EXPECT_EQ(nullptr, Object::IDToPointer(id)) << id;
}

TEST_F(TreeDatabaseTest, UnusablePrefabsStayAtKindZeroWithTheirWarnings)
{
    Material& tree = NewTreeMaterial(m_TreeShader);
    // No slots at all, as against the next prefab, whose second slot is empty although its first
    // is good: one gap rejects the whole tree.
    GameObject& noMaterial = MeshPrefab("Bare", kTreeBounds, {});
    GameObject& missingMaterial = MeshPrefab("Patchy", kTreeBounds, {&tree, nullptr});
    GameObject& noMesh = NewGameObject("Empty");
    m_GameObjects.push_back(&noMesh);
    // A renderer without a MeshFilter has no mesh to draw, so it does not count as a valid mesh
    // renderer.
    AddComponent<MeshRenderer>(noMesh);
    struct Case
    {
        GameObject* prefab;
        const char* warning;
    } cases[] = {
        {&noMaterial, "The tree Bare couldn't be instanced because it has no material."},
        {&missingMaterial, "The tree Patchy couldn't be instanced because one of the materials is missing."},
        {&noMesh, "The tree Empty couldn't be instanced because the prefab contains no valid mesh renderer."},
    };
    for (const Case& c : cases)
    {
        // A new capture for each case keeps the earlier messages out of the comparison.
        LogCapture log;
        const TreePrototypeRenderData& record = Refresh({c.prefab})[0];
        EXPECT_EQ(kTreePrototypeUnusable, record.kind) << c.warning;
        EXPECT_EQ(std::vector<std::string>{c.warning}, Warnings(log));
        // Guards the access to entry 0 in the next check.
        ASSERT_EQ(1u, log.Entries().size());
        EXPECT_EQ(c.prefab->GetInstanceID(), log.Entries()[0].instanceID);
        // The list holds just this one prototype, so a single bad one leaves the database with
        // nothing to draw.
        EXPECT_FALSE(m_Data->GetTreeDatabase().HasUsablePrototype());
    }

    // A prototype without a prefab: an error on the terrain data, the others still built.
    GameObject& good = MeshPrefab("Good", kTreeBounds, {&tree});
    LogCapture log;
    // The missing prefab still takes up record 0, so the good one stays at index 1 and tree
    // instances can go on using prototype indices.
    const dynamic_array<TreePrototypeRenderData>& records = Refresh({nullptr, &good});
    EXPECT_EQ(std::vector<std::string>{"A tree couldn't be loaded because the prefab is missing."}, Warnings(log));
    // There is no prefab to attach the message to, so it points at the terrain data.
    EXPECT_EQ(m_Data->GetInstanceID(), log.Entries()[0].instanceID);
    EXPECT_EQ(kTreePrototypeUnusable, records[0].kind);
    EXPECT_EQ(kTreePrototypeMesh, records[1].kind);
    EXPECT_TRUE(m_Data->GetTreeDatabase().HasUsablePrototype());
}

TEST_F(TreeDatabaseTest, LODGroupTreesAcceptTheirBillboardOnlyInTheLastLevel)
{
    const AABB trunk(Vector3f(0, 2, 0), Vector3f(0.5f, 2, 0.5f));
    // Spans y from 4 to 8 and z from -3 to 3. The trunk spans y from 0 to 4, so each box adds
    // something to the union.
    const AABB crown(Vector3f(1, 6, 0), Vector3f(2, 2, 3));
    MeshRenderer& near = LevelRenderer("Near", trunk);
    MeshRenderer& far = LevelRenderer("Far", crown);
    BillboardRenderer& billboard = NewBillboardRenderer();
    GameObject& good = LODPrefab("Pine", {{&near}, {&near, &far}, {&billboard}});
    // The casts give the braced list one element type; three different pointer types would not
    // compile in this loop.
    for (Renderer* r : {(Renderer*)&near, (Renderer*)&far, (Renderer*)&billboard})
        Child(good, *r);
    // The same renderers serve again, but now the billboard sits in the middle level with a mesh
    // after it.
    GameObject& early = LODPrefab("Spruce", {{&near}, {&billboard}, {&far}});
    GameObject& sprite = NewGameObject("Sprite");
    m_GameObjects.push_back(&sprite);
    SpriteRenderer& other = AddComponent<SpriteRenderer>(sprite);
    GameObject& wrongType = LODPrefab("Fir", {{&near}, {&other}});
    // A null entry after a valid mesh renderer is rejected with the same message as a renderer of
    // a wrong type.
    GameObject& emptyEntry = LODPrefab("Larch", {{&near, nullptr}});
    // Levels exist but list no renderer, so there is nothing to take bounds from.
    GameObject& unbounded = LODPrefab("Ghost", {{}, {}});

    LogCapture log;
    // All five go through one refresh, so the warnings come in prototype order and one bad tree
    // does not stop the next.
    const dynamic_array<TreePrototypeRenderData>& records = Refresh({&good, &early, &wrongType, &emptyEntry, &unbounded});
    EXPECT_EQ(kTreePrototypeLODGroup, records[0].kind);
    EXPECT_EQ(good.QueryComponent<LODGroup>()->GetInstanceID(), records[0].lodGroup);
    EXPECT_EQ(billboard.GetInstanceID(), records[0].billboardRenderer);
    // A LOD-group tree is drawn through its group, so the record's single mesh stays empty.
    EXPECT_EQ(kInstanceIDNone, records[0].mesh);
    // The union of the mesh renderers' boxes in the group's space (the empty billboard adds its point).
    EXPECT_FLOAT_EQ(4.0f, records[0].boundsExtent.y);
    EXPECT_FLOAT_EQ(4.0f, records[0].boundsCenter.y);
    EXPECT_FLOAT_EQ(3.0f, records[0].boundsExtent.z);
    // A LOD-group record keeps the default measures and bend factor.
    EXPECT_EQ(1.0f, records[0].billboardHeight);
    EXPECT_EQ(0.0f, records[0].bendFactor);
    // Starts at 1 because record 0 is the one good tree.
    for (size_t i = 1; i < records.size(); ++i)
        EXPECT_EQ(kTreePrototypeUnusable, records[i].kind) << i;
    const char* typeWarning = "couldn't be instanced because one of its LODs contains renderer of type other than "
                              "MeshRenderer and BillboardRenderer.";
    EXPECT_EQ((std::vector<std::string>{
                  "The tree Spruce couldn't be instanced because billboard can only appear as the last LOD.",
                  std::string("The tree Fir ") + typeWarning, std::string("The tree Larch ") + typeWarning,
                  "The tree Ghost couldn't be instanced because bounds could not be determined."}),
              Warnings(log));
}

TEST_F(TreeDatabaseTest, InstanceMatricesRotateOnlyLODGroupTrees)
{
    // The matrix functions are static and take all they need from the record and the instance, so
    // both are filled by hand without a refresh.
    TreePrototypeRenderData record;
    record.scale = Vector3f(2, 3, 4);
    TreeInstance instance;
    instance.widthScale = 0.5f;
    instance.heightScale = 2.0f;
    // A quarter turn, pi / 2 in radians.
    instance.rotation = 1.5707964f;
    const Vector3f at(10, 1, 20);
    const Vector3f x(1, 0, 0);
    for (int32_t kind : {int32_t(kTreePrototypeMesh), int32_t(kTreePrototypeLODGroup)})
    {
        record.kind = kind;
        const Matrix4x4f m = TreeDatabase::GetInstanceMatrix(record, at, instance);
        const Matrix4x4f flat = TreeDatabase::GetInstanceMatrixWithoutRotation(record, at, instance);
        // The position is not touched by scale or rotation, so the origin lands on it exactly for
        // either kind.
        EXPECT_EQ(at, m.MultiplyPoint3(Vector3f(0, 0, 0)));
        // Scales (ws sx, hs sy, ws sz) = (1, 6, 2).
        EXPECT_FLOAT_EQ(6.0f, m.MultiplyVector3(Vector3f(0, 1, 0)).y);
        // The x scale is 0.5 * 2 = 1, so the turned vector keeps length 1 and shows the rotation
        // alone.
        const Vector3f turned = m.MultiplyVector3(x);
        if (kind == kTreePrototypeLODGroup)
        {
            // A quarter turn about up takes x to -z.
            EXPECT_NEAR(0.0f, turned.x, 1e-5f);
            EXPECT_NEAR(-1.0f, turned.z, 1e-5f);
        }
        else
            EXPECT_EQ(Vector3f(1, 0, 0), turned);
        // The variant without rotation ignores the instance's angle for both kinds, LOD-group
        // trees included.
        EXPECT_EQ(Vector3f(1, 0, 0), flat.MultiplyVector3(x));
        // The width scale also applies to depth: 0.5 * 4 = 2.
        EXPECT_EQ(Vector3f(0, 0, 2), flat.MultiplyVector3(Vector3f(0, 0, 1)));
    }
}
TEST_F(TreeDatabaseTest, TheCacheKeepsOneRecordPerRendererOfALODGroupWithEveryLevelThatListsIt)
{
    const AABB trunk(Vector3f(0, 2, 0), Vector3f(0.5f, 2, 0.5f));
    MeshRenderer& near = LevelRenderer("Near", trunk);
    MeshRenderer& far = LevelRenderer("Far", trunk);
    BillboardRenderer& billboard = NewBillboardRenderer();
    BillboardAsset* asset = CreateObjectFromCode<BillboardAsset>();
    m_Objects.push_back(asset);
    // Gives the billboard an asset of its own, so that its cache record has an id to show where
    // the mesh renderers show their mesh.
    billboard.SetBillboard(asset);
    SpeedTreeWindAsset* wind = CreateObjectFromCode<SpeedTreeWindAsset>();
    m_Objects.push_back(wind);
    // The wind comes from the first renderer with a tree that has an asset: the one without is passed over.
    AddComponent<Tree>(near.GetGameObject());
    AddComponent<Tree>(far.GetGameObject()).SetWindAsset(wind);
    GameObject& pine = LODPrefab("Pine", {{&near}, {&near, &far}, {&billboard}});
    // The root stands away from the origin so that a matrix in world space would differ from one
    // relative to the root.
    pine.QueryComponent<Transform>()->SetPosition(Vector3f(10, 0, 0));
    for (Renderer* r : {(Renderer*)&near, (Renderer*)&far, (Renderer*)&billboard})
        Child(pine, *r);
    // Set after Child, since a local position is measured from the parent.
    near.GetGameObject().QueryComponent<Transform>()->SetLocalPosition(Vector3f(1, 2, 0));
    GameObject& plain = MeshPrefab("Oak", trunk, {&NewTreeMaterial(m_TreeShader)});

    LogCapture log;
    // One prototype of each sort: a LOD group, a plain mesh and a missing prefab.
    const dynamic_array<TreePrototypeRenderData>& data = Refresh({&pine, &plain, nullptr});
    dynamic_array<TreePrototypeCacheRecord> cache;
    BuildTreePrototypeCache(data, cache);
    // One cache record per prototype, the unusable one included, so an index serves both arrays.
    ASSERT_EQ(3u, cache.size());

    const TreePrototypeCacheRecord& lod = cache[0];
    EXPECT_TRUE(lod.isLODGroup);
    EXPECT_EQ(kInstanceIDNone, lod.legacyMesh);
    // The levels list four entries, near twice; the cache folds them into three, in the order of
    // first appearance. The loop below depends on this count.
    ASSERT_EQ(3u, lod.lodRenderers.size());
    const struct
    {
        Renderer* renderer;
        // Bit i stands for level i: near is in levels 0 and 1, 1 + 2 = 0b011; far is in level 1,
        // 0b010; the billboard is in level 2, 0b100.
        uint8_t mask;
        bool billboard;
        InstanceID asset;
    } expected[] = {
        {&near, 0b011, false, near.GetGameObject().QueryComponent<MeshFilter>()->GetSharedMesh()->GetInstanceID()},
        {&far, 0b010, false, far.GetGameObject().QueryComponent<MeshFilter>()->GetSharedMesh()->GetInstanceID()},
        {&billboard, 0b100, true, asset->GetInstanceID()},
    };
    for (size_t i = 0; i < 3; ++i)
    {
        const TreeLODRendererRecord& record = lod.lodRenderers[i];
        EXPECT_EQ(expected[i].renderer->GetInstanceID(), record.renderer) << i;
        EXPECT_EQ(expected[i].mask, record.GetLODMask()) << i;
        EXPECT_EQ(expected[i].billboard, record.IsBillboard()) << i;
        EXPECT_EQ(expected[i].asset, record.asset) << i;
        // Compared with the renderer's own setting instead of a fixed value, so the check holds
        // whatever the default is.
        EXPECT_EQ(expected[i].renderer->GetDynamicOccludee(),
                  (record.flags & TreeLODRendererRecord::kDynamicOccludee) != 0)
            << i;
        // Without a last-level billboard flag on the group, no mesh renderer counts as billboard-like.
        EXPECT_EQ(0, record.flags & TreeLODRendererRecord::kLastLODBillboardMesh) << i;
    }
    // Relative to the root, wherever the root stands.
    EXPECT_EQ(Vector3f(1, 2, 0), lod.lodRenderers[0].relative.MultiplyPoint3(Vector3f(0, 0, 0)));
    EXPECT_TRUE(lod.hasMeshLevels);
    EXPECT_TRUE(lod.hasBillboardLevels);
    // The id and the resolved object must name the same asset, which came from far because near's
    // tree has none.
    EXPECT_EQ(wind->GetInstanceID(), lod.windAsset);
    EXPECT_EQ(wind, lod.windAssetObject);

    EXPECT_FALSE(cache[1].isLODGroup);
    // A plain mesh tree uses the legacy fields, the id taken over from its render data and the
    // mesh resolved from it, and has no renderer list.
    EXPECT_EQ(data[1].mesh, cache[1].legacyMesh);
    EXPECT_EQ(plain.QueryComponent<MeshFilter>()->GetSharedMesh(), cache[1].legacyMeshObject);
    EXPECT_TRUE(cache[1].lodRenderers.empty());
    // The missing prefab: an empty record.
    EXPECT_FALSE(cache[2].isLODGroup);
    // Code that walks the cache has to expect a record with neither a LOD group nor a mesh.
    EXPECT_EQ(nullptr, cache[2].legacyMeshObject);
    EXPECT_EQ(kInstanceIDNone, cache[2].windAsset);
}
} // namespace
