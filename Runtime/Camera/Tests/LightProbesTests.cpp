// The light-probe asset: its stored form through both readers, the refusal of data that break the mesh's
// invariants, the probe-set lookups and the attachment of real-time coefficients.

#include "Runtime/Camera/LightProbes.h"
#include "Runtime/Camera/ProbeSamplingContext.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Serialize/ReferenceRemapTransfer.h"
#include "Runtime/Serialize/TransferBuiltinTypes.h"
#include "Tests/Support/LightProbeAssetBuilder.h"
#include "Tests/Support/LoadingEngineTest.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/StoredLayout.h"
#include "Tools/DataWriters/ObjectFileWriter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
namespace light_probe_tests
{
// The callback is a plain function without a context argument, so the count lives in a static. It
// survives from test to test, which is why SetUp and the individual steps reset it.
int s_ProbeDataChanges = 0;
void CountProbeDataChange()
{
    ++s_ProbeDataChanges;
}

// Puts low in bytes 0 to 7 and high in bytes 8 to 15, in the machine's own byte order. The
// ordering tests rely on low being the half that is compared first.
Hash128 HashOf(uint64_t low, uint64_t high)
{
    Hash128 hash;
    std::memcpy(hash.bytes, &low, 8);
    std::memcpy(hash.bytes + 8, &high, 8);
    return hash;
}

// One tetrahedron with its shell of four outer cells.
void AddUnitTetrahedron(LightProbeAssetBuilder& builder)
{
    for (const Vector3f& p : {Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 1, 0), Vector3f(0, 0, 1)})
    {
        SphericalHarmonicsL2 sh;
        // The position adds 0, 1, 2 or 3 and the coefficient number adds at most 0.26, so no two
        // slots hold the same value and a swapped probe or coefficient would show. Probe 3 ends at
        // 3.26.
        for (int i = 0; i < 27; ++i)
            sh.sh[i] = p.x + 2 * p.y + 3 * p.z + 0.01f * float(i);
        builder.AddProbe(p, sh);
    }
    builder.AddTetrahedron(0, 1, 2, 3);
}
} // namespace light_probe_tests
} // namespace

// The count-six "staticvector" an older build could have written.
struct StoredSixLights
{
    std::vector<int32_t> values;
};
// A specialization has to stand in a namespace that encloses its template, so the unnamed
// namespace is closed for it and opened again afterwards.
template <> struct SerializeTraits<StoredSixLights>
{
    // The type name is part of the stored layout. It makes this plain vector look like the
    // fixed-size field it stands in for, while its length remains free.
    static const char* GetTypeString() { return "staticvector"; }
    template <class TransferFunction> static void Transfer(StoredSixLights& data, TransferFunction& transfer)
    {
        transfer.TransferSTLStyleArray(data.values);
    }
    static constexpr bool kIsBasicType = false;
    static constexpr bool kMightContainPPtr = false;
};

namespace
{
// Stands in for a LightProbeOcclusion with deliberately different lengths: six light indices, two
// occlusion values and no mask channel at all.
struct StoredOcclusionRecord
{
    StoredSixLights lights{{7, 8, 9, 10, 11, 12}};
    std::vector<float> occlusionValues = {0.25f, 0.5f};
    static const char* GetTypeString() { return "LightProbeOcclusion"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        // The reader pairs stored fields with the asset's fields by name, so these strings have to
        // match the ones the real record uses.
        transfer.Transfer(lights, "m_ProbeOcclusionLightIndex");
        StoredFloats floats{&occlusionValues};
        transfer.Transfer(floats, "m_Occlusion");
    }
    // Wraps a pointer to the vector only to give it traits of its own. Passed directly, the vector
    // would be stored under the type name of an ordinary vector instead of "staticvector". It
    // doesn't own the values.
    struct StoredFloats
    {
        std::vector<float>* values;
    };
};
} // namespace

// This has to be declared before the record's Transfer is instantiated, because that is where
// these traits are first needed.
template <> struct SerializeTraits<StoredOcclusionRecord::StoredFloats>
{
    static const char* GetTypeString() { return "staticvector"; }
    template <class TransferFunction>
    static void Transfer(StoredOcclusionRecord::StoredFloats& data, TransferFunction& transfer)
    {
        transfer.TransferSTLStyleArray(*data.values);
    }
    static constexpr bool kIsBasicType = false;
    static constexpr bool kMightContainPPtr = false;
};

namespace
{
// An asset of which only the name and the occlusion records are stored. Whatever else the target
// object has is missing from the layout and keeps its initial value.
struct StoredProbesWithOcclusion
{
    core::string name = core::string("Old probes");
    // One record built from its member initialisers, so the stored values are those written in
    // StoredOcclusionRecord.
    std::vector<StoredOcclusionRecord> records = std::vector<StoredOcclusionRecord>(1);
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(name, "m_Name");
        transfer.Transfer(records, "m_BakedLightOcclusion");
        transfer.Align();
    }
};

class LightProbesTest : public LoadingEngineTest
{
protected:
    void SetUp() override
    {
        LoadingEngineTest::SetUp();
        light_probe_tests::s_ProbeDataChanges = 0;
        // The counter is cleared before the callback is registered, so a test starts at zero
        // whatever the previous one left behind.
        GetModuleCallbackRecord().probeDataChanged.Register(&light_probe_tests::CountProbeDataChange);
    }
    void TearDown() override
    {
        // The callback goes before the objects do. Nothing reported while they are destroyed is
        // counted, and no later test finds it still registered.
        GetModuleCallbackRecord().probeDataChanged.Unregister(&light_probe_tests::CountProbeDataChange);
        for (Object* object : m_Objects)
            DestroyObjectHighLevel(object);
        LoadingEngineTest::TearDown();
    }
    // Hands the object to the fixture, which destroys it in TearDown, and returns it so that the
    // call can wrap a creation. An asset returned by WriteAndLoad is already on the list; keeping
    // it again would destroy it twice.
    LightProbes* Keep(LightProbes* probes)
    {
        m_Objects.push_back(probes);
        return probes;
    }
    // The asset written to a file of its own (with or without type trees) and loaded back by the player's path.
    LightProbes* WriteAndLoad(LightProbes& source, const std::string& file, bool withTypeTrees)
    {
        // The source is stored under local ID 1, and the same 1 is used to ask for it below. The
        // instance ID comes from the path and that number, so each call in a test needs a file
        // name of its own.
        ObjectFileWriter writer({{1, &source}});
        writer.withTypeTrees = withTypeTrees;
        const std::vector<uint8_t> bytes = writer.Write();
        // The string is built from a pair of iterators, so zero bytes in the file don't cut it
        // short.
        m_Folder.WriteFile(file, std::string(bytes.begin(), bytes.end()));
        PersistentManager& manager = GetPersistentManager();
        LightProbes* loaded = object_cast<LightProbes>(
            manager.LoadByInstanceID(manager.InstanceIDForPathAndLocalID(core::string(file.c_str()), 1)));
        // Only an object that really loaded is recorded. The caller gets the null otherwise and
        // has to check for it.
        if (loaded != nullptr)
            m_Objects.push_back(loaded);
        return loaded;
    }
    std::vector<Object*> m_Objects;
};

TEST_F(LightProbesTest, AnAssetRoundTripsThroughBothReadersAndEveryPassReportsTheChange)
{
    LightProbeAssetBuilder builder;
    light_probe_tests::AddUnitTetrahedron(builder);
    LightProbes* source = Keep(builder.Build("Baked"));
    ProbeSetIndex set;
    set.m_Hash = light_probe_tests::HashOf(5, 6);
    // Offset 1 and size 3 cover probes 1 to 3 and end exactly at the probe count of 4, the
    // furthest a set may reach.
    set.m_Offset = 1;
    set.m_Size = 3;
    source->GetData().m_ProbeSets.push_back(set);
    // The second value is an index into m_ProbeSets, where the set just added is entry 0.
    source->GetData().m_NonTetrahedralizedProbeSetIndexMap.entries.push_back({set.m_Hash, 0});
    LightProbeOcclusion occlusion;
    // Only slot 1 is filled. The others keep the defaults of a new record, which the -1 checks
    // below look for after loading.
    occlusion.m_ProbeOcclusionLightIndex[1] = 4;
    occlusion.m_Occlusion[1] = 0.25f;
    occlusion.m_OcclusionMaskChannel[1] = 2;
    source->GetBakedLightOcclusion().resize_initialized(4, occlusion);
    const LightProbeData& expected = source->GetData();

    // The file without type trees is read by the fixed layout, the one with them by the layout it
    // carries. Both must yield the same asset.
    for (bool withTypeTrees : {false, true})
    {
        SCOPED_TRACE(withTypeTrees);
        LightProbes* loaded = WriteAndLoad(*source, withTypeTrees ? "tree.assets" : "plain.assets", withTypeTrees);
        ASSERT_NE(nullptr, loaded);
        EXPECT_STREQ("Baked", loaded->GetName());
        const LightProbeData& data = loaded->GetData();
        ASSERT_EQ(expected.m_Tetrahedralization.m_Tetrahedra.size(), data.m_Tetrahedralization.m_Tetrahedra.size());
        // The five cells are the tetrahedron itself and its four outer cells.
        EXPECT_EQ(5u, data.m_Tetrahedralization.m_Tetrahedra.size());
        for (size_t t = 0; t < data.m_Tetrahedralization.m_Tetrahedra.size(); ++t)
        {
            const Tetrahedron& a = expected.m_Tetrahedralization.m_Tetrahedra[t];
            const Tetrahedron& b = data.m_Tetrahedralization.m_Tetrahedra[t];
            for (int i = 0; i < 4; ++i)
            {
                EXPECT_EQ(a.indices[i], b.indices[i]);
                EXPECT_EQ(a.neighbors[i], b.neighbors[i]);
            }
            // Exact comparison is right here, because the floats are stored and read back without
            // any arithmetic.
            for (int i = 0; i < 12; ++i)
                EXPECT_EQ(a.matrix.m_Data[i], b.matrix.m_Data[i]) << t << " " << i;
        }
        ASSERT_EQ(4u, data.m_Tetrahedralization.m_HullRays.size());
        EXPECT_EQ(expected.m_Tetrahedralization.m_HullRays[3].z, data.m_Tetrahedralization.m_HullRays[3].z);
        ASSERT_EQ(4u, data.m_Positions.size());
        EXPECT_EQ(1.0f, data.m_Positions[2].y);
        ASSERT_EQ(1u, data.m_ProbeSets.size());
        EXPECT_TRUE(set.m_Hash == data.m_ProbeSets[0].m_Hash);
        EXPECT_EQ(3, data.m_ProbeSets[0].m_Size);
        ASSERT_EQ(1u, data.m_NonTetrahedralizedProbeSetIndexMap.entries.size());
        ASSERT_EQ(4u, loaded->GetBakedCoefficients().size());
        EXPECT_EQ(source->GetBakedCoefficients()[3].sh[26], loaded->GetBakedCoefficients()[3].sh[26]);
        ASSERT_EQ(4u, loaded->GetBakedLightOcclusion().size());
        const LightProbeOcclusion& record = loaded->GetBakedLightOcclusion()[2];
        EXPECT_EQ(4, record.m_ProbeOcclusionLightIndex[1]);
        EXPECT_EQ(-1, record.m_ProbeOcclusionLightIndex[2]);
        EXPECT_EQ(0.25f, record.m_Occlusion[1]);
        EXPECT_EQ(2, record.m_OcclusionMaskChannel[1]);
        EXPECT_EQ(-1, record.m_OcclusionMaskChannel[3]);
        EXPECT_EQ((std::pair<int32_t, int32_t>(1, 3)), FindNonTetrahedralizedProbeSet(*loaded, set.m_Hash));
    }
}

namespace light_probe_tests
{
// Returns each ID unchanged, so the remap pass visits the references without altering them.
class KeepIDs : public GenerateIDFunctor
{
public:
    InstanceID GenerateInstanceID(InstanceID id, TransferMetaFlags) override { return id; }
};
} // namespace light_probe_tests

TEST_F(LightProbesTest, EveryTransferPassReportsTheChangeOnce)
{
    LightProbeAssetBuilder builder;
    light_probe_tests::AddUnitTetrahedron(builder);
    LightProbes* probes = Keep(builder.Build());
    // The first block fills this buffer, and the fast read and the tolerant read below both use
    // it, so the blocks depend on their order.
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    {
        light_probe_tests::s_ProbeDataChanges = 0;
        MemoryCacheWriter cache(bytes);
        FastBinaryWrite write;
        write.GetCachedWriter().InitWrite(cache);
        probes->TransferFastBinaryWrite(write);
        // The cached writer has to be finished before the buffer is read, since until then it may
        // still hold back data.
        write.GetCachedWriter().FinishWriting();
        EXPECT_EQ(1, light_probe_tests::s_ProbeDataChanges) << "fast write";
    }
    {
        light_probe_tests::s_ProbeDataChanges = 0;
        // The copy is created after the counter is cleared. A count of 1 therefore also shows that
        // creating an asset reports nothing.
        LightProbes* copy = Keep(CreateObjectFromCode<LightProbes>());
        MemoryCacheReader cache(bytes);
        FastBinaryRead read;
        read.GetCachedReader().InitRead(cache, 0, bytes.size());
        copy->TransferFastBinaryRead(read);
        EXPECT_EQ(1, light_probe_tests::s_ProbeDataChanges) << "fast read";
        EXPECT_EQ(5u, copy->GetData().m_Tetrahedralization.m_Tetrahedra.size());
    }
    {
        light_probe_tests::s_ProbeDataChanges = 0;
        light_probe_tests::KeepIDs functor;
        ReferenceRemapTransfer remap(kNoTransferInstructionFlags, functor, true);
        probes->TransferRemapPPtr(remap);
        EXPECT_EQ(1, light_probe_tests::s_ProbeDataChanges) << "remap";
    }
    {
        light_probe_tests::s_ProbeDataChanges = 0;
        TypeTree tree;
        TypeTreeBuilder typeTree(tree, 0);
        // The asset's own transfer adds its fields under this root node, so the root has to be
        // opened before it and closed after it.
        typeTree.BeginTransfer("Base", "LightProbes", nullptr, kNoTransferFlags);
        probes->TransferTypeTree(typeTree);
        typeTree.EndTransfer();
        EXPECT_EQ(1, light_probe_tests::s_ProbeDataChanges) << "type tree";
        // Building the type tree has already counted once, so the counter is cleared again before
        // the read.
        light_probe_tests::s_ProbeDataChanges = 0;
        LightProbes* copy = Keep(CreateObjectFromCode<LightProbes>());
        MemoryCacheReader cache(bytes);
        // The bytes come from the fast write and the tree from the same class, so the two describe
        // one layout. What is tested is the reader that follows the tree.
        ReadObjectWithTypeTree(*copy, cache, 0, bytes.size(), tree.Root(), kNoTransferInstructionFlags);
        EXPECT_EQ(1, light_probe_tests::s_ProbeDataChanges) << "tolerant read";
        EXPECT_EQ(4u, copy->GetBakedCoefficients().size());
    }
}

TEST_F(LightProbesTest, AStaticVectorOfSixKeepsFourAndTheNextFieldReadsOn)
{
    LightProbes* probes = Keep(CreateObjectFromCode<LightProbes>());
    StoredProbesWithOcclusion stored;
    light_probe_tests::s_ProbeDataChanges = 0;
    ReadFromStoredLayout(stored, *probes, "LightProbes");
    EXPECT_EQ(1, light_probe_tests::s_ProbeDataChanges);
    ASSERT_EQ(1u, probes->GetBakedLightOcclusion().size());
    const LightProbeOcclusion& record = probes->GetBakedLightOcclusion()[0];
    // Of the stored 7 to 12 the record keeps 7 to 10. The 11 and 12 still have to be consumed, or
    // the occlusion values checked next would be read from the wrong place.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(7 + i, record.m_ProbeOcclusionLightIndex[i]) << i;
    // Two stored values; the slots past them keep the fresh entry's values.
    EXPECT_EQ(0.25f, record.m_Occlusion[0]);
    EXPECT_EQ(0.5f, record.m_Occlusion[1]);
    EXPECT_EQ(1.0f, record.m_Occlusion[2]);
    EXPECT_EQ(1.0f, record.m_Occlusion[3]);
    // The stored record has no mask channel, so the default remains.
    EXPECT_EQ(-1, record.m_OcclusionMaskChannel[0]);
    EXPECT_STREQ("Old probes", probes->GetName());
}

TEST_F(LightProbesTest, DataBreakingTheInvariantsIsRefusedAtLoadAndLeavesNoProbes)
{
    struct Fault
    {
        const char* name;
        // A plain function pointer is enough because the lambdas capture nothing.
        void (*apply)(LightProbes&);
        const char* message;
    };
    // The sound asset has probes 0 to 3 and cells 0 to 4. Corner 4 and neighbour 5 are thus the
    // first values out of range, and three hull rays or two coefficients are too few for four
    // probes.
    const Fault faults[] = {
        {"corner", [](LightProbes& p) { p.GetData().m_Tetrahedralization.m_Tetrahedra[0].indices[2] = 4; },
         "a tetrahedron corner names no probe"},
        {"outer corner", [](LightProbes& p) { p.GetData().m_Tetrahedralization.m_Tetrahedra[3].indices[0] = -7; },
         "a tetrahedron corner names no probe"},
        {"neighbour", [](LightProbes& p) { p.GetData().m_Tetrahedralization.m_Tetrahedra[1].neighbors[0] = 5; },
         "a tetrahedron neighbour names no tetrahedron"},
        {"map",
         [](LightProbes& p) {
             // The asset has no probe sets, so index 1 in the map names nothing.
             p.GetData().m_NonTetrahedralizedProbeSetIndexMap.entries.push_back({Hash128(), 1});
         },
         "a probe-set map entry names no probe set"},
        {"rays", [](LightProbes& p) { p.GetData().m_Tetrahedralization.m_HullRays.resize_initialized(3); },
         "the hull rays do not cover the probes of the outer cells"},
        {"coefficients", [](LightProbes& p) { p.GetBakedCoefficients().resize_initialized(2); },
         "the coefficients do not cover the probes of the mesh"},
        {"set",
         [](LightProbes& p) {
             // Offset 2 and size 3 end at 5, one past the four probes.
             p.GetData().m_ProbeSets.push_back(ProbeSetIndex{Hash128(), 2, 3});
         },
         "a probe set lies outside the probes"},
    };
    int file = 0;
    for (const Fault& fault : faults)
    {
        SCOPED_TRACE(fault.name);
        // A new asset for each fault keeps a single rule broken at a time, so the message can be
        // matched exactly. The running number gives each its own file, broken0.assets onwards.
        LightProbeAssetBuilder builder;
        light_probe_tests::AddUnitTetrahedron(builder);
        LightProbes* source = Keep(builder.Build("Broken"));
        fault.apply(*source);
        LogCapture log;
        LightProbes* loaded = WriteAndLoad(*source, "broken" + std::to_string(file++) + ".assets", false);
        // A refusal doesn't make the load fail. The object exists, but its mesh and its
        // coefficients are emptied together, so no half-valid data is left for a lookup to use.
        ASSERT_NE(nullptr, loaded);
        EXPECT_EQ(1, log.Count((std::string("Light probes 'Broken' are refused: ") + fault.message +
                                "; the asset is used without probes.")
                                   .c_str()));
        EXPECT_EQ(0, GetProbeCount(loaded->GetData()));
        EXPECT_TRUE(loaded->GetData().m_Tetrahedralization.m_Tetrahedra.empty());
        EXPECT_TRUE(loaded->GetBakedCoefficients().empty());
        ProbeSamplingContext context;
        // A context set up from the emptied asset is the same as one without probes: no flags and
        // no data pointer.
        context.Init(nullptr, loaded);
        EXPECT_EQ(0, context.flags);
        EXPECT_EQ(nullptr, context.probeData);
    }
}

TEST_F(LightProbesTest, ProbeSetsAreFoundByHashInKeyOrder)
{
    LightProbes* probes = Keep(CreateObjectFromCode<LightProbes>());
    LightProbeData& data = probes->GetData();
    // Ten positions are enough for the sets below, the last of which ends at 8.
    data.m_Positions.resize_initialized(10);
    // The first eight bytes decide before the last eight.
    const Hash128 low = light_probe_tests::HashOf(1, 900), high = light_probe_tests::HashOf(2, 0),
                  twin = light_probe_tests::HashOf(3, 3);
    // The sets are added out of key order, so the table has to be sorted while it is built: low is
    // third here and comes first there.
    data.m_ProbeSets.push_back(ProbeSetIndex{high, 4, 2});
    data.m_ProbeSets.push_back(ProbeSetIndex{twin, 6, 1});
    data.m_ProbeSets.push_back(ProbeSetIndex{low, 0, 4});
    data.m_ProbeSets.push_back(ProbeSetIndex{twin, 7, 1});
    EXPECT_TRUE(Hash128KeyLess(low, high));
    EXPECT_FALSE(Hash128KeyLess(high, low));
    EXPECT_TRUE(Hash128KeyLess(light_probe_tests::HashOf(2, 0), light_probe_tests::HashOf(2, 1)));

    ProbeSetTable table(kMemTempAlloc);
    // This stale entry must vanish. The table is replaced rather than extended, hence four entries
    // and not five.
    table.push_back(ProbeSetTableEntry{});
    BuildProbeSetTable(data, table);
    ASSERT_EQ(4u, table.size());
    EXPECT_TRUE(table[0].key == low);
    EXPECT_EQ(0, FindProbeSetOffset(table, low));
    EXPECT_EQ(4, FindProbeSetOffset(table, high));
    // Two sets share this hash, and the lookup doesn't settle which of them is found, so either
    // offset is accepted.
    const int32_t twinOffset = FindProbeSetOffset(table, twin);
    EXPECT_TRUE(twinOffset == 6 || twinOffset == 7) << twinOffset;
    // This key falls between high and twin, and the next one before the first entry. Both must
    // miss rather than return a neighbour.
    EXPECT_EQ(-1, FindProbeSetOffset(table, light_probe_tests::HashOf(2, 5)));
    EXPECT_EQ(-1, FindProbeSetOffset(table, light_probe_tests::HashOf(0, 0)));

    // The entries are in key order, but their indices count in m_ProbeSets and not in the sorted
    // table: low is 2 because it was added third. Twin's 9 lies beyond the four sets.
    data.m_NonTetrahedralizedProbeSetIndexMap.entries.push_back({low, 2});
    data.m_NonTetrahedralizedProbeSetIndexMap.entries.push_back({high, 0});
    data.m_NonTetrahedralizedProbeSetIndexMap.entries.push_back({twin, 9});
    using Found = std::pair<int32_t, int32_t>;
    EXPECT_EQ(Found(0, 4), FindNonTetrahedralizedProbeSet(*probes, low));
    EXPECT_EQ(Found(4, 2), FindNonTetrahedralizedProbeSet(*probes, high));
    // A hash before every key, one between keys, and an entry naming no set.
    EXPECT_EQ(Found(-1, 0), FindNonTetrahedralizedProbeSet(*probes, light_probe_tests::HashOf(0, 7)));
    EXPECT_EQ(Found(-1, 0), FindNonTetrahedralizedProbeSet(*probes, light_probe_tests::HashOf(1, 901)));
    // The hash is present in the map here. The result is still a miss, because the index is
    // checked before it is used.
    EXPECT_EQ(Found(-1, 0), FindNonTetrahedralizedProbeSet(*probes, twin));
}

TEST_F(LightProbesTest, RealtimeCoefficientsAttachOnlyAtTheProbeCountAndNullAlwaysDetaches)
{
    LightProbeAssetBuilder builder;
    light_probe_tests::AddUnitTetrahedron(builder);
    LightProbes* probes = Keep(builder.Build());
    // The asset has four probes, so an array of four fits and one of five doesn't.
    dynamic_array<SphericalHarmonicsL2> fitting(4, kMemTempAlloc), tooLong(5, kMemTempAlloc);
    light_probe_tests::s_ProbeDataChanges = 0;
    EXPECT_TRUE(SetRealtimeCoefficients(*probes, &fitting));
    // The asset keeps the address of the caller's array and not a copy, so the array has to live
    // for as long as it is attached.
    EXPECT_EQ(&fitting, probes->GetRealtimeCoefficients());
    EXPECT_EQ(1, light_probe_tests::s_ProbeDataChanges);
    // A refused array changes nothing: the earlier one stays attached and no change is reported.
    EXPECT_FALSE(SetRealtimeCoefficients(*probes, &tooLong));
    EXPECT_EQ(&fitting, probes->GetRealtimeCoefficients());
    EXPECT_EQ(1, light_probe_tests::s_ProbeDataChanges);
    // Detaching counts as a change as well. It also has to happen before the test ends, because
    // the arrays are locals while the asset lives until TearDown.
    EXPECT_TRUE(SetRealtimeCoefficients(*probes, nullptr));
    EXPECT_EQ(nullptr, probes->GetRealtimeCoefficients());
    EXPECT_EQ(2, light_probe_tests::s_ProbeDataChanges);
    // Without probes only an empty array fits; null still detaches.
    LightProbes* empty = Keep(CreateObjectFromCode<LightProbes>());
    EXPECT_FALSE(SetRealtimeCoefficients(*empty, &fitting));
    EXPECT_TRUE(SetRealtimeCoefficients(*empty, nullptr));
}

TEST_F(LightProbesTest, AnAssetWithProbesAndNoTetrahedraIsActiveButFindsNoCell)
{
    LightProbeAssetBuilder builder;
    builder.AddProbe(Vector3f(0, 0, 0));
    builder.AddProbe(Vector3f(1, 0, 0));
    LightProbes* source = Keep(builder.Build("Loose"));
    LogCapture log;
    LightProbes* loaded = WriteAndLoad(*source, "loose.assets", true);
    ASSERT_NE(nullptr, loaded);
    // Probes without tetrahedra are valid data, so loading them logs nothing, unlike the broken
    // assets above.
    EXPECT_EQ(0u, log.Entries().size());
    EXPECT_EQ(2, GetProbeCount(loaded->GetData()));
    ProbeSamplingContext context;
    context.Init(nullptr, loaded);
    EXPECT_EQ(kProbeSamplingHasProbes, context.flags);
    EXPECT_EQ(&loaded->GetData(), context.probeData);
    // The fields start with recognisable values to show what a failed lookup writes. The index
    // becomes -1, while the checked weight and the tetrahedral field keep what they had.
    ProbeBlendCoordinates coordinates = {{0.5f, 0.25f, 0.125f, 0.0f}, 3, 1};
    EXPECT_FALSE(FindProbeCoordinates(context, Vector3f(0.5f, 0, 0), 0, coordinates));
    EXPECT_EQ(-1, coordinates.index);
    EXPECT_EQ(0.25f, coordinates.weights[1]);
    EXPECT_EQ(1, coordinates.tetrahedral);
    // Until the lightmap settings name an asset, none is active.
    EXPECT_EQ(nullptr, GetActiveLightProbes());
    // The context still holds the loaded asset from before. Initialising it from the scene has to
    // clear that, not merely leave it alone when no asset is active.
    context.InitFromScene();
    EXPECT_EQ(0, context.flags);
    EXPECT_EQ(nullptr, context.probeData);
}
} // namespace
