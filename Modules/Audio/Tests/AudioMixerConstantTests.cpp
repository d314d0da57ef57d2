// The mixer's constant data in its stored form, the checks that refuse data the runtime could not follow, and
// the group object's identifier, layout and references.
#include "Modules/Animation/kestrane/Tests/KestraneTestSupport.h"
#include "Modules/Audio/Tests/AudioMixerFixture.h"

#include "Modules/Animation/kestrane/DataBlock.h"
#include "Runtime/Serialize/FastBinaryRead.h"
#include "Runtime/Serialize/FastBinaryWrite.h"
#include "Runtime/Serialize/ReferenceRemapTransfer.h"
#include "Runtime/Serialize/SerializationCaching/MemoryCacheReader.h"
#include "Runtime/Serialize/TransferBuiltinTypes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

using audio::mixer::AudioMixerConstant;
using mixertest::MixerDescription;

namespace
{
// Serialises through the fast path, which stores values only, without a description of the types.
// The cached writer has to be finished before the bytes are copied, since it may still hold data
// it has not passed to the cache. The result is a plain vector, so it outlives the temporary
// array.
std::vector<uint8_t> WriteObject(Object& object)
{
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    MemoryCacheWriter cache(bytes);
    FastBinaryWrite write;
    write.GetCachedWriter().InitWrite(cache);
    object.TransferFastBinaryWrite(write);
    write.GetCachedWriter().FinishWriting();
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

// Counterpart of WriteObject: the bytes must come from the same layout, as nothing in them
// describes it. It only transfers the fields; a caller that needs the object awakened calls
// AwakeFromLoad itself afterwards.
void ReadObject(const std::vector<uint8_t>& bytes, Object& object)
{
    dynamic_array<uint8_t> data(kMemTempAlloc);
    data.assign(bytes.data(), bytes.data() + bytes.size());
    MemoryCacheReader cache(data);
    FastBinaryRead read;
    read.GetCachedReader().InitRead(cache, 0, data.size());
    object.TransferFastBinaryRead(read);
    read.GetCachedReader().End();
}

// Copies instead of casting, so the offset needs no alignment. There is no range check: the caller
// makes sure that offset + 4 lies within the bytes.
uint32_t WordAt(const std::vector<uint8_t>& bytes, size_t offset)
{
    uint32_t word = 0;
    std::memcpy(&word, bytes.data() + offset, 4);
    return word;
}

// Notes the identifiers in the order a remap visits them and returns each unchanged, so the
// references of the visited object stay as they were.
class RecordingFunctor : public GenerateIDFunctor
{
public:
    InstanceID GenerateInstanceID(InstanceID id, TransferMetaFlags) override
    {
        seen.push_back(id);
        return id;
    }
    std::vector<InstanceID> seen;
};
} // namespace

TEST_F(AudioMixerTest, TheStoredConstantKeepsItsLayoutAndReadsBackWhole)
{
    kestranetest::StreamPasses passes;
    RuntimeBaseAllocator& allocator = passes.allocator;
    MixerDescription d = mixertest::SampleDescription();
    d.snapshots.clear();
    d.exposed.clear();
    // Keeps "Master" and "Music". The sample's send sits in group 2, so the effects have to go
    // along with the third group.
    d.groups.resize(2);
    d.effects.clear();
    d.numSideChainBuffers = 0;
    AudioMixerConstant* built = audio::mixer::BuildAudioMixerConstant(d, allocator);
    // Without snapshots: count 0 and offset 0.
    EXPECT_EQ(0u, built->snapshotCount);
    EXPECT_EQ(0, built->snapshots.GetOffset());
    EXPECT_EQ(0u, built->ParameterCount());

    const std::vector<uint8_t> bytes = passes.WriteFast(*built);
    // Two groups of 20 bytes, their identifiers, empty effects, side chains and snapshots, then the names.
    const size_t names = 4 + 2 * 20 + 4 + 2 * 16 + 4 + 4 + 4 + 4 + 4;
    ASSERT_GT(bytes.size(), names + 20);
    // "Master" and "Music" with their terminators: 7 + 6 = 13. The stored count leaves out the
    // padding; three zero bytes fill the text up to 16, which puts the next word at names + 20.
    EXPECT_EQ(13u, WordAt(bytes, names));
    const char expected[16] = {'M', 'a', 's', 't', 'e', 'r', 0, 'M', 'u', 's', 'i', 'c', 0, 0, 0, 0};
    EXPECT_EQ(0, std::memcmp(expected, bytes.data() + names + 4, 16));
    EXPECT_EQ(0u, WordAt(bytes, names + 20)); // no snapshot names

    AudioMixerConstant* read = kestrane::CreateRecord<AudioMixerConstant>(allocator, 8);
    // The reader returns how far it got, so equality means that it consumed the stream exactly,
    // with nothing left over.
    EXPECT_EQ(bytes.size(), passes.ReadFast(*read, bytes));
    // The groups still carry parameter indices from the sample, such as volume index 2 for
    // "Music", while the parameter count is 0. A constant without snapshots has to pass all the
    // same.
    EXPECT_EQ(nullptr, audio::mixer::ValidateAudioMixerConstant(*read));
    ASSERT_EQ(2u, read->groupCount);
    EXPECT_EQ(built->groupGUIDs[1], read->groupGUIDs[1]);
    EXPECT_STREQ("Music", audio::mixer::GroupName(*read, 1));
    // Writing the copy again compares every stored field at once, including those not checked
    // singly above.
    EXPECT_EQ(bytes, passes.WriteFast(*read));
    // The tolerant reader, given the stored description, reads the same.
    AudioMixerConstant* tolerant = kestrane::CreateRecord<AudioMixerConstant>(allocator, 8);
    passes.ReadTolerant(*tolerant, "AudioMixerConstant", bytes, kestranetest::StreamPasses::Tree(*built, "AudioMixerConstant"));
    EXPECT_EQ(bytes, passes.WriteFast(*tolerant));
}

TEST_F(AudioMixerTest, APluginEffectIsNamedByItsEntryInTheNameBuffer)
{
    audio::memory::HeapAllocator allocator(kMemAudio);
    MixerDescription d = mixertest::SampleDescription(false);
    d.pluginEffectNames = {"Zero", "One", "Two", "Three", "Four"};
    MixerDescription::Effect effect;
    // Types from 1000 up select a plug-in by name: 1003 - 1000 = 3, the fourth entry, "Three".
    effect.type = 1003;
    d.effects.push_back(effect);
    AudioMixerConstant* constant = audio::mixer::BuildAudioMixerConstant(d, allocator);
    EXPECT_EQ(nullptr, audio::mixer::ValidateAudioMixerConstant(*constant));
    EXPECT_STREQ("Three", audio::mixer::PluginEffectName(*constant, uint32_t(constant->effects[0].type - 1000)));
    // Five names give the indices 0 to 4, so 5 is the first one past the end and yields null.
    EXPECT_EQ(nullptr, audio::mixer::PluginEffectName(*constant, 5));
    audio::mixer::DestroyAudioMixerConstant(constant, allocator);

    // Not registered: the runtime reports it by that name and the mixer still runs.
    AudioMixer* mixer = MakeMixer(d);
    m_Log.Clear();
    // An effect that cannot be created does not fail the start: the call returns true and the
    // effect's slot stays, with a null dsp.
    ASSERT_TRUE(mixer->EnsureRuntime());
    EXPECT_EQ(1, m_Log.Count("Audio effect Three could not be found."));
    EXPECT_EQ(nullptr, mixer->GetRuntime()->effects[0].dsp);
}

TEST_F(AudioMixerTest, ConstantsTheRuntimeCouldNotFollowAreRefusedAtLoad)
{
    struct Case
    {
        const char* name;
        std::function<void(AudioMixerConstant&)> breakIt;
    };
    // Each case changes one valid sample constant, which has 3 groups, 2 effects, 14 parameters, 2
    // snapshots and 1 exposed parameter. Hence 14, 2 and 3 are the first parameter, effect and
    // group indices out of range. The name buffer case overwrites the last terminator, and type
    // 1000 asks for plug-in 0 where no plug-in names exist.
    const Case cases[] = {
        {"a parent after its child", [](AudioMixerConstant& c) { c.groups[1].parentConstantIndex = 2; }},
        {"a parent of the master", [](AudioMixerConstant& c) { c.groups[0].parentConstantIndex = 1; }},
        {"a volume index past the parameters", [](AudioMixerConstant& c) { c.groups[2].volumeIndex = 99; }},
        {"a parameter index past the parameters", [](AudioMixerConstant& c) { c.effects[0].parameterIndices[3] = 14; }},
        {"a send target past the effects", [](AudioMixerConstant& c) { c.effects[1].sendTargetEffectIndex = 2; }},
        {"an effect in no group", [](AudioMixerConstant& c) { c.effects[1].groupConstantIndex = 3; }},
        {"a transition index past the parameters",
         [](AudioMixerConstant& c)
         {
             // Reuse the exposed array's storage as a one-entry transition list.
             c.snapshots[1].transitionCount = 1;
             // Borrowed, not owned: these pointers alias the exposed arrays, so the value 40
             // written below is also the transition's index.
             c.snapshots[1].transitionIndices = c.exposedParameterIndices.Get();
             c.snapshots[1].transitionTypes = c.exposedParameterNames.Get();
             c.exposedParameterIndices[0] = 40;
         }},
        {"an exposed parameter past the parameters", [](AudioMixerConstant& c) { c.exposedParameterIndices[0] = 14; }},
        {"group names that run past their buffer", [](AudioMixerConstant& c) { c.groupNameBuffer[c.groupNameBufferLength - 1] = 'x'; }},
        {"a snapshot short of values", [](AudioMixerConstant& c) { c.snapshots[1].valueCount = 3; }},
        {"a plug-in without a name", [](AudioMixerConstant& c) { c.effects[0].type = 1000; }},
        {"more side-chain buffers than effects", [](AudioMixerConstant& c) { c.numSideChainBuffers = 0x7FFFFFFF; }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        AudioMixer* written = MakeMixer(mixertest::SampleDescription(), "broken mixer");
        // The damage is done in place after MakeMixer has built a valid constant, so it reaches
        // the reader through the stored bytes.
        c.breakIt(*const_cast<AudioMixerConstant*>(written->GetMixerConstant()));
        const std::vector<uint8_t> bytes = WriteObject(*written);
        // Give back what the case borrowed before the writer's constant is freed.
        AudioMixerConstant& constant = *const_cast<AudioMixerConstant*>(written->GetMixerConstant());
        // The sample's snapshots have no transitions, so a count of 1 marks the one case that
        // borrowed. Clearing the pointers keeps the exposed arrays from being released a second
        // time through the snapshot.
        if (constant.snapshots[1].transitionCount == 1)
        {
            constant.snapshots[1].transitionCount = 0;
            constant.snapshots[1].transitionIndices = nullptr;
            constant.snapshots[1].transitionTypes = nullptr;
        }
        DestroyObjectHighLevel(written);

        AudioMixer* read = CreateObjectFromCode<AudioMixer>();
        // Registered although it is destroyed below, so that TearDown also finds it if the loop is
        // left early. TearDown skips identifiers that no longer resolve to an object.
        m_MixerObjects.push_back(read->GetInstanceID());
        m_Log.Clear();
        ReadObject(bytes, *read);
        EXPECT_EQ(nullptr, read->GetMixerConstant());
        // The new object was never named here; "broken mixer" comes from the bytes, so the name
        // survives even though the constant is dropped.
        EXPECT_EQ(1, m_Log.Count("The constant data of AudioMixer broken mixer is not valid"));
        EXPECT_FALSE(read->SetFloat("MusicVolume", 0.0f));
        EXPECT_EQ(1, m_Log.Count("Mixer is not initialized"));
        EXPECT_FALSE(read->IsInitialized());
        DestroyObjectHighLevel(read);
    }

    // The unbroken mixer reads back and runs.
    AudioMixer* written = MakeMixer(mixertest::SampleDescription(), "good mixer");
    const std::vector<uint8_t> bytes = WriteObject(*written);
    AudioMixer* read = CreateObjectFromCode<AudioMixer>();
    m_MixerObjects.push_back(read->GetInstanceID());
    ReadObject(bytes, *read);
    ASSERT_NE(nullptr, read->GetMixerConstant());
    float value = 0.0f;
    EXPECT_TRUE(read->GetFloat("MusicVolume", &value));
    // The value of "MusicVolume" in "Default", the first snapshot.
    EXPECT_FLOAT_EQ(-6.02f, value);
    EXPECT_EQ(bytes, WriteObject(*read));
}

TEST_F(AudioMixerTest, ArraysStoredWithDifferentLengthsForOneCountAreRefused)
{
    kestranetest::StreamPasses passes;
    RuntimeBaseAllocator& allocator = passes.allocator;
    MixerDescription d = mixertest::SampleDescription(false);
    AudioMixerConstant* built = audio::mixer::BuildAudioMixerConstant(d, allocator);
    std::vector<uint8_t> bytes = passes.WriteFast(*built);
    // Three groups of 20 bytes, then the identifiers' count: store two identifiers instead of three.
    const size_t guids = 4 + 3 * 20;
    ASSERT_EQ(3u, WordAt(bytes, guids));
    const uint32_t two = 2;
    std::memcpy(bytes.data() + guids, &two, 4);
    // Removes bytes 100 to 115, the third identifier of 16 bytes. Everything behind it moves up,
    // so the stream itself stays well formed and only the two lengths differ: three groups, two
    // identifiers.
    bytes.erase(bytes.begin() + long(guids + 4 + 32), bytes.begin() + long(guids + 4 + 48));
    AudioMixerConstant* read = kestrane::CreateRecord<AudioMixerConstant>(allocator, 8);
    EXPECT_EQ(bytes.size(), passes.ReadFast(*read, bytes));
    // The mismatch is recorded while reading and does not stop it; refusing the constant is left
    // to the validation.
    EXPECT_TRUE(read->countsDisagree);
    EXPECT_NE(nullptr, audio::mixer::ValidateAudioMixerConstant(*read));
    // What follows is still read from its place.
    EXPECT_EQ(2u, read->snapshotCount);
}

TEST_F(AudioMixerTest, GroupObjectsKeepTheirIdentifiersLayoutAndReferences)
{
    AudioMixerGroup* made = CreateObjectFromCode<AudioMixerGroup>();
    AudioMixerGroup* other = CreateObjectFromCode<AudioMixerGroup>();
    m_MixerObjects.push_back(made->GetInstanceID());
    m_MixerObjects.push_back(other->GetInstanceID());
    EXPECT_TRUE(made->GetGroupID().IsValid());
    EXPECT_NE(made->GetGroupID(), other->GetGroupID());

    // No children: an empty array and a length that stays a multiple of 4.
    made->SetName("Music");
    const std::vector<uint8_t> bytes = WriteObject(*made);
    // The five letters of "Music" need padding to keep this true.
    EXPECT_EQ(0u, bytes.size() % 4);
    // The children come last, so the final word is their count.
    EXPECT_EQ(0u, WordAt(bytes, bytes.size() - 4));

    // A loaded group keeps the identifier it was stored with.
    auto* loaded = static_cast<AudioMixerGroup*>(Object::Produce(TypeOf<AudioMixerGroup>(), TypeOf<AudioMixerGroup>(),
                                                                 kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
    m_MixerObjects.push_back(loaded->GetInstanceID());
    ReadObject(bytes, *loaded);
    loaded->AwakeFromLoad(kDidLoadFromDisk);
    // Checked after the awakening, since that step must not replace a stored identifier with a
    // fresh one.
    EXPECT_EQ(made->GetGroupID(), loaded->GetGroupID());
    EXPECT_STREQ("Music", loaded->GetName());

    // Remapping: the mixer reference first (null stays null), then every child.
    other->GetChildren().push_back(PPtr<AudioMixerGroup>(made));
    other->GetChildren().push_back(PPtr<AudioMixerGroup>(loaded));
    RecordingFunctor functor;
    ReferenceRemapTransfer remap(kNoTransferInstructionFlags, functor, false);
    other->TransferRemapPPtr(remap);
    const std::vector<InstanceID> expected = {kInstanceIDNone, made->GetInstanceID(), loaded->GetInstanceID()};
    // The unset mixer reference is reported too, as kInstanceIDNone, so three entries are expected
    // for two children.
    EXPECT_EQ(expected, functor.seen);
    EXPECT_EQ(nullptr, other->GetAudioMixer());
}
