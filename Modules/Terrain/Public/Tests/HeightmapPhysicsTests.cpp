// The heightmap's physics height field: nothing without a physics module; with one, samples handed over
// column by column, cooked once and kept, rebuilt with new resolutions and loads, and the colliders on the
// heightmap's list asked to make their shapes again.

#include "Modules/Terrain/Public/Heightmap.h"
#include "Runtime/Interfaces/IPhysics.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace
{
// A physics module that keeps a copy of every description it cooks and hands out distinct tokens.
class RecordingPhysics : public IPhysics
{
public:
    // One cooking request: the description as it came, with its samples pointer cleared, and the
    // sample values copied into a vector of their own.
    struct Cooked
    {
        PhysicsHeightFieldDesc desc;
        std::vector<PhysicsHeightFieldSample> samples;
    };

    // Installs itself as the global physics module for its lifetime. The tests declare it before
    // their heightmap, so it is destroyed after it and can still take back the height field.
    RecordingPhysics() { SetIPhysics(this); }
    ~RecordingPhysics() override { SetIPhysics(nullptr); }
    Vector3f GetGravity() override { return Vector3f(0.0f, -9.81f, 0.0f); }

    physx::PxHeightField* CreateHeightField(const PhysicsHeightFieldDesc& desc) override
    {
        Cooked cooked;
        cooked.desc = desc;
        const char* bytes = reinterpret_cast<const char*>(desc.samples);
        // Samples are found by the stride in bytes, not by the struct's size: with a stride of 4,
        // sample 33 starts at byte 132.
        for (size_t i = 0; i < size_t(desc.rows) * desc.columns; ++i)
            cooked.samples.push_back(*reinterpret_cast<const PhysicsHeightFieldSample*>(bytes + i * desc.sampleStride));
        cooked.desc.samples = nullptr; // freed after the call
        // The request is recorded before the refusal check, so a refused one counts too and uses
        // up a token number.
        cooks.push_back(cooked);
        if (refuse)
            return nullptr;
        physx::PxHeightField* field = Token(cooks.size());
        live.push_back(field);
        return field;
    }
    void ReleaseHeightField(physx::PxHeightField* field) override
    {
        auto it = std::find(live.begin(), live.end(), field);
        // A failed assertion returns from here, so erase is never given the end iterator.
        ASSERT_NE(live.end(), it) << "released a height field that is not live";
        live.erase(it);
    }

    // A made-up address that is only compared, never dereferenced. Numbering starts at 1, since 0
    // would give a null pointer: the first token is 16, the second 32.
    static physx::PxHeightField* Token(size_t n) { return reinterpret_cast<physx::PxHeightField*>(n * 16); }

    std::vector<Cooked> cooks;
    std::vector<physx::PxHeightField*> live;
    bool refuse = false;
};

// A terrain collider: making its shape takes the current height field and moves it to the list's front.
struct RecordingCollider final : HeightmapCollider
{
    explicit RecordingCollider(Heightmap& map) : heightmap(map) {}
    // Records the field it gets, null included, so the length of shapes is the number of times it
    // was asked. Adding itself again changes the list while the heightmap may be walking it.
    void CreateShapeFromHeightmap() override
    {
        shapes.push_back(heightmap.GetPhysicsHeightField());
        heightmap.AddCollider(*this);
    }
    Heightmap& heightmap;
    std::vector<physx::PxHeightField*> shapes;
};

TEST(HeightmapPhysics, WithoutAPhysicsModuleThereIsNoHeightField)
{
    // Engine fixtures run earlier in this program leave their physics module installed.
    IPhysics* installed = GetIPhysics();
    SetIPhysics(nullptr);
    Heightmap heightmap(nullptr);
    heightmap.SetResolution(33);
    RecordingCollider collider(heightmap);
    heightmap.AddCollider(collider);
    EXPECT_EQ(nullptr, heightmap.GetPhysicsHeightField());
    EXPECT_FALSE(heightmap.CreatePhysicsHeightField());
    heightmap.PostLoad();
    // Loading still asks the collider once, and what it then finds is a null field.
    EXPECT_EQ(std::vector<physx::PxHeightField*>{nullptr}, collider.shapes);
    // Puts back the module that was installed on entry, for the tests that run after this one.
    SetIPhysics(installed);
}

TEST(HeightmapPhysics, SamplesGoOverColumnByColumnAndAreCookedOnce)
{
    RecordingPhysics physics;
    Heightmap heightmap(nullptr);
    heightmap.SetResolution(33);
    for (int z = 0; z < 33; ++z)
        for (int x = 0; x < 33; ++x)
            heightmap.SetRawHeight(x, z, int16_t(x * 100 - z * 3 - 1000));
    EXPECT_TRUE(physics.cooks.empty()) << "a new resolution cooks only a height field that exists";

    physx::PxHeightField* field = heightmap.GetPhysicsHeightField();
    ASSERT_EQ(RecordingPhysics::Token(1), field);
    // Asking twice returns the same field, and the single cook checked below shows that it was
    // kept.
    EXPECT_EQ(field, heightmap.GetPhysicsHeightField());
    ASSERT_EQ(1u, physics.cooks.size());

    const RecordingPhysics::Cooked& cooked = physics.cooks[0];
    EXPECT_EQ(33u, cooked.desc.rows);
    EXPECT_EQ(33u, cooked.desc.columns);
    EXPECT_EQ(4u, cooked.desc.sampleStride);
    EXPECT_EQ(-heightmap.GetThickness(), cooked.desc.thickness);
    EXPECT_EQ(4.0f, cooked.desc.convexEdgeThreshold);
    EXPECT_EQ(0u, cooked.desc.flags);
    for (int x = 0; x < 33; ++x)
        for (int z = 0; z < 33; ++z)
        {
            // z runs fastest in the cooked order: the sample for x = 1, z = 0 is at index 33,
            // right after the 33 samples of x = 0.
            const PhysicsHeightFieldSample& sample = cooked.samples[x * 33 + z];
            ASSERT_EQ(heightmap.GetRawHeight(x, z), sample.height) << x << ", " << z;
            ASSERT_EQ(0x80, sample.materialIndex0);
            ASSERT_EQ(0, sample.materialIndex1);
        }
}

TEST(HeightmapPhysics, NewResolutionsAndLoadsRebuildTheFieldForEveryListedCollider)
{
    RecordingPhysics physics;
    Heightmap heightmap(nullptr);
    heightmap.SetResolution(33);
    RecordingCollider first(heightmap), second(heightmap);
    first.CreateShapeFromHeightmap();
    second.CreateShapeFromHeightmap();
    // Both colliders share one field, cooked when the first asked for it.
    ASSERT_EQ(1u, physics.cooks.size());

    heightmap.SetResolution(65);
    ASSERT_EQ(2u, physics.cooks.size());
    EXPECT_EQ(65u, physics.cooks[1].desc.rows);
    // Only the new field is live, so the one for 33 samples was released.
    EXPECT_EQ(std::vector<physx::PxHeightField*>{RecordingPhysics::Token(2)}, physics.live);
    // Each collider re-linking itself while the list is walked is asked exactly once.
    const std::vector<physx::PxHeightField*> afterResize{RecordingPhysics::Token(1), RecordingPhysics::Token(2)};
    EXPECT_EQ(afterResize, first.shapes);
    EXPECT_EQ(afterResize, second.shapes);
    // Still two entries: adding a collider that is already listed moves it and does not list it
    // twice.
    EXPECT_EQ(2u, heightmap.GetColliders().size_slow());

    // Loading cooks again even though the resolution is unchanged, and each collider is asked a
    // third time.
    heightmap.PostLoad();
    EXPECT_EQ(std::vector<physx::PxHeightField*>{RecordingPhysics::Token(3)}, physics.live);
    EXPECT_EQ(3u, first.shapes.size());
    EXPECT_EQ(RecordingPhysics::Token(3), second.shapes.back());
}

TEST(HeightmapPhysics, ARefusedFieldIsAskedForAgainAndDestructionReleasesAndUnlinks)
{
    RecordingPhysics physics;
    RecordingCollider* collider = nullptr;
    {
        Heightmap heightmap(nullptr);
        heightmap.SetResolution(33);
        physics.refuse = true;
        // A refusal is not remembered as the result, so the next call asks the module again. It
        // gets token 2 because the refused request was number 1.
        EXPECT_EQ(nullptr, heightmap.GetPhysicsHeightField());
        physics.refuse = false;
        EXPECT_EQ(RecordingPhysics::Token(2), heightmap.GetPhysicsHeightField());
        EXPECT_EQ(2u, physics.cooks.size());

        // Allocated on the heap so that it outlives the heightmap. After the block its heightmap
        // reference is dangling, so only its list node is looked at.
        collider = new RecordingCollider(heightmap);
        heightmap.AddCollider(*collider);
    }
    // The heightmap's destructor gave its field back to the module and took the collider off its
    // list.
    EXPECT_TRUE(physics.live.empty());
    EXPECT_FALSE(collider->GetHeightmapNode().IsInList());
    delete collider; // after its heightmap: finds itself unlinked
}
} // namespace
