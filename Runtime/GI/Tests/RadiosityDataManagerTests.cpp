// The store of loaded GI data: pending records per scene, commits, unloads by set and by use, the albedo data made
// on first use, and every kit block going back.

#include "Platform/Enlighten/EnlightenMaterials.h"
#include "Platform/Enlighten/EnlightenPayloads.h"
#include "Runtime/GI/RadiosityDataManager.h"
#include "Runtime/GI/Tests/GIDataFixture.h"
#include "Tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

namespace
{
namespace radiositystoretest
{
// Loads baked records from the fixture's folder so the tests can hand them to a store. Each load
// makes a record with kit blocks of its own, even for a hash loaded before, so two loads of one
// system are two copies that must each be given back. The tests follow those blocks through
// m_Allocator, by their request text and by the number still live.
class RadiosityDataStoreTest : public GIDataFixture
{
protected:
    RadiosityData LoadSystem(size_t system)
    {
        RadiosityData data;
        // EXPECT rather than ASSERT, because the ASSERT macros need a function returning void. A
        // failed load is reported and the test goes on with whatever the record holds.
        EXPECT_TRUE(LoadRadiosityData(Folder(), m_Data.systemHashes[system], data));
        return data;
    }
    ProbeSetData LoadProbeSet(size_t probeSet)
    {
        ProbeSetData data;
        EXPECT_TRUE(LoadProbeSetData(Folder(), m_Data.probeSetHashes[probeSet], data));
        return data;
    }
    static void Fill(SortedHashArray<Hash128>& set, const std::vector<Hash128>& hashes)
    {
        // Cleared first, so one set can be filled again with another request. Duplicates in the
        // list are passed on as they are.
        set.Clear();
        for (const Hash128& hash : hashes)
            set.Add(hash);
    }
};

TEST_F(RadiosityDataStoreTest, ScenesCommitTheirPendingRecordsOnceAndUnloadingReleasesOnlyTheSurvivor)
{
    RadiosityDataManager store;
    const Hash128& system = m_Data.systemHashes[0];
    const Hash128& probeSet = m_Data.probeSetHashes[0];
    // Kept beside the store to recognise this copy later by its pointer. The store takes over the
    // blocks, so the test must not release `first` itself.
    const RadiosityData first = LoadSystem(0);
    store.AddPendingSystem(1, first);
    store.AddPendingSystem(2, LoadSystem(0));
    store.AddPendingProbeSet(1, LoadProbeSet(0));
    store.AddPendingProbeSet(2, LoadProbeSet(0));
    // Counted with both scenes' copies pending, before any commit can drop a duplicate.
    const size_t live = m_Allocator.LiveBlocks();

    // The steps build on each other: each runs on the store as the one before left it, so their
    // order matters. The release counts are running totals, not counts per step.
    const struct Step
    {
        const char* name;
        void (*run)(RadiosityDataManager& store, const Hash128& system, const Hash128& probeSet);
        bool committed;
        size_t systemCopiesReleased;
        size_t probeCopiesReleased;
    } steps[] = {
        {"a scene without pending records",
         [](RadiosityDataManager& s, const Hash128&, const Hash128&) { s.CommitScene(7); }, false, 0, 0},
        {"the first scene", [](RadiosityDataManager& s, const Hash128&, const Hash128&) { s.CommitScene(1); }, true, 0,
         0},
        {"the second scene, holding the same data",
         [](RadiosityDataManager& s, const Hash128&, const Hash128&) { s.CommitScene(2); }, true, 1, 1},
        {"committing the second scene again",
         [](RadiosityDataManager& s, const Hash128&, const Hash128&) { s.CommitScene(2); }, true, 1, 1},
        {"unloading hashes never committed",
         [](RadiosityDataManager& s, const Hash128&, const Hash128&)
         {
             // These hashes match nothing in the store, so the record stays committed and the
             // totals stay at 1.
             s.UnloadSystem(Hash128::FromHalves(5, 5));
             s.UnloadProbeSet(Hash128::FromHalves(6, 6));
         },
         true, 1, 1},
        {"unloading the survivors",
         [](RadiosityDataManager& s, const Hash128& sys, const Hash128& probes)
         {
             s.UnloadSystem(sys);
             s.UnloadProbeSet(probes);
         },
         false, 2, 2},
    };
    for (const Step& step : steps)
    {
        SCOPED_TRACE(step.name);
        step.run(store, system, probeSet);
        EXPECT_EQ(store.FindSystem(system) != nullptr, step.committed);
        EXPECT_EQ(store.FindProbeSet(probeSet) != nullptr, step.committed);
        EXPECT_EQ(store.GetLoadedSystemHashes().size(), step.committed ? 1u : 0u);
        EXPECT_EQ(store.GetLoadedProbeSetHashes().size(), step.committed ? 1u : 0u);
        // Each system copy has one block with this text, so its frees count the copies released: 0
        // after the first commit, 1 when the second scene's duplicate goes, 2 when the survivor is
        // unloaded.
        EXPECT_EQ(m_Allocator.CountFrees("InputWorkspace inputWorkspace"), step.systemCopiesReleased);
        EXPECT_EQ(m_Allocator.CountFrees("RadProbeSetCore probeSet"), step.probeCopiesReleased);
        // The first scene's copy is the one kept.
        if (step.committed)
        {
            EXPECT_EQ(store.FindSystem(system)->inputWorkspace, first.inputWorkspace);
        }
        if (step.systemCopiesReleased == 0)
        {
            // As long as no copy was released, a commit must neither add nor free blocks; it only
            // moves the records from pending to loaded.
            EXPECT_EQ(m_Allocator.LiveBlocks(), live);
        }
    }
    // The store is still alive here, so the unload calls themselves gave everything back, not its
    // destructor.
    EXPECT_EQ(m_Allocator.LiveBlocks(), 0u);
}

TEST_F(RadiosityDataStoreTest, UnloadingWhatIsNotRequestedComparesTheSetsFirstAndUnloadsTheRestInHashOrder)
{
    const Hash128 a = m_Data.systemHashes[0], b = m_Data.systemHashes[1];
    const Hash128 other = Hash128::FromHalves(77, 78);
    const struct
    {
        const char* name;
        // The first list has five entries for two loaded systems, so comparing entry counts alone
        // would wrongly report a difference.
        std::vector<Hash128> requested;
        // Counts loaded systems that went, not differences between the sets: with {other, b} only
        // a is unloaded, and the hash never loaded adds nothing.
        size_t unloaded;
        std::vector<Hash128> left;
    } cases[] = {
        {"the loaded set in another order, with duplicates", {b, a, b, a, a}, 0, {a, b}},
        {"one of them and one never loaded", {other, b}, 1, {b}},
        {"nothing", {}, 2, {}},
    };
    for (const auto& test : cases)
    {
        SCOPED_TRACE(test.name);
        RadiosityDataManager store;
        store.AddPendingSystem(3, LoadSystem(1));
        store.AddPendingSystem(3, LoadSystem(0));
        store.CommitScene(3);
        SortedHashArray<Hash128> requested;
        Fill(requested, test.requested);
        EXPECT_EQ(store.UnloadSystemsNotIn(requested), test.unloaded);
        for (const Hash128& hash : {a, b})
        {
            const bool kept = std::find(test.left.begin(), test.left.end(), hash) != test.left.end();
            EXPECT_EQ(store.FindSystem(hash) != nullptr, kept);
            // The list of loaded hashes must agree with the lookup after each unload.
            EXPECT_EQ(store.GetLoadedSystemHashes().Find(hash) != store.GetLoadedSystemHashes().end(), kept);
        }

        store.AddPendingProbeSet(4, LoadProbeSet(0));
        store.CommitScene(4);
        SortedHashArray<Hash128> probeRequest;
        // The loaded probe set requested twice still counts as the same set, so nothing is
        // unloaded.
        Fill(probeRequest, {m_Data.probeSetHashes[0], m_Data.probeSetHashes[0]});
        EXPECT_EQ(store.UnloadProbeSetsNotIn(probeRequest), 0u);
        // The case's hashes are system hashes, an unknown one or none at all. None names the probe
        // set, so it is unloaded in all three cases.
        Fill(probeRequest, test.requested);
        EXPECT_EQ(store.UnloadProbeSetsNotIn(probeRequest), 1u);
        EXPECT_EQ(store.FindProbeSet(m_Data.probeSetHashes[0]), nullptr);
    }
}

TEST_F(RadiosityDataStoreTest, RecordsTheKitNoLongerHoldsAreUnloadedAndPendingOnesAreReleasedWithTheStore)
{
    // Answers for the kit and notes each question, which lets the test check both what was asked
    // and in which order.
    struct Users : IRadiosityDataUsers
    {
        std::vector<Hash128> asked;
        Hash128 held;
        bool IsSystemRegistered(const Hash128& hash) override
        {
            asked.push_back(hash);
            return hash == held;
        }
        bool IsProbeSetRegistered(const Hash128& hash) override
        {
            asked.push_back(hash);
            return false;
        }
    } users;
    {
        // The inner scope ends the store's life before the last check of live blocks. At that
        // point it holds one committed system, plus a system and a probe set still pending.
        RadiosityDataManager store;
        store.AddPendingSystem(1, LoadSystem(0));
        store.AddPendingSystem(1, LoadSystem(1));
        store.AddPendingProbeSet(1, LoadProbeSet(0));
        store.CommitScene(1);
        users.held = m_Data.systemHashes[1];
        // Both calls write to the same list, so the probe set's hash must come after the two
        // system hashes.
        store.UnloadSystemsNotInUse(users);
        store.UnloadProbeSetsNotInUse(users);
        // Asked in key order: the first 64-bit word, then the second.
        std::vector<Hash128> order = {m_Data.systemHashes[0], m_Data.systemHashes[1]};
        // Either system may have the smaller hash, so the expected order is made with the store's
        // own comparison.
        if (RadiosityDataManager::HashLess()(order[1], order[0]))
            std::swap(order[0], order[1]);
        order.push_back(m_Data.probeSetHashes[0]);
        // Equality also proves that each loaded hash is asked about exactly once.
        EXPECT_EQ(users.asked, order);
        EXPECT_EQ(store.FindSystem(m_Data.systemHashes[0]), nullptr);
        EXPECT_NE(store.FindSystem(m_Data.systemHashes[1]), nullptr);
        EXPECT_EQ(store.FindProbeSet(m_Data.probeSetHashes[0]), nullptr);

        // Left pending and committed at the end: the store gives both back.
        store.AddPendingSystem(9, LoadSystem(0));
        store.AddPendingProbeSet(9, LoadProbeSet(0));
    }
    EXPECT_EQ(m_Allocator.LiveBlocks(), 0u);
}

TEST_F(RadiosityDataStoreTest, ASystemMissingOneFileIsNotLoadedAndWhatWasReadGoesBack)
{
    std::remove(FilePath(SystemFile(1, gi_data_source::kKindMaterialData)).c_str());
    LogCapture log;
    RadiosityData data;
    EXPECT_FALSE(LoadRadiosityData(Folder(), m_Data.systemHashes[1], data));
    // After a failed load the record holds no pointers to these blocks, so the caller has nothing
    // to release.
    EXPECT_EQ(data.inputWorkspace, nullptr);
    EXPECT_EQ(data.systemCore, nullptr);
    EXPECT_EQ(log.Count("Failed opening GI file at relative path: '" +
                        m_Data.files[SystemFile(1, gi_data_source::kKindMaterialData)].relativePath),
              1);
    // A count above zero shows that the input workspace had already been read when the missing
    // file was met, and was then given back.
    EXPECT_GT(m_Allocator.CountFrees("InputWorkspace inputWorkspace"), 0u);

    std::remove(FilePath(ProbeSetFile(0, gi_data_source::kKindProbeSetPositions)).c_str());
    ProbeSetData probes;
    EXPECT_FALSE(LoadProbeSetData(Folder(), m_Data.probeSetHashes[0], probes));
    EXPECT_EQ(probes.probeSetCore, nullptr);
}

TEST_F(RadiosityDataStoreTest, AlbedoDataIsMadeOnFirstUseAtHalfTheOutputSizeAndOnlyFromCompleteData)
{
    // A system without its material data makes nothing.
    RadiosityData partial = LoadSystem(0);
    ReleaseClusterAlbedoWorkspaceMaterialData(partial.materialData);
    // Cleared because the block has just been released by hand; the record is still released as a
    // whole below.
    partial.materialData = nullptr;
    // Drops the requests made by loading, so the check below sees only what the getters ask for.
    m_Allocator.Forget();
    EXPECT_EQ(partial.GetAlbedoBuffer(), nullptr);
    EXPECT_EQ(partial.GetEmissiveTextureData(), nullptr);
    EXPECT_TRUE(m_Allocator.Requests().empty());
    partial.Release();

    // A system of output 64 x 32.
    gi_data_source::Scene scene;
    scene.scenePath = "Assets/Scenes/Wide.zorva";
    scene.atlases.push_back(64);
    gi_data_source::System system;
    system.name = "Wide";
    // Width and height differ so that swapping them would show in the halved size, 32 x 16.
    system.outputWidth = 64;
    system.outputHeight = 32;
    gi_data_source::Surface surface;
    surface.edgeU = Vector3f(1.0f, 0.0f, 0.0f);
    surface.edgeV = Vector3f(0.0f, 0.0f, -1.0f);
    // 3 x 2 texels give the six points whose colours are checked at the end.
    surface.texelsU = 3;
    surface.texelsV = 2;
    surface.outputX = 10;
    surface.outputY = 20;
    system.surfaces.push_back(surface);
    system.materials.push_back(Hash128::FromHalves(9, 9));
    scene.systems.push_back(system);
    gi_data_source::SceneData wide;
    EnlightenSceneMapping mapping;
    std::string error;
    ASSERT_TRUE(gi_data_source::BakeScene(scene, wide, mapping, error)) << error;
    ASSERT_TRUE(gi_data_source::WriteSceneData(wide, m_Folder.Path(), error)) << error;
    RadiosityData data;
    ASSERT_TRUE(LoadRadiosityData(core::string(m_Folder.Path(wide.folder).c_str()), wide.systemHashes[0], data));

    m_Allocator.Forget();
    // This first getter call makes all five blocks, not just the albedo texture.
    uint8_t* albedo = data.GetAlbedoTextureData();
    ASSERT_NE(albedo, nullptr);
    int32_t width = 0, height = 0;
    ASSERT_TRUE(data.GetAlbedoTextureSize(width, height));
    EXPECT_EQ(width, 32);
    EXPECT_EQ(height, 16);
    size_t albedoBytes = 0, emissiveBytes = 0;
    for (const GIKitAllocator::Request& request : m_Allocator.Requests())
    {
        EXPECT_EQ(request.alignment, 16u) << request.text;
        if (request.text == "width * height * sizeA 16")
            albedoBytes = request.size;
        if (request.text == "width * height * sizeE 16")
            emissiveBytes = request.size;
    }
    // 32 x 16 texels are 512: at 4 bytes each the albedo takes 2048, at 8 bytes each the emissive
    // takes 4096.
    EXPECT_EQ(albedoBytes, 2048u);
    EXPECT_EQ(emissiveBytes, 4096u);
    EXPECT_EQ(m_Allocator.Requests().size(), 5u);
    EXPECT_EQ(std::vector<uint8_t>(albedo, albedo + 2048), std::vector<uint8_t>(2048, 0));
    // Made once: the other fields come without new requests.
    EXPECT_NE(data.GetEmissiveBuffer(), nullptr);
    EXPECT_NE(data.GetDynamicMaterialWorkspace(), nullptr);
    EXPECT_EQ(m_Allocator.Requests().size(), 5u);

    // The kit reads each point's albedo at its output texel halved: the points lie at x 10 to 12, y 20 and 21.
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
        {
            uint8_t* texel = albedo + (size_t(y) * size_t(width) + size_t(x)) * 4;
            // The colour encodes the texel's position, so a colour read back tells which texel it
            // came from. The largest values, 31 * 8 = 248 and 15 * 16 = 240, still fit a byte.
            texel[0] = uint8_t(x * 8);
            texel[1] = uint8_t(y * 16);
            texel[2] = 255;
            texel[3] = 255;
        }
    const Enlighten::InputTexture texture{albedo, width, height, width * 4};
    ASSERT_TRUE(Enlighten::InitialiseAlbedoBufferFromTexture(data.GetDynamicMaterialWorkspace(), data.materialData,
                                                             texture, 1, data.GetAlbedoBuffer()));
    Enlighten::BufferColours colours;
    ASSERT_TRUE(Enlighten::GetAlbedoColours(data.albedoBuffer, colours));
    // Filling the buffer from the texture does not count as an update; only the call below raises
    // the count to 1.
    EXPECT_EQ(colours.updateCount, 0u);
    ASSERT_TRUE(Enlighten::UpdateAlbedoBuffer(data.dynamicMaterialWorkspace, data.materialData, data.albedoBuffer));
    ASSERT_TRUE(Enlighten::GetAlbedoColours(data.albedoBuffer, colours));
    ASSERT_EQ(colours.pointCount, 6);
    EXPECT_EQ(colours.updateCount, 1u);
    // Halving drops the remainder: x 10, 11, 12 become 5, 5, 6, and y 20 and 21 both become 10.
    // Points run along x first, then y.
    const int32_t expectedX[6] = {5, 5, 6, 5, 5, 6}, expectedY[6] = {10, 10, 10, 10, 10, 10};
    for (int32_t i = 0; i < 6; ++i)
    {
        // The first point, for example, reads texel (5, 10): red 40 / 255 and green 160 / 255.
        EXPECT_FLOAT_EQ(colours.colours[i][0], float(expectedX[i] * 8) / 255.0f) << i;
        EXPECT_FLOAT_EQ(colours.colours[i][1], float(expectedY[i] * 16) / 255.0f) << i;
    }
    data.Release();
    for (const char* text :
         {"dynamicMaterialWorkspace", "albedoBuffer", "emissiveBuffer", "albedoTextureData", "emissiveTextureData"})
        EXPECT_EQ(m_Allocator.CountFrees(text), 1u) << text;
    EXPECT_EQ(data.albedoBuffer, nullptr);
    // Release clears the pointers but keeps the hash, so the record can still be identified.
    EXPECT_EQ(data.systemHash, wide.systemHashes[0]);
}
} // namespace radiositystoretest
} // namespace
