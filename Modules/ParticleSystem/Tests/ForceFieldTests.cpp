// Force fields and the gathering of external forces: the field's defaults, limits and copy-on-write settings,
// its manager list, the external forces module's stored form, and which wind zones and fields an update takes.

#include "Modules/ParticleSystem/Modules/ExternalForcesModule.h"
#include "Modules/ParticleSystem/ParticleSystem.h"
#include "Modules/ParticleSystem/ParticleSystemForceField.h"
#include "Modules/ParticleSystem/ParticleSystemForceFieldManager.h"
#include "Modules/ParticleSystem/ParticleSystemModuleSet.h"
#include "Modules/ParticleSystem/ParticleSystemUpdateJobData.h"
#include "Modules/ParticleSystem/Tests/ParticleSimulationSupport.h"
#include "Modules/Wind/WindZone.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Graphics/GraphicsFormat.h"
#include "Runtime/Graphics/Texture3D.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Serialize/CopySerialized.h"
#include "Runtime/Serialize/SerializationCaching/MemoryCacheReader.h"
#include "Runtime/Serialize/TransferFunctions/SafeBinaryRead.h"
#include "Runtime/Serialize/TypeTreeBuilder.h"
#include "Tests/Support/EngineTestHarness.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/StoredLayout.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// Builds fields, wind zones and systems on game objects of their own and records each object for
// TearDown. Leftovers would disturb later tests, because the engine's manager lists enabled fields
// and the gathering picks up sources from the whole scene.
class ForceFieldTest : public EngineTest
{
protected:
    // With active false the field sits on an inactive game object, so it must not act as a source
    // even though the component itself is enabled.
    ParticleSystemForceField& NewField(uint32_t layer = 0, bool active = true)
    {
        GameObject& gameObject = NewGameObject("Field", active);
        gameObject.SetLayer(layer);
        m_GameObjects.push_back(&gameObject);
        return AddComponent<ParticleSystemForceField>(gameObject);
    }
    WindZone& NewZone(uint32_t layer = 0)
    {
        GameObject& gameObject = NewGameObject("Wind");
        gameObject.SetLayer(layer);
        m_GameObjects.push_back(&gameObject);
        return AddComponent<WindZone>(gameObject);
    }
    ParticleSystem& NewSystem()
    {
        GameObject& gameObject = NewGameObject("Particles");
        m_GameObjects.push_back(&gameObject);
        return AddComponent<ParticleSystem>(gameObject);
    }
    // The sources one update of the system would take.
    static ParticleSystemUpdateJobData Gather(ParticleSystem& system)
    {
        // Calls the gathering step directly, with no simulation and no scheduling. The returned
        // job holds a count on each parameter block it took and gives it back when it is
        // destroyed, so its lifetime decides whether a later change to a field is made in place or
        // in a copy.
        ParticleSystemUpdateJobData job;
        job.system = &system;
        system.GetModules().externalForces.GatherForceSources(job);
        return job;
    }
    void TearDown() override
    {
        // Game objects go first, and with them the fields that may refer to an asset; the assets
        // follow and the base class comes last.
        for (GameObject* gameObject : m_GameObjects)
            DestroyObjectHighLevel(gameObject);
        for (Object* asset : m_Assets)
            DestroyObjectHighLevel(asset);
        EngineTest::TearDown();
    }
    std::vector<GameObject*> m_GameObjects;
    // Objects that belong to no game object, such as textures, and so need destroying separately.
    std::vector<Object*> m_Assets;
};

// Recognises a field's sources by the address of its parameter block. It must run before the field
// moves to another block, or sources gathered earlier would no longer match.
int CountFields(const ParticleSystemUpdateJobData& job, const ParticleSystemForceField& field)
{
    int n = 0;
    for (const ExternalForceSource& source : job.externalForceSources)
        n += source.parameters == &field.GetParameters() ? 1 : 0;
    return n;
}

int CountWind(const ParticleSystemUpdateJobData& job)
{
    int n = 0;
    for (const ExternalForceSource& source : job.externalForceSources)
        n += source.shape == ExternalForceSource::kWindZone ? 1 : 0;
    return n;
}

TEST_F(ForceFieldTest, ANewFieldHasItsDefaultsAndItsClass)
{
    ParticleSystemForceField& field = NewField();
    const ParticleSystemForceFieldParameters& p = field.GetParameters();
    EXPECT_EQ(330, field.GetType()->persistentTypeID);
    EXPECT_STREQ("ParticleSystem", field.GetType()->module);
    EXPECT_TRUE(field.GetEnabled());
    // The component is the block's sole holder, which is what lets a change be written in place.
    EXPECT_EQ(1, p.GetReferenceCount());
    EXPECT_EQ(kForceFieldSphere, p.m_Shape);
    EXPECT_EQ(0.0f, p.m_StartRange);
    EXPECT_EQ(1.0f, p.m_EndRange);
    EXPECT_EQ(1.0f, p.m_Length);
    EXPECT_EQ(1.0f, p.m_GravityCurve.scalar);
    EXPECT_EQ(1.0f, p.m_VectorFieldSpeedCurve.scalar);
    EXPECT_EQ(0.0f, p.m_DragCurve.scalar);
    EXPECT_TRUE(p.m_MultiplyDragByParticleSize && p.m_MultiplyDragByParticleVelocity);
}

TEST_F(ForceFieldTest, CheckConsistencyLimitsRangesAndConstantsButNotMinimums)
{
    struct Case
    {
        float start, end, wantStart, wantEnd;
    };
    // The end is raised to at least 0, and the start is then kept between 0 and that end: 5 to 2
    // becomes 2 to 2, 0.5 to -1 becomes 0 to 0, and -1 to 3 becomes 0 to 3.
    for (const Case& c : {Case{5, 2, 2, 2}, Case{0.5f, -1, 0, 0}, Case{-1, 3, 0, 3}})
    {
        ParticleSystemForceField& field = NewField();
        ParticleSystemForceFieldParameters& p = field.UnshareParameters();
        p.m_StartRange = c.start;
        p.m_EndRange = c.end;
        // Reset puts 3 in both constants. The check cuts scalar to 1 but leaves minScalar at 3,
        // which is the exception the test is named for.
        p.m_RotationAttractionCurve.Reset(MinMaxCurveMode::ScalarPair, 3.0f);
        p.m_DragCurve.Reset(MinMaxCurveMode::Scalar, -2.0f);
        p.m_GravityFocus = 4.0f;
        // Gravity has no lower limit at 0, unlike drag, so -7 must survive the check.
        p.m_GravityCurve.Reset(MinMaxCurveMode::Scalar, -7.0f);
        field.CheckConsistency();
        const ParticleSystemForceFieldParameters& q = field.GetParameters();
        EXPECT_EQ(c.wantStart, q.m_StartRange) << c.start << ", " << c.end;
        EXPECT_EQ(c.wantEnd, q.m_EndRange) << c.start << ", " << c.end;
        EXPECT_EQ(1.0f, q.m_RotationAttractionCurve.scalar);
        EXPECT_EQ(3.0f, q.m_RotationAttractionCurve.minScalar);
        EXPECT_EQ(0.0f, q.m_DragCurve.scalar);
        EXPECT_EQ(1.0f, q.m_GravityFocus);
        EXPECT_EQ(-7.0f, q.m_GravityCurve.scalar);
    }
}

// What a job holds never changes under it; the component moves to a copy of its own.
TEST_F(ForceFieldTest, AChangeWhileAJobHoldsTheBlockGoesToAFreshCopy)
{
    ParticleSystemForceField& field = NewField();
    // Reaches the block without UnshareParameters. Writing to it like this is in order here
    // because the field is its one holder at this point.
    ParticleSystemForceFieldParameters& held = const_cast<ParticleSystemForceFieldParameters&>(field.GetParameters());
    held.m_EndRange = 3.0f;
    // Plays the job's part: the count is now 2, so the next UnshareParameters has to make a copy.
    held.Retain();
    ParticleSystemForceFieldParameters& mine = field.UnshareParameters();
    mine.m_EndRange = 7.0f;
    EXPECT_NE(&held, &mine);
    // The field gave up its count on the old block when it moved, leaving the test's own; the copy
    // starts with the field as its one holder.
    EXPECT_EQ(1, held.GetReferenceCount());
    EXPECT_EQ(1, mine.GetReferenceCount());
    EXPECT_EQ(3.0f, held.m_EndRange);
    EXPECT_EQ(7.0f, field.GetParameters().m_EndRange);
    // Drops the last count on the old block, so held is not used after this.
    held.Release();
    // Held alone, the block is written in place.
    EXPECT_EQ(&mine, &field.UnshareParameters());
}

TEST_F(ForceFieldTest, TheManagerListsEachFieldOnceAndRemovesByMovingTheLast)
{
    ParticleSystemForceField& a = NewField();
    ParticleSystemForceField& b = NewField();
    ParticleSystemForceField& c = NewField();
    ParticleSystemForceFieldManager* global = GetParticleSystemForceFieldManagerPtr();
    ASSERT_NE(nullptr, global);
    // Enabled fields on active game objects are listed in the engine's manager.
    const dynamic_array<ParticleSystemForceField*>& listed = global->GetFields();
    // The exact count holds as long as no other enabled field is alive, which is why the fixture
    // destroys its fields after each test. listed is a reference and follows the later changes.
    EXPECT_EQ(3u, listed.size());
    // Disabling takes the field out of the list at once. It is enabled again so that the fixture
    // ends with the state it began with.
    c.SetEnabled(false);
    EXPECT_EQ(2u, listed.size());
    c.SetEnabled(true);

    // A manager of the test's own, apart from the engine's, so entries and their order are set by
    // the calls below alone.
    ParticleSystemForceFieldManager manager;
    LogCapture log;
    manager.Add(&a);
    // A repeated add is refused with a message and leaves one entry.
    manager.Add(&a);
    EXPECT_EQ(1, log.Count("ForceField already added to ParticleSystemForceFieldManager"));
    EXPECT_EQ(1u, manager.GetFields().size());
    manager.Add(&b);
    manager.Add(&c);
    // The list is a, b, c. Removing a puts the last entry, c, into its slot and gives c, b, so
    // callers cannot count on the order of adding.
    manager.Remove(&a);
    ASSERT_EQ(2u, manager.GetFields().size());
    EXPECT_EQ(&c, manager.GetFields()[0]);
    EXPECT_EQ(&b, manager.GetFields()[1]);
    // Removing a field that is no longer listed changes nothing.
    manager.Remove(&a);
    EXPECT_EQ(2u, manager.GetFields().size());
}

// Both reads take back what the write stored, the flags stored after the vector field included.
TEST_F(ForceFieldTest, AWrittenFieldReadsBackThroughBothReads)
{
    ParticleSystemForceField& source = NewField();
    ParticleSystemForceFieldParameters& p = source.UnshareParameters();
    p.m_Shape = kForceFieldCylinder;
    p.m_StartRange = 0.5f;
    p.m_Length = 3.0f;
    p.m_RotationRandomness = Vector2f(0.25f, 0.75f);
    p.m_DragCurve.Reset(MinMaxCurveMode::ScalarPair, 2.0f);
    p.m_VectorFieldAttractionCurve.Reset(MinMaxCurveMode::Curve, 0.5f);
    // One of the two flags is turned off and the other keeps its default of true, so a read that
    // lost or swapped them would show.
    p.m_MultiplyDragByParticleVelocity = false;
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    WriteObjectToVector(source, bytes, kNoTransferInstructionFlags);
    TypeTree tree;
    // The type tree describes the written layout. The tolerant read needs it to match fields by
    // name, while the fast read takes the bytes in order.
    GenerateTypeTree(source, tree, kNoTransferInstructionFlags);
    ParticleSystemForceField& fast = NewField();
    ParticleSystemForceField& tolerant = NewField();
    for (ParticleSystemForceField* read : {&fast, &tolerant})
    {
        // The stored data includes the source's game object reference. The reader's own object is
        // remembered and set again after the read, so that it stays attached to the object the
        // fixture will destroy.
        GameObject* own = read->GetGameObjectPtr();
        if (read == &fast)
            ReadObjectFromVector(*read, bytes, kNoTransferInstructionFlags);
        else
        {
            MemoryCacheReader cache(bytes);
            // The range from 0 to the size of the bytes covers the whole written object.
            ReadObjectWithTypeTree(*read, cache, 0, bytes.size(), tree.Root(), kNoTransferInstructionFlags);
        }
        read->SetGameObjectInternal(own);
        const ParticleSystemForceFieldParameters& q = read->GetParameters();
        EXPECT_EQ(kForceFieldCylinder, q.m_Shape);
        EXPECT_EQ(0.5f, q.m_StartRange);
        EXPECT_EQ(3.0f, q.m_Length);
        EXPECT_EQ(0.75f, q.m_RotationRandomness.y);
        EXPECT_EQ(MinMaxCurveMode::ScalarPair, q.m_DragCurve.minMaxState);
        EXPECT_EQ(MinMaxCurveMode::Curve, q.m_VectorFieldAttractionCurve.minMaxState);
        EXPECT_TRUE(q.m_MultiplyDragByParticleSize);
        EXPECT_FALSE(q.m_MultiplyDragByParticleVelocity);
    }
}

// A field written by an older build without the velocity flag keeps the value it has.
struct StoredFieldParameters
{
    // Both stored values differ from a new field's defaults of 1 and true, so the test can tell a
    // value that was read from one that was kept.
    float m_EndRange = 4.0f;
    bool m_MultiplyDragByParticleSize = false;
    // The names must match those of the real parameters, since the tolerant read pairs stored data
    // with members by name.
    static const char* GetTypeString() { return "ParticleSystemForceFieldParameters"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_EndRange, "m_EndRange");
        transfer.Transfer(m_MultiplyDragByParticleSize, "m_MultiplyDragByParticleSize");
        transfer.Align();
    }
};
// Adds the outer level of a stored field, so that the parameters are found under m_Parameters as
// in a real component.
struct StoredField
{
    StoredFieldParameters parameters;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(parameters, "m_Parameters");
    }
};

TEST_F(ForceFieldTest, TheTolerantReadKeepsFieldsTheDataLacksAndCopiesAHeldBlock)
{
    ParticleSystemForceField& field = NewField();
    ParticleSystemForceFieldParameters& held = const_cast<ParticleSystemForceFieldParameters&>(field.GetParameters());
    // With a second holder present, the read may not write into this block and has to move the
    // field to a copy.
    held.Retain();
    StoredField stored;
    ReadFromStoredLayout(stored, field, "ParticleSystemForceField");
    const ParticleSystemForceFieldParameters& p = field.GetParameters();
    EXPECT_NE(&held, &p);
    EXPECT_EQ(4.0f, p.m_EndRange);
    EXPECT_FALSE(p.m_MultiplyDragByParticleSize);
    // The stored data has no velocity flag, so the copy keeps the true it took over from the old
    // block.
    EXPECT_TRUE(p.m_MultiplyDragByParticleVelocity);
    // The held block still shows the default end range, untouched by the 4 that was read.
    EXPECT_EQ(1.0f, held.m_EndRange);
    held.Release();
}

// Stored form of the external forces module with a selectable version. The older form carried a
// plain float called multiplier; hasMultiplier decides whether it is written, so old data lacking
// it can be tried too.
struct StoredExternalForces
{
    int32_t version = 2;
    int32_t influenceFilter = 0;
    bool hasMultiplier = false;
    float multiplier = 0.0f;
    static const char* GetTypeString() { return "ExternalForcesModule"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        // The version is given before the fields, so the reader knows which form it is converting.
        transfer.SetVersion(version);
        bool enabled = true;
        transfer.Transfer(enabled, "enabled");
        transfer.Align();
        if (hasMultiplier)
            transfer.Transfer(multiplier, "multiplier");
        transfer.Transfer(influenceFilter, "influenceFilter");
    }
};
// Outer level that places the module under its name within a stored particle system.
struct StoredSystem
{
    StoredExternalForces externalForces;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(externalForces, "ExternalForcesModule");
    }
};

TEST_F(ForceFieldTest, StoredModuleDataIsLimitedAndOldMultipliersBecomeConstants)
{
    struct Case
    {
        int32_t version, filter;
        bool hasMultiplier;
        float multiplier;
        int32_t wantFilter;
        float wantMultiplier;
    };
    // A filter of 7 is cut to 2 and -3 is raised to 0. An old multiplier of 2.5 becomes the
    // constant 2.5, and old data without one gives 1.
    const Case cases[] = {{2, 7, false, 0, 2, 1}, {2, -3, false, 0, 0, 1}, {1, 1, true, 2.5f, 1, 2.5f},
                          {1, 1, false, 0, 1, 1}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "version " << c.version << " filter " << c.filter);
        ParticleSystem& system = NewSystem();
        ExternalForcesModule& module = system.GetModules().externalForces;
        // Starts from a curve with scalar 9, so finding a constant with another value afterwards
        // proves that the read replaced it.
        module.multiplierCurve.Reset(MinMaxCurveMode::Curve, 9.0f);
        StoredSystem stored;
        stored.externalForces.version = c.version;
        stored.externalForces.influenceFilter = c.filter;
        stored.externalForces.hasMultiplier = c.hasMultiplier;
        stored.externalForces.multiplier = c.multiplier;
        ReadFromStoredLayout(stored, system, "ParticleSystem");
        EXPECT_TRUE(module.enabled);
        EXPECT_EQ(c.wantFilter, module.influenceFilter);
        // The multiplier columns are compared for version 1 alone, where the float has to be
        // turned into a constant curve.
        if (c.version == 1)
        {
            EXPECT_EQ(MinMaxCurveMode::Scalar, module.multiplierCurve.minMaxState);
            EXPECT_EQ(c.wantMultiplier, module.multiplierCurve.scalar);
        }
    }
}

TEST_F(ForceFieldTest, TheFilterChoosesWindZonesAndFieldsOnceEach)
{
    // The mask below selects layer 3: one field and the wind zone are on it, the other two fields
    // on layer 5, one of these on an inactive object.
    ParticleSystemForceField& masked = NewField(3);
    ParticleSystemForceField& other = NewField(5);
    ParticleSystemForceField& asleep = NewField(5, false);
    NewZone(3);
    ParticleSystem& system = NewSystem();
    ExternalForcesModule& module = system.GetModules().externalForces;
    module.enabled = true;
    // Each layer has one bit, so 1 shifted by 3 selects layer 3 alone. The filter is left as
    // constructed, which here means by layer mask.
    module.influenceMask.m_Bits = 1u << 3;
    {
        const ParticleSystemUpdateJobData job = Gather(system);
        EXPECT_EQ(1, CountWind(job));
        EXPECT_EQ(1, CountFields(job, masked));
        EXPECT_EQ(0, CountFields(job, other));
    }
    // The list holds the masked field, the other field twice and the inactive one. By list alone
    // this must give two sources: the duplicate counts once, the inactive field is skipped and
    // wind zones, which the list cannot name, drop out.
    module.influenceList.push_back(PPtr<ParticleSystemForceField>(&masked));
    module.influenceList.push_back(PPtr<ParticleSystemForceField>(&other));
    module.influenceList.push_back(PPtr<ParticleSystemForceField>(&other));
    module.influenceList.push_back(PPtr<ParticleSystemForceField>(&asleep));
    module.influenceFilter = ExternalForcesModule::kFilterList;
    {
        const ParticleSystemUpdateJobData job = Gather(system);
        EXPECT_EQ(0, CountWind(job));
        EXPECT_EQ(1, CountFields(job, masked));
        EXPECT_EQ(1, CountFields(job, other));
        EXPECT_EQ(0, CountFields(job, asleep));
        EXPECT_EQ(2u, job.externalForceSources.size());
    }
    // The masked field now qualifies by both its layer and the list, yet must appear once. The
    // wind zone returns through the mask, the other field through the list.
    module.influenceFilter = ExternalForcesModule::kFilterLayerMaskAndList;
    {
        const ParticleSystemUpdateJobData job = Gather(system);
        EXPECT_EQ(1, CountWind(job));
        EXPECT_EQ(1, CountFields(job, masked));
        EXPECT_EQ(1, CountFields(job, other));
    }
    // With an empty mask nothing is taken, although the list is still filled: in this mode it has
    // no say.
    module.influenceFilter = ExternalForcesModule::kFilterLayerMask;
    module.influenceMask.m_Bits = 0;
    EXPECT_TRUE(Gather(system).externalForceSources.empty());
}

TEST_F(ForceFieldTest, AGatheredZoneCarriesItsPulsedStrength)
{
    WindZone& zone = NewZone();
    zone.SetMode(1);
    zone.SetRadius(6.0f);
    zone.SetWindMain(2.0f);
    zone.SetWindPulseMagnitude(0.5f);
    // No pulse frequency: the pulse is read at its start whatever the clock says.
    zone.SetWindPulseFrequency(0.0f);
    ParticleSystem& system = NewSystem();
    // The zone is on layer 0 and the module's mask is left as constructed, so the test also
    // depends on that mask accepting layer 0.
    system.GetModules().externalForces.enabled = true;
    const ParticleSystemUpdateJobData job = Gather(system);
    ASSERT_EQ(1u, job.externalForceSources.size());
    const ExternalForceSource& source = job.externalForceSources[0];
    // The pulse raises the main strength: 2 * (1 + 0.999 * 0.5) = 2.999. The gathered source
    // carries this finished number, so the jobs need not go back to the zone.
    EXPECT_FLOAT_EQ(2.0f * (1.0f + 0.999f * 0.5f), source.windStrength);
    EXPECT_EQ(1, source.windMode);
    EXPECT_EQ(6.0f, source.windRadius);
}

TEST_F(ForceFieldTest, TwoSystemsShareOneBlockAndReleaseTheirCounts)
{
    ParticleSystemForceField& field = NewField();
    ParticleSystem& first = NewSystem();
    ParticleSystem& second = NewSystem();
    first.GetModules().externalForces.enabled = true;
    second.GetModules().externalForces.enabled = true;
    // Keeps the address in order to show that gathering for two systems neither copies nor
    // replaces the field's block.
    const ParticleSystemForceFieldParameters* block = &field.GetParameters();
    {
        const ParticleSystemUpdateJobData a = Gather(first);
        const ParticleSystemUpdateJobData b = Gather(second);
        ASSERT_EQ(1u, a.externalForceSources.size());
        ASSERT_EQ(1u, b.externalForceSources.size());
        EXPECT_EQ(block, a.externalForceSources[0].parameters);
        EXPECT_EQ(block, b.externalForceSources[0].parameters);
        // One count for the field and one for each of the two jobs. Leaving the scope destroys
        // both jobs and brings it back to 1.
        EXPECT_EQ(3, block->GetReferenceCount());
    }
    EXPECT_EQ(block, &field.GetParameters());
    EXPECT_EQ(1, block->GetReferenceCount());
}
// The texel cache follows the field's texture reference, not the texture's pixels, and is built in a copy
// when an update still holds the block.
TEST_F(ForceFieldTest, TheVectorFieldCacheIsRebuiltWhenTheTextureReferenceChanges)
{
    Texture3D* volume = CreateObjectFromCode<Texture3D>();
    m_Assets.push_back(volume);
    ASSERT_TRUE(volume->InitTexture3D(2, 1, 1, kFormatRGBA8_UNorm, false));
    // Two texels of four bytes each: an opaque red one and an opaque blue one.
    const uint8_t texels[8] = {255, 0, 0, 255, 0, 0, 255, 255};
    std::copy(texels, texels + 8, volume->GetPixelData());
    ParticleSystemForceField& field = NewField();
    ParticleSystem& system = NewSystem();
    system.GetModules().externalForces.enabled = true;
    // This job lives to the end of the test. Its count keeps the block without a texture alive, so
    // empty stays valid to compare against.
    const ParticleSystemUpdateJobData before = Gather(system);
    const ParticleSystemForceFieldParameters* empty = before.externalForceSources[0].parameters;
    EXPECT_TRUE(empty->voxels.empty());

    // The job above still holds the block, so the reference goes into a copy. The next gathering
    // finds the new reference and fills the cache there, leaving the earlier block empty.
    field.UnshareParameters().m_VectorField = volume;
    const ParticleSystemUpdateJobData after = Gather(system);
    const ParticleSystemForceFieldParameters& built = *after.externalForceSources[0].parameters;
    EXPECT_NE(empty, &built);
    EXPECT_TRUE(empty->voxels.empty());
    ASSERT_EQ(2u, built.voxels.size());
    EXPECT_EQ(2, built.voxelWidth);
    EXPECT_EQ(1, built.voxelHeight);
    EXPECT_EQ(1, built.voxelDepth);
    // Byte values are turned into the range 0 to 1, so 255 reads as 1. Red comes first and blue
    // second, which also checks the texel order.
    EXPECT_FLOAT_EQ(1.0f, built.voxels[0].r);
    EXPECT_FLOAT_EQ(1.0f, built.voxels[1].b);
    EXPECT_FLOAT_EQ(0.0f, built.voxels[1].r);

    // New pixels under the same reference keep the cache.
    volume->GetPixelData()[0] = 0;
    // The temporary job lasts until the end of the statement, so its block can be read here. The
    // cached red is still 1 although the texture's byte is now 0.
    EXPECT_FLOAT_EQ(1.0f, Gather(system).externalForceSources[0].parameters->voxels[0].r);
    // The job called after holds the current block, so this change again goes to a copy. With no
    // texture set, the next gathering must leave that copy without texels.
    field.UnshareParameters().m_VectorField = PPtr<Texture3D>();
    EXPECT_TRUE(Gather(system).externalForceSources[0].parameters->voxels.empty());
}
// Builds on the frame fixture, which steps scheduled updates, instead of ForceFieldTest; the field
// is therefore created by hand in the test below.
class ForceFieldFrameTest : public particletest::ParticleFrameTest
{
};

// On the job system: two systems read one field's block while the main thread changes the field between
// frames and while the jobs run; the jobs drop their counts wherever the updates end.
TEST_F(ForceFieldFrameTest, FieldsPushParticlesOfScheduledUpdatesAndTheirCountsReturn)
{
    GameObject& holder = NewGameObject("Field");
    m_GameObjects.push_back(&holder);
    ParticleSystemForceField& field = AddComponent<ParticleSystemForceField>(holder);
    ParticleSystemForceFieldParameters& p = field.UnshareParameters();
    p.m_EndRange = 5.0f;
    // Gravity is 1 by default and would add a pull of its own. At 0 the constant push of 2 along x
    // is what remains.
    p.m_GravityCurve.Reset(MinMaxCurveMode::Scalar, 0.0f);
    p.m_DirectionCurveX.Reset(MinMaxCurveMode::Scalar, 2.0f);
    ParticleSystem& a = SystemWithParticles("A", 8);
    ParticleSystem& b = SystemWithParticles("B", 8);
    for (ParticleSystem* system : {&a, &b})
        system->GetModules().externalForces.enabled = true;
    Frame(0.1);
    for (int frame = 0; frame < 3; ++frame)
    {
        Advance(0.1);
        // Schedules the updates of both systems, which take the field's current block. Until
        // EndUpdateAll they may be reading it on other threads, so the change in between must go
        // through UnshareParameters.
        ParticleSystem::BeginUpdateAll();
        // The scheduled updates hold the block: this change goes to a copy.
        field.UnshareParameters().m_DirectionCurveX.scalar = 2.0f + float(frame);
        // Waits for the scheduled updates, so that the following pass starts with none of them
        // under way.
        ParticleSystem::EndUpdateAll();
    }
    // Earlier blocks went away with their jobs, and the current one is held by the field alone. A
    // larger count would mean that an update had kept its hold.
    EXPECT_EQ(1, field.GetParameters().GetReferenceCount());
    for (ParticleSystem* system : {&a, &b})
    {
        const ParticleBuffer& particles = system->GetParticles();
        ASSERT_EQ(8u, particles.GetCount());
        // Four frames of 0.1 s at x-forces of at least 2.
        EXPECT_GT(particles.velocity[0][0], 0.79f) << system->GetGameObject().GetName();
        // The first and the last particle must have been pushed by exactly the same amount, so the
        // update reached the whole buffer evenly.
        EXPECT_EQ(particles.velocity[0][0], particles.velocity[0][7]);
    }
}
} // namespace
