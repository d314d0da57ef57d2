// The terrain data asset: its class record, users kept as a set, change flags with the tree re-placement
// and the "OnTerrainChanged" message, terrains that registered before their data loaded, terrain data made
// from code, and tree validation.

#include "Modules/Terrain/Public/TerrainData.h"
#include "Modules/Terrain/Public/TerrainDataUser.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Tests/Support/EngineTestHarness.h"
#include "Tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <vector>

// Records the flags of every "OnTerrainChanged" its game object hears.
class TerrainChangeListener : public Component
{
    ZORVA_DECLARE_OBJECT(TerrainChangeListener, Component)
public:
    TerrainChangeListener(MemLabelId label, ObjectCreationMode mode) : Component(label, mode) {}
    static void InitializeClass()
    {
        RegisterMessageCallback<&TerrainChangeListener::OnTerrainChanged>(kTerrainChanged);
    }
    void OnTerrainChanged(int flags) { heard.push_back(flags); }
    std::vector<int> heard;
};
ZORVA_IMPLEMENT_OBJECT_WITH_CALLBACKS(TerrainChangeListener, 980701, kTypeNoFlags,
                                      &TerrainChangeListener::InitializeClass, nullptr, nullptr)
ZORVA_REGISTER_TEST_CLASS(TerrainChangeListener)

namespace
{
// A terrain as the terrain data sees it: what it was told, and the first tree's height at the time.
struct RecordingTerrain : TerrainDataUser
{
    TerrainData* data = nullptr;
    GameObject* gameObject = nullptr;
    InstanceID dataID = kInstanceIDNone;
    std::vector<uint32_t> flags;
    std::vector<float> firstTreeY;

    void HandleTerrainChanged(uint32_t f) override
    {
        flags.push_back(f);
        if (data && !data->GetTreeDatabase().GetTreeInstances().empty())
            firstTreeY.push_back(data->GetTreeDatabase().GetTreeInstances()[0].position.y);
    }
    GameObject* GetTerrainGameObject() override { return gameObject; }
    InstanceID GetTerrainDataInstanceID() const override { return dataID; }
};

class TerrainDataTest : public EngineTest
{
protected:
    void TearDown() override
    {
        GetActiveTerrainList().clear();
        for (GameObject* go : m_GameObjects)
            DestroyGameObject(*go);
        for (Object* object : m_Objects)
            DestroyObjectHighLevel(object);
        EngineTest::TearDown();
    }
    TerrainData& NewData()
    {
        TerrainData* data = TerrainData::CreateFromCode();
        m_Objects.push_back(data);
        return *data;
    }
    GameObject& NewListenerObject()
    {
        GameObject& go = NewGameObject("Terrain");
        AddComponent<TerrainChangeListener>(go);
        m_GameObjects.push_back(&go);
        return go;
    }
    std::vector<Object*> m_Objects;
    std::vector<GameObject*> m_GameObjects;
    // Users outlive the data, which tells them of its destruction at tear-down.
    RecordingTerrain m_Terrains[3];
};

TreeInstance Tree(float x, float y, float z, int32_t index)
{
    TreeInstance tree;
    tree.position = Vector3f(x, y, z);
    tree.index = index;
    return tree;
}

TEST_F(TerrainDataTest, MadeFromCodeIsAOneLevelGridOfTheTerrainModule)
{
    TerrainData& data = NewData();
    EXPECT_STREQ("Terrain", data.GetType()->module);
    EXPECT_EQ(156, data.GetType()->persistentTypeID);
    EXPECT_EQ(1, data.GetHeightmap().GetLevels());
    EXPECT_EQ(33, data.GetHeightmap().GetWidth());
    EXPECT_EQ(33, data.GetHeightmap().GetHeight());
    EXPECT_TRUE(data.GetUsers().empty());
}

TEST_F(TerrainDataTest, UsersAreASetAndHearEveryChange)
{
    TerrainData& data = NewData();
    RecordingTerrain& a = m_Terrains[0];
    RecordingTerrain& b = m_Terrains[1];
    a.data = b.data = &data;
    GameObject& go = NewListenerObject();
    a.gameObject = &go;
    EXPECT_TRUE(data.AddUser(&a));
    EXPECT_FALSE(data.AddUser(&a));
    EXPECT_TRUE(data.AddUser(&b));
    EXPECT_EQ(2u, data.GetUsers().size());
    RecordingTerrain& stranger = m_Terrains[2];
    EXPECT_FALSE(data.RemoveUser(&stranger));
    EXPECT_EQ(2u, data.GetUsers().size());

    // A tree at height 0.9 on flat ground at 0.25 of the terrain's height.
    data.GetTreeDatabase().GetTreePrototypes().push_back(TreePrototype());
    data.GetTreeDatabase().GetTreeInstances().push_back(Tree(0.5f, 0.9f, 0.5f, 0));
    Heightmap& heightmap = data.GetHeightmap();
    for (int z = 0; z < 33; ++z)
        for (int x = 0; x < 33; ++x)
            heightmap.SetRawHeight(x, z, 32766 / 4);

    // Tree instances alone move no tree.
    data.NotifyUsers(kTerrainChangedTreeInstances);
    EXPECT_EQ((std::vector<uint32_t>{2}), a.flags);
    EXPECT_EQ((std::vector<float>{0.9f}), a.firstTreeY);

    // New heights: the trees go back on the ground before anyone hears 0x23.
    data.NotifyUsers(kTerrainChangedHeightmap | kTerrainChangedHeightmapResolution);
    EXPECT_EQ((std::vector<uint32_t>{2, 0x23}), a.flags);
    EXPECT_EQ((std::vector<uint32_t>{2, 0x23}), b.flags);
    ASSERT_EQ(2u, a.firstTreeY.size());
    EXPECT_NEAR(0.25f, a.firstTreeY[1], 1e-4f);
    // Only the user with a game object sends the message.
    EXPECT_EQ((std::vector<int>{2, 0x23}), static_cast<TerrainChangeListener*>(go.QueryComponentByType(TypeOf<TerrainChangeListener>()))->heard);

    EXPECT_TRUE(data.RemoveUser(&a));
    data.NotifyUsers(kTerrainChangedFlushEverythingImmediately);
    EXPECT_EQ(2u, a.flags.size());
    EXPECT_EQ(8u, b.flags.back());
}

TEST_F(TerrainDataTest, ATerrainEnabledBeforeItsDataLoadedBecomesAUser)
{
    TerrainData& data = NewData();
    RecordingTerrain& early = m_Terrains[0];
    RecordingTerrain& other = m_Terrains[1];
    early.dataID = data.GetInstanceID();
    other.dataID = data.GetInstanceID() + 2;
    GetActiveTerrainList().push_back(&early);
    GetActiveTerrainList().push_back(&other);
    data.AwakeFromLoad(kDidLoadFromDisk);
    ASSERT_EQ(1u, data.GetUsers().size());
    EXPECT_EQ(&early, data.GetUsers()[0]);
    EXPECT_EQ((std::vector<uint32_t>{8}), early.flags);
    EXPECT_TRUE(other.flags.empty());
    // Loading again keeps one entry.
    data.AwakeFromLoad(kDidLoadFromDisk);
    EXPECT_EQ(1u, data.GetUsers().size());
}

TEST_F(TerrainDataTest, ValidationClampsTreesAndDropsUnknownPrototypes)
{
    TerrainData& data = NewData();
    TreeDatabase& trees = data.GetTreeDatabase();
    trees.GetTreePrototypes().resize(2);
    for (const TreeInstance& tree : {Tree(-0.5f, 2.0f, 0.3f, 0), Tree(0.1f, 0.1f, 0.1f, 5), Tree(0.2f, 0, 0, 1),
                                     Tree(0.3f, 0, 0, 5), Tree(0.4f, 0, 0, -1), Tree(0.5f, 0, 0, 2)})
        trees.GetTreeInstances().push_back(tree);
    LogCapture log;
    trees.ValidateTrees();
    ASSERT_EQ(2u, trees.GetTreeInstances().size());
    const Vector3f first = trees.GetTreeInstances()[0].position;
    EXPECT_EQ(0.0f, first.x);
    EXPECT_EQ(1.0f, first.y);
    EXPECT_FLOAT_EQ(0.3f, first.z);
    EXPECT_FLOAT_EQ(0.2f, trees.GetTreeInstances()[1].position.x);
    // One error per distinct index, ascending, the last instance's index among them.
    std::vector<std::string> errors;
    for (const LogCapture::Entry& entry : log.Entries())
    {
        errors.push_back(entry.message);
        EXPECT_EQ(data.GetInstanceID(), entry.instanceID);
    }
    EXPECT_EQ((std::vector<std::string>{"Tree removed: invalid prototype -1", "Tree removed: invalid prototype 2",
                                        "Tree removed: invalid prototype 5"}),
              errors);
}

TEST_F(TerrainDataTest, DestructionIsAnnouncedToUsers)
{
    TerrainData* data = TerrainData::CreateFromCode();
    RecordingTerrain user;
    data->AddUser(&user);
    DestroyObjectHighLevel(data);
    EXPECT_EQ((std::vector<uint32_t>{0x100}), user.flags);
}
} // namespace
