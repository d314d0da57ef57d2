// The tree component: visible trees take this frame's wind once whatever the number of cameras, trees of one
// LOD group share one wind state, wind off by the material, legacy wind in the tree's space, and the terrain
// module's single manager.

#include "Modules/Terrain/Public/SpeedTreeWindAsset.h"
#include "Modules/Terrain/Public/SpeedTreeWindManager.h"
#include "Modules/Terrain/Public/TerrainManager.h"
#include "Modules/Terrain/Public/Tree.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageData.h"
#include "Runtime/Graphics/LOD/LODGroup.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/MeshFilter.h"
#include "Runtime/Graphics/Mesh/MeshRenderer.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Shaders/Tests/MaterialTestSupport.h"
#include "Tests/Support/InjectedClockTime.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// Drives Tree components on real mesh renderers and reads the outcome back from each renderer's
// custom property sheet. NewTree builds a renderer, material and tree; a test then triggers
// updates by visibility messages, by Tree::UpdateVisibleTrees or by UpdateWind. "_WindEnabled" in
// the sheet marks wind taken from the asset, "_Wind" marks legacy wind. The trees share one wind
// asset and one injected clock, so time moves only when NextFrame is called. To prove that an
// update did or did not write, a test clears the sheet first and then looks again.
class TreeComponentTest : public materialtest::MaterialTest
{
protected:
    void SetUp() override
    {
        MaterialTest::SetUp();
        // A fatal failure in SetUp makes gtest skip the test body, so no test runs without the
        // manager.
        ASSERT_NE(nullptr, GetSpeedTreeWindManager());
        m_Time = m_Clock.Install();
        // The shader declares "_WindQuality", so the value that NewTree sets belongs to a real
        // property of the material.
        m_Shader = Load("shader Test/WindTree\nproperty _WindQuality float 1\nsubshader\npass\nvariant color.glsl\n");
        m_Asset = CreateObjectFromCode<SpeedTreeWindAsset>();
        for (auto& row : m_Asset->GetWind().m_Params.m_Oscillation)
            for (float& speed : row)
                speed = 1.0f;
    }
    void TearDown() override
    {
        // The trees go before the wind asset they refer to, and the base fixture is torn down
        // last, after everything that was built on it.
        for (GameObject* go : m_GameObjects)
            DestroyGameObject(*go);
        DestroyObjectHighLevel(m_Asset);
        m_Clock.Remove();
        MaterialTest::TearDown();
    }
    // A mesh renderer with a tree of the fixture's wind asset; its material's "_WindQuality" as given.
    Tree& NewTree(const char* name, float quality, bool withAsset = true)
    {
        GameObject& go = NewGameObject(name);
        // Listing the object here hands it to TearDown; an object made outside this helper has to
        // be added by the test itself, as the LOD group's root is.
        m_GameObjects.push_back(&go);
        MeshRenderer& renderer = AddComponent<MeshRenderer>(go);
        Material* material = New(m_Shader);
        material->SetFloat(materialtest::ID("_WindQuality"), quality);
        // The slot has to exist before a material can be put into index 0.
        renderer.SetMaterialCount(1);
        renderer.SetMaterial(material->GetInstanceID(), 0);
        Tree& tree = AddComponent<Tree>(go);
        // A tree left without an asset takes the legacy path and writes "_Wind" instead of the
        // asset's values.
        if (withAsset)
            tree.SetWindAsset(m_Asset);
        return tree;
    }
    // The query result is dereferenced unchecked, so the tree must sit on an object with a
    // MeshRenderer, as NewTree makes it.
    static MeshRenderer& RendererOf(Tree& tree) { return *tree.GetGameObject().QueryComponent<MeshRenderer>(); }
    // A renderer without custom properties gives a null sheet, which counts as no wind. Index 0 is
    // a valid find, hence the comparison with >= 0.
    static bool HasLegacyWind(Tree& tree)
    {
        ShaderPropertySheet* sheet = RendererOf(tree).GetCustomProperties();
        return sheet != nullptr && sheet->FindPropertyIndex(materialtest::ID("_Wind"), kShaderPropVector) >= 0;
    }
    // Tests only that "_WindEnabled" is present as a float; its value is not looked at.
    static bool HasWindValues(Tree& tree)
    {
        ShaderPropertySheet* sheet = RendererOf(tree).GetCustomProperties();
        return sheet != nullptr && sheet->FindPropertyIndex(materialtest::ID("_WindEnabled"), kShaderPropFloat) >= 0;
    }
    void NextFrame()
    {
        // The clock has to move before Update, which takes the new time and frame from it; the
        // other way round the manager would still see the old time.
        InjectedClockTime::Advance(2);
        m_Time->Update();
    }
    // Sends the same messages that a change of visibility sends, so the tree joins or leaves the
    // visible list through its own handlers.
    static void SendVisibility(Tree& tree, bool visible)
    {
        MessageData data;
        tree.GetGameObject().SendMessage(visible ? kBecameVisible : kBecameInvisible, data);
    }

    InjectedClockTime m_Clock;
    TimeManager* m_Time = nullptr;
    Shader* m_Shader = nullptr;
    SpeedTreeWindAsset* m_Asset = nullptr;
    std::vector<GameObject*> m_GameObjects;
};

TEST_F(TreeComponentTest, AVisibleTreeTakesTheWindOncePerFrameWhicheverCameraCullsFirst)
{
    Tree& tree = NewTree("Oak", 1.0f);
    // Without a wind asset every update writes "_Wind" again: it shows each update.
    Tree& legacy = NewTree("Elm", 1.0f, false);
    // Becoming visible updates the tree at once: the checks below hold without any call of
    // UpdateVisibleTrees.
    SendVisibility(tree, true);
    SendVisibility(legacy, true);
    EXPECT_TRUE(tree.IsVisible());
    EXPECT_TRUE(HasLegacyWind(legacy));
    EXPECT_EQ(m_Time->GetFrameCount(), tree.GetLastUpdateFrame());
    EXPECT_TRUE(HasWindValues(tree));
    const float firstTime = tree.GetLastWindUpdateTime();
    // The tree keeps its time as a float, so the manager's time is narrowed the same way before
    // the exact comparison.
    EXPECT_EQ(float(m_Time->GetCurTime()), firstTime);

    // Two more cameras cull in the same frame: nothing is written again.
    RendererOf(tree).ClearCustomProperties();
    // With the sheets emptied, values can come back only through a new write; otherwise the old
    // ones would hide a skipped update.
    RendererOf(legacy).ClearCustomProperties();
    Tree::UpdateVisibleTrees();
    Tree::UpdateVisibleTrees();
    EXPECT_FALSE(HasWindValues(tree));
    EXPECT_FALSE(HasLegacyWind(legacy));

    // Next frame the first camera updates it, the second does not.
    NextFrame();
    Tree::UpdateVisibleTrees();
    EXPECT_TRUE(HasWindValues(tree));
    EXPECT_TRUE(HasLegacyWind(legacy));
    // The later time shows that the wind state moved on, beyond the same values being written
    // again.
    EXPECT_LT(firstTime, tree.GetLastWindUpdateTime());
    RendererOf(tree).ClearCustomProperties();
    RendererOf(legacy).ClearCustomProperties();
    Tree::UpdateVisibleTrees();
    EXPECT_FALSE(HasWindValues(tree));
    EXPECT_FALSE(HasLegacyWind(legacy));

    // Invisible: no more updates.
    SendVisibility(tree, false);
    EXPECT_FALSE(tree.IsVisible());
    NextFrame();
    // The sheet was emptied before the tree went invisible and the frame is new, so an update
    // would show up here.
    Tree::UpdateVisibleTrees();
    EXPECT_FALSE(HasWindValues(tree));
}

TEST_F(TreeComponentTest, VisibleTreesLeaveTheListInAnyOrder)
{
    Tree& a = NewTree("A", 1.0f);
    Tree& b = NewTree("B", 1.0f);
    Tree& c = NewTree("C", 1.0f);
    for (Tree* tree : {&a, &b, &c})
        SendVisibility(*tree, true);
    // Becoming visible again keeps one link.
    SendVisibility(b, true);
    // One invisible message has to undo two visible ones. With a second link left behind, b would
    // still be updated below. It also leaves from between a and c, which must both stay reachable.
    SendVisibility(b, false);
    NextFrame();
    // Becoming visible has already written values to all three, so they are cleared to show just
    // the next update.
    for (Tree* tree : {&a, &b, &c})
        RendererOf(*tree).ClearCustomProperties();
    Tree::UpdateVisibleTrees();
    EXPECT_TRUE(HasWindValues(a));
    EXPECT_FALSE(HasWindValues(b));
    EXPECT_TRUE(HasWindValues(c));
    // A deactivated tree leaves the list and its renderer's properties.
    c.GetGameObject().SetActive(false);
    a.GetGameObject().SetActive(false);
    EXPECT_FALSE(c.IsVisible());
    EXPECT_FALSE(a.IsVisible());
    NextFrame();
    Tree::UpdateVisibleTrees();
    // Nothing cleared these sheets since a and c were seen with wind values, so it is the
    // deactivation that removed them, and the update did not bring them back.
    EXPECT_FALSE(HasWindValues(a));
    EXPECT_FALSE(HasWindValues(c));
}

TEST_F(TreeComponentTest, AMaterialWithoutWindQualityClearsTheTreesProperties)
{
    struct Case
    {
        const char* name;
        float quality;
        bool wind;
    } cases[] = {{"off", 0.0f, false}, {"on", 2.0f, true}};
    for (const Case& c : cases)
    {
        Tree& tree = NewTree(c.name, c.quality);
        float something[4] = {1, 2, 3, 4};
        // An unrelated property makes sure a sheet exists beforehand. With quality 0 the whole
        // sheet goes, "_Other" included, not just the wind values.
        RendererOf(tree).GetWritableCustomProperties()->SetVector(materialtest::ID("_Other"), something);
        tree.UpdateWind();
        EXPECT_EQ(c.wind, HasWindValues(tree)) << c.name;
        EXPECT_EQ(c.wind, RendererOf(tree).GetCustomProperties() != nullptr) << c.name;
        // -1 is the time of a tree whose own wind was not advanced, which is what quality 0 must
        // leave.
        EXPECT_EQ(c.wind ? float(m_Time->GetCurTime()) : -1.0f, tree.GetLastWindUpdateTime()) << c.name;
    }
}

TEST_F(TreeComponentTest, TreesOfOneLODGroupSharingAWindAssetDriveOneWindState)
{
    Tree& near = NewTree("Near", 1.0f);
    Tree& far = NewTree("Far", 1.0f);
    GameObject& root = NewGameObject("Group");
    m_GameObjects.push_back(&root);
    LODGroup& group = AddComponent<LODGroup>(root);
    std::vector<LOD> lods(2);
    lods[0].screenRelativeHeight = 0.5f;
    lods[0].renderers.push_back(LODRenderer{PPtr<Renderer>(&RendererOf(near))});
    lods[1].screenRelativeHeight = 0.1f;
    lods[1].renderers.push_back(LODRenderer{PPtr<Renderer>(&RendererOf(far))});
    group.SetLODs(lods);
    // The rest depends on the renderers knowing their group; a fatal check here keeps a failed
    // set-up from looking like a wind error.
    ASSERT_EQ(&group, RendererOf(far).GetLODGroup());

    NextFrame();
    // Only the second tree is asked to update, yet the time must appear on the first.
    far.UpdateWind();
    // The first tree of the group owns the state: it was advanced, the second's never was.
    EXPECT_EQ(float(m_Time->GetCurTime()), near.GetLastWindUpdateTime());
    EXPECT_EQ(-1.0f, far.GetLastWindUpdateTime());
    EXPECT_EQ(0.0f, far.GetLocalWindState().lastUpdateTime);
    ASSERT_TRUE(HasWindValues(near));
    ASSERT_TRUE(HasWindValues(far));
    // Equal hashes compare the sheets as a whole, so both trees sway alike. The fatal checks above
    // guard the dereferences.
    EXPECT_EQ(RendererOf(near).GetCustomProperties()->ComputeHash(), RendererOf(far).GetCustomProperties()->ComputeHash());
    // The owner's update this frame serves both: a second call reuses it.
    const float ownerTime = near.GetLastWindUpdateTime();
    near.UpdateWind();
    EXPECT_EQ(ownerTime, near.GetLastWindUpdateTime());
}

TEST_F(TreeComponentTest, WithoutAWindAssetATreeTakesTheZonesForceInItsOwnSpace)
{
    // No wind zone: the force is zero and "_Wind" holds it unturned.
    Tree& tree = NewTree("Willow", 1.0f, false);
    tree.UpdateWind();
    ShaderPropertySheet* sheet = RendererOf(tree).GetCustomProperties();
    ASSERT_NE(nullptr, sheet);
    const int32_t index = sheet->FindPropertyIndex(materialtest::ID("_Wind"), kShaderPropVector);
    ASSERT_GE(index, 0);
    // Starting at -1 proves that the zeros below were read from the sheet.
    float wind[4] = {-1, -1, -1, -1};
    sheet->GetVector(index, wind);
    EXPECT_EQ(0.0f, wind[0]);
    EXPECT_EQ(0.0f, wind[3]);
    EXPECT_FALSE(HasWindValues(tree));
}

TEST(TerrainModule, RunningTheInitialisationTwiceKeepsOneTerrainManager)
{
    // A manager may exist already, so the test compares the pointer before and after the second
    // call instead of expecting a fresh one.
    CreateTerrainManager();
    ITerrainManager* first = GetITerrainManager();
    ASSERT_NE(nullptr, first);
    CreateTerrainManager();
    EXPECT_EQ(first, GetITerrainManager());
    const RuntimeType* type = TypeOf<Tree>();
    // The type's id and module name are pinned as literals, so a change to either fails here.
    EXPECT_EQ(193, type->persistentTypeID);
    EXPECT_STREQ("Terrain", type->module);
}
} // namespace
