#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Modules/ParticleSystem/Tests/ParticleSimulationSupport.h"
#include "Modules/ParticleSystem/Tests/ParticleTestSupport.h"

using namespace particletest;

namespace
{
// The version of stored entries: the layout of an array's elements is described from an element the builder
// makes itself, so the version cannot be the element's own.
int s_StoredElementVersion = 3;

// A sub-emitter entry as some build stored it.
struct StoredSubEmitterData
{
    InstanceID emitter = 0;
    int32_t type = 0;
    int32_t properties = 0;
    float emitProbability = 1.0f;

    static const char* GetTypeString() { return "SubEmitterData"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(s_StoredElementVersion);
        PPtr<ParticleSystem> reference = PPtr<ParticleSystem>::FromInstanceID(emitter);
        transfer.Transfer(reference, "emitter");
        transfer.Transfer(type, "type");
        transfer.Transfer(properties, "properties");
        transfer.Transfer(emitProbability, "emitProbability");
    }
};

// The module as some build stored it: the list from version 2 on, the six legacy references before; a legacy
// reference of 0 is a field the data lacks.
struct StoredSubModule
{
    int version = 2;
    std::vector<StoredSubEmitterData> list;
    InstanceID legacy[6] = {};

    static const char* GetTypeString() { return "SubModule"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        static const char* const kNames[6] = {"subEmitterBirth",      "subEmitterBirth1", "subEmitterCollision",
                                              "subEmitterCollision1", "subEmitterDeath",  "subEmitterDeath1"};
        transfer.SetVersion(version);
        bool enabled = true;
        transfer.Transfer(enabled, "enabled");
        transfer.Align();
        if (version >= 2)
        {
            transfer.Transfer(list, "subEmitters");
            transfer.Align();
        }
        for (int k = 0; k < 6; ++k)
            if (legacy[k] != 0)
            {
                PPtr<ParticleSystem> reference = PPtr<ParticleSystem>::FromInstanceID(legacy[k]);
                transfer.Transfer(reference, kNames[k]);
            }
    }
};

class SubModuleTest : public ParticleFrameTest
{
protected:
    struct Collected
    {
        std::vector<ParticleSystem*> systems;
        std::vector<int32_t> properties;
        std::vector<float> probabilities;
        std::vector<int> counts;
    };
    static Collected Collect(const SubModule& module)
    {
        const size_t capacity = module.CountSubEmitters();
        Collected out;
        out.systems.resize(capacity);
        out.properties.resize(capacity);
        out.probabilities.resize(capacity);
        int counts[kSubEmitterTypeCount];
        const int n =
            module.CollectSubEmitters(out.systems.data(), out.properties.data(), out.probabilities.data(), counts);
        out.systems.resize(size_t(n));
        out.properties.resize(size_t(n));
        out.probabilities.resize(size_t(n));
        out.counts.assign(counts, counts + kSubEmitterTypeCount);
        return out;
    }
    // An entry whose reference names no object.
    static SubEmitterData Dangling(int32_t type)
    {
        SubEmitterData entry;
        entry.emitter = PPtr<ParticleSystem>::FromInstanceID(987654321);
        entry.type = type;
        return entry;
    }
    static SubEmitterData Entry(ParticleSystem* system, int32_t type, int32_t properties = 0, float probability = 1.0f)
    {
        SubEmitterData entry;
        entry.emitter = system;
        entry.type = type;
        entry.properties = properties;
        entry.emitProbability = probability;
        return entry;
    }
};

TEST_F(SubModuleTest, CollectingListsEachLiveSystemOncePerTypeGroupedByType)
{
    ParticleSystem& a = NewSystem("A");
    ParticleSystem& b = NewSystem("B");
    ParticleSystem& off = NewSystem("Off");
    off.GetGameObject().Deactivate(0);
    struct Case
    {
        const char* name;
        std::vector<SubEmitterData> list;
        std::vector<ParticleSystem*> systems;
        std::vector<int32_t> properties;
        std::vector<int> counts;
    };
    const Case cases[] = {
        {"twice under one type",
         {Entry(&a, kSubEmitterBirth, 1), Entry(&a, kSubEmitterBirth, 2)},
         {&a},
         {1},
         {1, 0, 0, 0, 0}},
        {"once per type",
         {Entry(&a, kSubEmitterDeath, 4), Entry(&a, kSubEmitterBirth, 3)},
         {&a, &a},
         {3, 4},
         {1, 0, 1, 0, 0}},
        {"A, A, then B",
         {Entry(&a, kSubEmitterBirth), Entry(&a, kSubEmitterBirth), Entry(&b, kSubEmitterDeath)},
         {&a, &b},
         {0, 0},
         {1, 0, 1, 0, 0}},
        {"grouped by type whatever the order",
         {Entry(&b, kSubEmitterUnassigned, 9), Entry(&b, kSubEmitterCollision, 8), Entry(&a, kSubEmitterTrigger, 7)},
         {&b, &a, &b},
         {8, 7, 9},
         {0, 1, 0, 1, 1}},
        {"dangling and inactive entries dropped",
         {Dangling(kSubEmitterBirth), Entry(&off, kSubEmitterBirth), Entry(&b, kSubEmitterBirth, 5)},
         {&b},
         {5},
         {1, 0, 0, 0, 0}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        SubModule module(kMemParticles);
        module.enabled = true;
        for (const SubEmitterData& entry : c.list)
            module.subEmitters.push_back(entry);
        const Collected got = Collect(module);
        EXPECT_EQ(c.systems, got.systems);
        EXPECT_EQ(c.properties, got.properties);
        EXPECT_EQ(c.counts, got.counts);
        module.enabled = false;
        EXPECT_TRUE(Collect(module).systems.empty());
    }
}

TEST_F(SubModuleTest, ASingleDanglingEntryCountsNothing)
{
    ParticleSystem& a = NewSystem("A");
    struct Case
    {
        int entries;
        bool dangling;
        size_t count;
        size_t collected;
    };
    for (const Case& c : {Case{0, false, 0, 0}, Case{1, true, 0, 0}, Case{2, true, 2, 0}, Case{1, false, 1, 1}})
    {
        SubModule module(kMemParticles);
        module.enabled = true;
        for (int k = 0; k < c.entries; ++k)
            module.subEmitters.push_back(c.dangling ? Dangling(kSubEmitterDeath) : Entry(&a, kSubEmitterDeath));
        EXPECT_EQ(c.count, module.CountSubEmitters()) << c.entries << (c.dangling ? " dangling" : "");
        EXPECT_EQ(c.collected, Collect(module).systems.size());
    }
}

TEST_F(SubModuleTest, StoredListsAreClampedAndOlderLayoutsConverted)
{
    struct Case
    {
        const char* name;
        int elementVersion;
        StoredSubModule stored;
        std::vector<SubEmitterData> expected;
    };
    auto element = [](InstanceID emitter, int32_t type, int32_t properties, float probability)
    {
        StoredSubEmitterData data;
        data.emitter = emitter;
        data.type = type;
        data.properties = properties;
        data.emitProbability = probability;
        return data;
    };
    auto expected = [](InstanceID emitter, int32_t type, int32_t properties, float probability)
    {
        SubEmitterData data;
        data.emitter = PPtr<ParticleSystem>::FromInstanceID(emitter);
        data.type = type;
        data.properties = properties;
        data.emitProbability = probability;
        return data;
    };
    std::vector<Case> cases;
    cases.push_back({"clamped",
                     3,
                     {2, {element(11, 7, 31, 1.5f), element(12, -1, 3, -2.0f)}, {}},
                     {expected(11, 4, 31, 1.0f), expected(12, 0, 3, 0.0f)}});
    cases.push_back({"version-2 element loses the duration bit",
                     2,
                     {2, {element(11, 1, 31, 0.5f)}, {}},
                     {expected(11, 1, 15, 0.5f)}});
    cases.push_back({"version-1 element loses the lifetime bit too",
                     1,
                     {2, {element(11, 2, 31, 0.5f)}, {}},
                     {expected(11, 2, 7, 0.5f)}});
    StoredSubModule deathOnly{1, {}, {0, 0, 0, 0, 21, 0}};
    cases.push_back({"version 1 with only a death reference", 3, deathOnly, {expected(21, kSubEmitterDeath, 0, 1.0f)}});
    cases.push_back({"version 1 without references", 3, StoredSubModule{1, {}, {}}, {expected(0, 0, 0, 1.0f)}});
    StoredSubModule gaps{1, {}, {31, 0, 0, 32, 0, 33}};
    cases.push_back({"version 1 with missing fields adds only what is there",
                     3,
                     gaps,
                     {expected(31, kSubEmitterBirth, 0, 1.0f), expected(32, kSubEmitterCollision, 0, 1.0f),
                      expected(33, kSubEmitterDeath, 0, 1.0f)}});
    for (Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        SubModule module(kMemParticles);
        // What the module held before the read does not survive a legacy conversion.
        module.subEmitters.push_back(Entry(nullptr, kSubEmitterTrigger));
        s_StoredElementVersion = c.elementVersion;
        ReadStored(c.stored, module, "SubModule");
        s_StoredElementVersion = 3;
        EXPECT_TRUE(module.enabled);
        ASSERT_EQ(c.expected.size(), module.subEmitters.size());
        for (size_t i = 0; i < c.expected.size(); ++i)
        {
            EXPECT_EQ(c.expected[i].emitter.GetInstanceID(), module.subEmitters[i].emitter.GetInstanceID()) << i;
            EXPECT_EQ(c.expected[i].type, module.subEmitters[i].type) << i;
            EXPECT_EQ(c.expected[i].properties, module.subEmitters[i].properties) << i;
            EXPECT_EQ(c.expected[i].emitProbability, module.subEmitters[i].emitProbability) << i;
        }
    }
}

TEST_F(SubModuleTest, TheModuleRoundTripsThroughTheFastPasses)
{
    SubModule module(kMemParticles);
    module.enabled = true;
    module.subEmitters.push_back(Entry(nullptr, kSubEmitterDeath, 6, 0.25f));
    module.subEmitters[0].emitter = PPtr<ParticleSystem>::FromInstanceID(77);
    const std::vector<uint8_t> bytes = transfertest::WriteFast(module);
    // enabled and its padding, the count, then the reference (file and path), type, properties, probability.
    EXPECT_EQ(4u + 4u + 12u + 12u, bytes.size());
    SubModule read(kMemParticles);
    EXPECT_EQ(bytes.size(), transfertest::ReadFast(read, bytes));
    ASSERT_EQ(1u, read.subEmitters.size());
    EXPECT_EQ(77, read.subEmitters[0].emitter.GetInstanceID());
    EXPECT_EQ(kSubEmitterDeath, read.subEmitters[0].type);
    EXPECT_EQ(6, read.subEmitters[0].properties);
    EXPECT_EQ(0.25f, read.subEmitters[0].emitProbability);
    read.Reset();
    EXPECT_FALSE(read.enabled);
    EXPECT_TRUE(read.subEmitters.empty());
}

TEST_F(SubModuleTest, BirthSubEmittersEmitOverTheParentsLifeAfterTheirDelay)
{
    struct Case
    {
        const char* name;
        float delay;
        float probability;
        bool emits;
    };
    const Case cases[] = {
        {"no delay", 0.0f, 1.0f, true},
        {"a delay longer than the parent's life", 2.0f, 1.0f, false},
        {"probability 0", 0.0f, 0.0f, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ParticleSystem& parent = SystemWithParticles("Parent", 1, 1.0f);
        ParticleSystem& sub = NewSystem("Sub");
        sub.GetModules().emission.data.rateOverTime.Reset(MinMaxCurveMode::Scalar, 20.0f);
        sub.GetReadOnlyState().startDelay.Reset(MinMaxCurveMode::Scalar, c.delay);
        AddSubEmitter(parent, sub, kSubEmitterBirth, 0, c.probability);
        ASSERT_EQ(1u, Collect(parent.GetModules().sub).systems.size());
        size_t emitted = 0;
        for (int frame = 0; frame < 12; ++frame)
        {
            Frame(0.1);
            emitted = std::max(emitted, sub.GetParticleCount());
        }
        EXPECT_EQ(0u, parent.GetParticleCount());
        if (c.emits)
        {
            // Twenty a second over the parent's one-second life.
            EXPECT_GE(emitted, 17u);
            EXPECT_LE(emitted, 21u);
        }
        else
            EXPECT_EQ(0u, emitted);
        DestroyGameObjects();
    }
}
} // namespace
