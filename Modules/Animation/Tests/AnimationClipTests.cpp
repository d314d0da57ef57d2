// The animation clip: its time range from its data block, its curves' keys and its events, its Motion queries,
// messages and change callback, the events a frame passes over, and its stored form in every pass: the round
// trip with a built block, compressed rotation curves, the older kind number, motion curves and binding classes,
// and damaged compressed curves and blocks.

#include "Modules/Animation/AnimationClip.h"
#include "Modules/Animation/Animator.h"
#include "Modules/Animation/kestrane/OffsetPtrTransfer.h"
#include "Modules/Animation/kestrane/clip/ClipMuscleConstant.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/BaseClasses/TypeManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/BaseClasses/UserList.h"
#include "Runtime/Graphics/Mesh/CompressedAnimationCurve.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Serialize/Tests/TransferTestHelpers.h"
#include "Runtime/Transform/Transform.h"
#include "Tests/Support/EngineTestHarness.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/StoredLayout.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <limits>
#include <vector>

// Counts the change messages a clip sends its users.
class ClipMessageWitness : public NamedObject
{
    ZORVA_DECLARE_OBJECT(ClipMessageWitness, NamedObject)
public:
    // The user list is given its owner here, so that a message sent through a link reaches this
    // object's handlers.
    ClipMessageWitness(MemLabelId label, ObjectCreationMode mode) : NamedObject(label, mode), users(this) {}
    // Ties the two motion messages to the counting handlers for the whole class; without this step
    // the counters would stay at 0.
    static void InitializeClass()
    {
        RegisterMessageCallback<&ClipMessageWitness::OnModify>(kDidModifyMotion);
        RegisterMessageCallback<&ClipMessageWitness::OnDelete>(kDidDeleteMotion);
    }
    void OnModify() { ++modified; }
    void OnDelete() { ++deleted; }
    // A test passes this list to the clip's AddUserLink, and from then on the clip's messages are
    // counted here.
    UserList users;
    int modified = 0;
    int deleted = 0;
};
ZORVA_IMPLEMENT_OBJECT_WITH_CALLBACKS(ClipMessageWitness, 922401, kTypeNoFlags, &ClipMessageWitness::InitializeClass,
                                      nullptr, nullptr)
template <class TransferFunction> void ClipMessageWitness::Transfer(TransferFunction& transfer)
{
    // Only the base class is stored; the counters are test state and are not part of the object's
    // data.
    Super::Transfer(transfer);
}
ZORVA_REGISTER_TEST_CLASS(ClipMessageWitness)

namespace
{
// Fixture that owns the clips made through NewClip. A test that destroys one of them itself must
// also take it out of m_Clips, or TearDown would destroy it a second time.
class AnimationClipTest : public EngineTest
{
protected:
    void TearDown() override
    {
        for (AnimationClip* clip : m_Clips)
            DestroyObjectHighLevel(clip);
        EngineTest::TearDown();
    }
    // Made as code makes a clip: constructed, reset and after its load step.
    AnimationClip* NewClip()
    {
        m_Clips.push_back(CreateObjectFromCode<AnimationClip>());
        return m_Clips.back();
    }

    std::vector<AnimationClip*> m_Clips;
};

// Each value is twice its time, so a key at 0.5 holds 1.0. An empty list gives a curve without
// keys.
AnimationCurve FloatKeys(std::initializer_list<float> times)
{
    AnimationCurve curve;
    for (float time : times)
        curve.AddKey(Keyframe(time, time * 2.0f));
    return curve;
}

AnimationCurveVec3 VectorKeys(std::initializer_list<float> times)
{
    AnimationCurveVec3 curve;
    for (float time : times)
        curve.AddKey(KeyframeVec3(time, Vector3f(time, 1.0f, -time)));
    return curve;
}

// Every key holds the identity rotation, so only the times differ. A test that needs another
// rotation sets it on the key afterwards.
AnimationCurveQuat RotationKeys(std::initializer_list<float> times)
{
    AnimationCurveQuat curve;
    for (float time : times)
        curve.AddKey(KeyframeQuat(time, Quaternionf(0.0f, 0.0f, 0.0f, 1.0f)));
    return curve;
}

AnimationEvent EventAt(float time, const char* function = "OnStep")
{
    AnimationEvent event;
    event.time = time;
    event.functionName = function;
    return event;
}

TEST_F(AnimationClipTest, ANewClipHasItsDefaultsAndTheRangeOfAClipWithoutKeys)
{
    {
        AnimationClip* clip = NewClip();
        EXPECT_TRUE(clip->Is<Motion>());
        // The length is 0 while the range checked below is 0 to 1: the length comes from the built
        // data block, which a new clip lacks, and the range falls back to one second.
        EXPECT_EQ(0.0f, clip->GetLength());
        EXPECT_FALSE(clip->IsLooping());
        EXPECT_FALSE(clip->IsHumanMotion());
        EXPECT_EQ(0.0f, clip->GetApparentSpeed());
        EXPECT_FALSE(clip->HasMuscleClip());
        // Seen as a motion, a single clip is a list whose one element is itself.
        ASSERT_EQ(1u, clip->GetAnimationClips().size());
        EXPECT_EQ(clip->GetInstanceID(), clip->GetAnimationClips()[0].GetInstanceID());
    }
    AnimationClip* clip = NewClip();
    EXPECT_EQ(60.0f, clip->GetSampleRate());
    EXPECT_EQ(0, clip->GetWrapMode());
    EXPECT_FALSE(clip->IsLegacy());
    EXPECT_FALSE(clip->IsCompressed());
    EXPECT_EQ(std::make_pair(0.0f, 1.0f), clip->GetRange());
    EXPECT_EQ(1.0f, clip->GetRangeEnd());
}

// Each row fills a new clip and compares its range. The part after the loop shows that the range
// is worked out once and kept, so curves added later count only after a load.
TEST_F(AnimationClipTest, TheRangeSpansEveryCurvesKeysAndTheEventsAndIsKeptUntilTheNextLoad)
{
    const float inf = std::numeric_limits<float>::infinity();
    struct Case
    {
        const char* name;
        std::function<void(AnimationClip&)> fill;
        float start, end;
    };
    // The fallback range of 0 to 1 applies only when nothing has a time. One key at 0.4 gives the
    // empty span 0.4 to 0.4, while a curve that exists but has no keys is treated like no curve at
    // all.
    const Case cases[] = {
        {"keys at 0 and 1 s",
         [](AnimationClip& c) {
             c.AddFloatCurve(FloatKeys({0.0f, 0.5f, 1.0f}), "Root", nullptr, "m_Alpha");
         },
         0.0f, 1.0f},
        {"one key", [](AnimationClip& c) { c.AddFloatCurve(FloatKeys({0.4f}), "", nullptr, "m_Alpha"); }, 0.4f, 0.4f},
        {"no curves", [](AnimationClip&) {}, 0.0f, 1.0f},
        {"a curve without keys", [](AnimationClip& c) { c.AddPositionCurve(AnimationCurveVec3(), "Root"); }, 0.0f,
         1.0f},
        {"curves of every kind",
         [](AnimationClip& c)
         {
             // No single curve covers the result: the start 0.1 comes from the float curve and the
             // end 0.9 from the rotation curve.
             c.AddPositionCurve(VectorKeys({0.2f, 0.6f}), "Root");
             c.AddRotationCurve(RotationKeys({0.3f, 0.9f}), "Root");
             c.AddFloatCurve(FloatKeys({0.1f, 0.3f}), "Root", nullptr, "m_Alpha");
         },
         0.1f, 0.9f},
        {"events only",
         [](AnimationClip& c)
         {
             c.AddEvent(EventAt(0.5f));
             c.AddEvent(EventAt(1.5f));
         },
         0.5f, 1.5f},
        {"an object key lasts one sample",
         [](AnimationClip& c)
         {
             // The sample rate sets how long the last object key is held: at 30 samples a second,
             // a key at 2 s ends at 2 + 1/30 s.
             c.SetSampleRate(30.0f);
             PPtrKeyframe key;
             key.time = 2.0f;
             dynamic_array<PPtrKeyframe> keys(kMemTempAlloc);
             keys.push_back(key);
             c.AddPPtrCurve(keys, "", nullptr, "m_Sprite");
         },
         2.0f, 2.0f + 1.0f / 30.0f},
        {"an event at no finite time widens nothing",
         [inf](AnimationClip& c)
         {
             // The finite event moves the start from 0.25 to 0.1. The infinite one is ignored, or
             // the end would be infinite instead of 0.5.
             c.AddFloatCurve(FloatKeys({0.25f, 0.5f}), "", nullptr, "m_Alpha");
             c.AddEvent(EventAt(0.1f));
             c.AddEvent(EventAt(inf));
         },
         0.1f, 0.5f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        AnimationClip* clip = NewClip();
        c.fill(*clip);
        EXPECT_FLOAT_EQ(c.start, clip->GetRange().first);
        EXPECT_FLOAT_EQ(c.end, clip->GetRange().second);
        EXPECT_FLOAT_EQ(c.end, clip->GetRangeEnd()) << "the length is the range's end";
    }

    AnimationClip* clip = NewClip();
    clip->AddFloatCurve(FloatKeys({0.0f, 0.5f}), "", nullptr, "m_Alpha");
    // This first query fills the cache, so it has to come before the second curve is added.
    EXPECT_EQ(0.5f, clip->GetRangeEnd());
    clip->AddFloatCurve(FloatKeys({2.0f}), "", nullptr, "m_Alpha");
    EXPECT_EQ(0.5f, clip->GetRangeEnd()) << "cached";
    clip->AwakeFromLoad(kDefaultAwakeFromLoad);
    EXPECT_EQ(2.0f, clip->GetRangeEnd()) << "taken again after a load";
}

// A clip with a curve and an event of every kind, and settings away from their defaults.
void FillEveryKind(AnimationClip& clip)
{
    // Whatever is set here is checked by ExpectEveryKind, so the two functions have to change
    // together. Values differ from the defaults so that a member skipped by a pass shows up as a
    // mismatch.
    clip.SetName("Show");
    clip.SetLegacy(true);
    clip.SetSampleRate(30.0f);
    clip.SetWrapMode(kWrapLoop);
    clip.SetBounds(AABB(Vector3f(1, 2, 3), Vector3f(4, 5, 6)));
    AnimationCurveQuat rotation = RotationKeys({0.0f, 0.5f});
    // A unit quaternion, as 0.36 + 0.64 = 1, and not the identity, so its components can be told
    // apart after reading.
    rotation.GetKey(1).value = Quaternionf(0.0f, 0.6f, 0.0f, 0.8f);
    clip.AddRotationCurve(rotation, "Root/Arm");
    clip.AddPositionCurve(VectorKeys({0.0f, 0.75f}), "Root");
    AnimationCurve scale = FloatKeys({0.0f, 0.25f});
    // Weights are stored per key, so one key gets a mode and a weight to show that both survive.
    scale.GetKey(0).weightedMode = kOutWeighted;
    scale.GetKey(0).outWeight = 0.5f;
    clip.AddFloatCurve(scale, "Root", TypeOf<Transform>(), "m_LocalScale.x");
    dynamic_array<PPtrKeyframe> keys(kMemTempAlloc);
    keys.emplace_back().time = 0.1f;
    // The class is left null on purpose, to cover the stored form of a curve without one.
    clip.AddPPtrCurve(keys, "Root", nullptr, "m_Sprite");
    AnimationEvent event = EventAt(0.3f, "OnShown");
    event.data = "open";
    event.intParameter = 7;
    event.floatParameter = 1.5f;
    clip.AddEvent(event);
}

// Values are compared exactly because this clip is not compressed and its floats are stored bit
// for bit. The size checks are assertions since the lines after them index into the arrays.
void ExpectEveryKind(const AnimationClip& clip)
{
    EXPECT_STREQ("Show", clip.GetName());
    EXPECT_TRUE(clip.IsLegacy());
    EXPECT_EQ(30.0f, clip.GetSampleRate());
    EXPECT_EQ(kWrapLoop, clip.GetWrapMode());
    EXPECT_EQ(Vector3f(4, 5, 6), clip.GetBounds().m_Extent);
    ASSERT_EQ(1u, clip.GetRotationCurves().size());
    EXPECT_EQ("Root/Arm", clip.GetRotationCurves()[0].path);
    ASSERT_EQ(2, clip.GetRotationCurves()[0].curve.GetKeyCount());
    EXPECT_EQ(Quaternionf(0.0f, 0.6f, 0.0f, 0.8f), clip.GetRotationCurves()[0].curve.GetKey(1).value);
    ASSERT_EQ(1u, clip.GetPositionCurves().size());
    EXPECT_EQ(0.75f, clip.GetPositionCurves()[0].curve.GetKey(1).time);
    EXPECT_EQ(Vector3f(0.75f, 1.0f, -0.75f), clip.GetPositionCurves()[0].curve.GetKey(1).value);
    ASSERT_EQ(1u, clip.GetFloatCurves().size());
    const FloatCurve& scale = clip.GetFloatCurves()[0];
    EXPECT_EQ("m_LocalScale.x", scale.attribute);
    EXPECT_EQ(TypeOf<Transform>(), scale.classID);
    EXPECT_EQ(kOutWeighted, scale.curve.GetKey(0).weightedMode);
    EXPECT_EQ(0.5f, scale.curve.GetKey(0).outWeight);
    ASSERT_EQ(1u, clip.GetPPtrCurves().size());
    EXPECT_EQ(nullptr, clip.GetPPtrCurves()[0].classID) << "none stored as -1";
    ASSERT_EQ(1u, clip.GetPPtrCurves()[0].curve.size());
    EXPECT_EQ(0.1f, clip.GetPPtrCurves()[0].curve[0].time);
    ASSERT_EQ(1u, clip.GetEvents().size());
    EXPECT_EQ("OnShown", clip.GetEvents()[0].functionName);
    EXPECT_EQ("open", clip.GetEvents()[0].data);
    EXPECT_EQ(7, clip.GetEvents()[0].intParameter);
    EXPECT_EQ(1.5f, clip.GetEvents()[0].floatParameter);
}

// Writes one filled clip and reads it back in two ways: the fast pass, which takes the bytes in
// order, and the tolerant pass, which finds its fields through a type tree. Both must give the
// same clip.
TEST_F(AnimationClipTest, TheFastAndTheTolerantPassesReadBackWhatWasWritten)
{
    AnimationClip* source = NewClip();
    FillEveryKind(*source);
    // The tree describes the layout of the bytes written next, so both are taken from the same
    // clip in the same state.
    const TypeTree tree = transfertest::BuildTree(*source, "AnimationClip");
    const std::vector<uint8_t> bytes = transfertest::WriteFast(*source);

    EXPECT_EQ(6, tree.Root().GetNode().m_Version);
    std::vector<std::string> fields;
    // Collects the names of the top-level fields in stored order. The fast pass has no names to go
    // by, so a field moved, added or dropped changes the format and fails the comparison.
    for (TypeTreeIterator field = tree.Root().Children(); !field.IsNull(); field = field.Next())
        fields.push_back(field.Name());
    EXPECT_EQ(
        (std::vector<std::string>{"m_Name", "m_Legacy", "m_Compressed", "m_UseHighQualityCurve", "m_RotationCurves",
                                  "m_CompressedRotationCurves", "m_EulerCurves", "m_PositionCurves", "m_ScaleCurves",
                                  "m_FloatCurves", "m_PPtrCurves", "m_SampleRate", "m_WrapMode", "m_Bounds",
                                  "m_MuscleClipSize", "m_MuscleClip", "m_ClipBindingConstant",
                                  "m_HasGenericRootTransform", "m_HasMotionFloatCurves", "m_Events"}),
        fields);
    // The class of a curve is written as a type reference with its own type string and not as a
    // plain integer.
    EXPECT_STREQ("Type*", TypeTreeFindByPath(tree.Root(), "m_FloatCurves.Array.data.classID").Type());

    AnimationClip* fast = NewClip();
    // The read must use up exactly the bytes written; a different count means that the two
    // directions disagree on some field.
    EXPECT_EQ(bytes.size(), transfertest::ReadFast(*fast, bytes));
    AnimationClip* tolerant = NewClip();
    transfertest::ReadTolerant(*tolerant, "AnimationClip", bytes, tree);
    for (AnimationClip* read : {fast, tolerant})
    {
        SCOPED_TRACE(read == fast ? "fast" : "tolerant");
        ExpectEveryKind(*read);
        read->AwakeFromLoad(kDefaultAwakeFromLoad);
        // The end comes from the position curve's key at 0.75. The object key ends earlier, at 0.1
        // + 1/30 s, as do the event at 0.3 and the rotation curve at 0.5.
        EXPECT_EQ(std::make_pair(0.0f, 0.75f), read->GetRange());
    }
}

// The compressed flag moves rotation curves into the packed field. The first half checks that they
// are unpacked on reading, the second that a transfer flag can leave them out altogether.
TEST_F(AnimationClipTest, ACompressedClipStoresItsRotationsPackedUnlessTheTransferLeavesThemOut)
{
    AnimationClip* source = NewClip();
    source->SetCompressed(true);
    source->AddRotationCurve(RotationKeys({0.0f, 0.5f, 1.0f}), "Root");
    const TypeTree tree = transfertest::BuildTree(*source, "AnimationClip");
    const std::vector<uint8_t> bytes = transfertest::WriteFast(*source);
    AnimationClip* fast = NewClip();
    transfertest::ReadFast(*fast, bytes);
    AnimationClip* tolerant = NewClip();
    transfertest::ReadTolerant(*tolerant, "AnimationClip", bytes, tree);
    for (AnimationClip* read : {fast, tolerant})
    {
        SCOPED_TRACE(read == fast ? "fast" : "tolerant");
        EXPECT_TRUE(read->IsCompressed());
        ASSERT_EQ(1u, read->GetRotationCurves().size());
        const AnimationCurveQuat& curve = read->GetRotationCurves()[0].curve;
        ASSERT_EQ(3, curve.GetKeyCount());
        EXPECT_EQ("Root", read->GetRotationCurves()[0].path);
        EXPECT_FLOAT_EQ(0.5f, curve.GetKey(1).time);
        EXPECT_FLOAT_EQ(1.0f, curve.GetKey(2).time);
        // Packing rounds the rotation to a limited number of bits, so it is compared within a
        // tolerance.
        EXPECT_NEAR(1.0f, curve.GetKey(2).value.w, 0.01f);
    }

    // Left out of every pass: the bytes carry no rotation curves and a read keeps the ones the clip has.
    const TransferInstructionFlags without = AnimationClip::kTransferWithoutCompressedRotations;
    // The same flag has to be given to the write and to the read below. The fast pass reads by
    // position, so with different flags it would take other fields for the missing curves.
    const std::vector<uint8_t> bare = transfertest::WriteFast(*source, without);
    EXPECT_LT(bare.size(), bytes.size());
    AnimationClip* kept = NewClip();
    kept->SetCompressed(true);
    // The path and the key differ from the source's, which tells a curve that was kept from one
    // that was read.
    kept->AddRotationCurve(RotationKeys({0.25f}), "Kept");
    EXPECT_EQ(bare.size(), transfertest::ReadFast(*kept, bare, without));
    ASSERT_EQ(1u, kept->GetRotationCurves().size());
    EXPECT_EQ("Kept", kept->GetRotationCurves()[0].path);
}

// Only the members a case stores: an older build's clip, or one that lacks its compressed curves.
struct StoredClip
{
    // The defaults describe a legacy clip of the current version without compressed curves, and
    // each case changes only what it is about.
    int version = 6;
    bool legacy = true;
    bool compressed = false;
    bool withType = false;
    // Written only when withType is set, so that a layout without the field can be told apart from
    // one that stores a number in it.
    int32_t animationType = 1;
    bool withCompressedCurves = false;
    dynamic_array<CompressedAnimationCurve> compressedCurves{kMemTempAlloc};
    float sampleRate = 24.0f;
    // The field names are the ones the clip looks for, since a read from an older layout matches
    // by name. Fields not listed here are simply absent from the stored data.
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(version);
        core::string name("Stored");
        transfer.Transfer(name, "m_Name");
        transfer.Transfer(legacy, "m_Legacy");
        transfer.Transfer(compressed, "m_Compressed");
        // Pads after the two one-byte flags, so that the next field starts on an aligned position.
        transfer.Align();
        if (withCompressedCurves)
        {
            transfer.Transfer(compressedCurves, "m_CompressedRotationCurves");
            transfer.Align();
        }
        transfer.Transfer(sampleRate, "m_SampleRate");
        if (withType)
            transfer.Transfer(animationType, "m_AnimationType");
    }
};
// In the version 5 rows the stored flag is the opposite of the expected result, which shows that
// it is not used: a missing kind or kind 1 means legacy, kind 2 does not. From version 6 the flag
// decides, so false stays false even beside kind 1.
TEST_F(AnimationClipTest, BeforeVersionSixTheKindNumberDecidesWhetherTheClipIsLegacy)
{
    struct Case
    {
        const char* name;
        int version;
        bool legacy, withType;
        int32_t type;
        bool readLegacy;
    };
    const Case cases[] = {
        {"version 5 without a kind", 5, false, false, 0, true},
        {"version 5 of kind 2", 5, true, true, 2, false},
        {"version 5 of kind 1", 5, false, true, 1, true},
        {"version 6 keeps its flag", 6, false, true, 1, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        StoredClip stored;
        stored.version = c.version;
        stored.legacy = c.legacy;
        stored.withType = c.withType;
        stored.animationType = c.type;
        AnimationClip* clip = NewClip();
        ReadFromStoredLayout(stored, *clip, "AnimationClip");
        EXPECT_EQ(c.readLegacy, clip->IsLegacy());
        // 24 is not the default of 60, so this shows that the stored layout was really read.
        EXPECT_EQ(24.0f, clip->GetSampleRate());
    }
}

TEST_F(AnimationClipTest, ACompressedClipWithoutOrWithDamagedCompressedCurvesReadsNoKeysThatAreNotThere)
{
    // Stored without the compressed curves: the clip's rotation curves stay as they were.
    StoredClip lacking;
    // The flag promises packed curves but the field is absent, so the read has nothing to put in
    // place of the clip's own curves.
    lacking.compressed = true;
    AnimationClip* kept = NewClip();
    kept->AddRotationCurve(RotationKeys({0.25f}), "Kept");
    ReadFromStoredLayout(lacking, *kept, "AnimationClip");
    EXPECT_TRUE(kept->IsCompressed());
    ASSERT_EQ(1u, kept->GetRotationCurves().size());
    EXPECT_EQ("Kept", kept->GetRotationCurves()[0].path);

    // A record that claims four billion keys of zero-bit times and stores no values.
    StoredClip damaged;
    damaged.compressed = true;
    damaged.withCompressedCurves = true;
    CompressedAnimationCurve& record = damaged.compressedCurves.emplace_back();
    record.m_Path = "Damaged";
    // With times of zero bits, any number of items fits in zero bytes, so the count cannot be
    // checked against the size of the data alone. Trusting it would mean making room for
    // 4294967295 keys.
    record.m_Times.m_NumItems = 0xFFFFFFFFu;
    record.m_Slopes.m_NumItems = 0xFFFFFFFFu;
    AnimationClip* clip = NewClip();
    ReadFromStoredLayout(damaged, *clip, "AnimationClip");
    // The curve and its path are still read; only the keys without data behind them are dropped.
    ASSERT_EQ(1u, clip->GetRotationCurves().size());
    EXPECT_EQ("Damaged", clip->GetRotationCurves()[0].path);
    EXPECT_EQ(0, clip->GetRotationCurves()[0].curve.GetKeyCount());
}

// A class the program does not know must not be lost when a clip is loaded. The number is kept in
// a placeholder type, and asking the registry for the same number again gives the same type, so
// the pointers can be compared.
TEST_F(AnimationClipTest, AClassIDTheRegistryDoesNotKnowReadsAsItsPlaceholder)
{
    AnimationClip* source = NewClip();
    source->AddFloatCurve(FloatKeys({0.0f}), "", TypeManager::Get().GetPlaceholderType(987654), "m_Value");
    const std::vector<uint8_t> bytes = transfertest::WriteFast(*source);
    AnimationClip* read = NewClip();
    transfertest::ReadFast(*read, bytes);
    ASSERT_EQ(1u, read->GetFloatCurves().size());
    EXPECT_EQ(TypeManager::Get().GetPlaceholderType(987654), read->GetFloatCurves()[0].classID);
}

// Runs the same steps on a built and on a legacy clip. The built one takes 0 to 2 from its
// settings although its keys cover only 0.25 to 0.75; the legacy one has no block and uses the
// keys.
TEST_F(AnimationClipTest, ABuiltClipTakesItsRangeFromItsBlockWidenedByKeysAndEventsALegacyOneFromItsKeys)
{
    AnimationClipSettings settings;
    // Later than the last key, so the block's range cannot be mistaken for the range of the keys.
    settings.stopTime = 2.0f;
    for (bool legacy : {false, true})
    {
        SCOPED_TRACE(legacy ? "legacy" : "built");
        AnimationClip* clip = NewClip();
        clip->SetLegacy(legacy);
        clip->SetSettings(settings);
        clip->AddFloatCurve(FloatKeys({0.25f, 0.75f}), "", TypeOf<Transform>(), "m_LocalPosition.x");
        clip->AddPositionCurve(VectorKeys({0.25f, 0.75f}), "Body");
        // Builds the data block from the curves and settings added so far. For a legacy clip it
        // builds nothing, which the next check relies on.
        clip->EnsureMuscleClip();
        EXPECT_EQ(!legacy, clip->HasMuscleClip());
        EXPECT_EQ(legacy ? std::make_pair(0.25f, 0.75f) : std::make_pair(0.0f, 2.0f), clip->GetRange());
        EXPECT_EQ(legacy ? 0.0f : 2.0f, clip->GetLength());
        clip->AddEvent(EventAt(3.0f));
        // The range was cached by the check above, so the new event counts only after this load
        // step. It moves the end to 3 in both cases, while the start stays at 0 or 0.25.
        clip->AwakeFromLoad(kDefaultAwakeFromLoad);
        EXPECT_EQ(legacy ? std::make_pair(0.25f, 3.0f) : std::make_pair(0.0f, 3.0f), clip->GetRange());
    }
}

// Calls the collecting function directly, without an animator. The times it returns lie on the
// running time line and not inside the loop: the event at 0.5 fires at 1.5 in the second loop.
TEST_F(AnimationClipTest, AFrameFiresTheEventsItsTimePassedOverOncePerLoop)
{
    dynamic_array<AnimationEvent> events(kMemTempAlloc);
    events.push_back(EventAt(0.0f));
    events.push_back(EventAt(0.5f));
    struct Case
    {
        const char* name;
        float length;
        bool looping;
        float previous, time, speed;
        bool loopStart;
        // Expected times in firing order, which for backward play is descending.
        std::vector<float> fired;
    };
    // From 0.9 to 2.2 with length 1, the event at 0 falls on 1.0 and 2.0 and the one at 0.5 on
    // 1.5. The hit at 2.0 is the start of the loop the frame ends in, so it is reported only with
    // the loop-start flag. Time running forward at a negative speed fires nothing, and minus zero
    // counts as negative. A length of 0 has no loops to divide by and is walked as a single pass.
    const Case cases[] = {
        {"looping, passing the start of the last loop", 1.0f, true, 0.9f, 2.2f, 1.0f, false, {1.0f, 1.5f}},
        {"looping, with the loop-start events", 1.0f, true, 0.9f, 2.2f, 1.0f, true, {1.0f, 1.5f, 2.0f}},
        {"not looping", 1.0f, false, 0.25f, 2.2f, 1.0f, false, {0.5f}},
        {"the same time", 1.0f, true, 0.5f, 0.5f, 1.0f, false, {}},
        {"forward at a negative speed", 1.0f, false, 0.0f, 1.0f, -1.0f, false, {}},
        {"forward at minus zero", 1.0f, false, -0.1f, 1.0f, -0.0f, false, {}},
        {"backward", 1.0f, false, 0.75f, 0.0f, -1.0f, false, {0.5f, 0.0f}},
        {"backward over a length of 0", 0.0f, true, 0.75f, -0.5f, -1.0f, false, {0.5f, 0.0f}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        AnimationEventFiring firing;
        firing.previousTime = c.previous;
        firing.time = c.time;
        firing.speed = c.speed;
        firing.fireLoopStartEvents = c.loopStart;
        dynamic_array<PassedAnimationEvent> passed(kMemTempAlloc);
        CollectPassedEvents(events, c.length, c.looping, firing, passed);
        std::vector<float> times;
        for (const PassedAnimationEvent& at : passed)
            times.push_back(at.time);
        // Exact comparison works because the times are sums of whole loops and halves, which a
        // float holds without rounding.
        EXPECT_EQ(c.fired, times);
    }

    // Long after the start of a looping clip a frame fires the events of its own loops.
    AnimationEventFiring late;
    // Near 100000 a float still has steps of 1/128, so these times are exact. The frame covers
    // 100000.25 to 100001.25 and must report only 100000.5 and 100001.0, without the events of the
    // loops before it.
    late.previousTime = 100000.25f;
    late.time = 100001.25f;
    late.fireLoopStartEvents = true;
    dynamic_array<PassedAnimationEvent> passed(kMemTempAlloc);
    CollectPassedEvents(events, 1.0f, true, late, passed);
    ASSERT_EQ(2u, passed.size());
    EXPECT_EQ(100000.5f, passed[0].time);
    EXPECT_EQ(100001.0f, passed[1].time);

    // A frame over a hostile span walks a bounded number of passes.
    AnimationEventFiring far;
    // With a length of 1 this frame would pass about 1e30 loops. The limit checked below is two
    // events in each of 4096 passes, 8192 in all.
    far.previousTime = 0.0f;
    far.time = 1e30f;
    passed.clear();
    CollectPassedEvents(events, 1.0f, true, far, passed);
    EXPECT_LE(passed.size(), 2u * 4096u);
}

// The change callback is a plain function pointer with no room for context, so what it saw is kept
// in statics. They outlive a test, so the counter is reset before it is used.
AnimationClip* s_ChangedClip = nullptr;
int s_ChangedCalls = 0;
bool s_UsersEmptyWhenCalled = false;
// Looks at the user list during the call, because by the time the destruction returns the links
// are already gone.
void RecordClipChanged(AnimationClip* clip, AnimationClipUserList& users)
{
    s_ChangedClip = clip;
    ++s_ChangedCalls;
    s_UsersEmptyWhenCalled = users.IsEmpty();
}

// Covers two ways of hearing about a clip: messages to linked objects on rename, load and
// deletion, and the one global callback with the list of clip users. After a load the callback
// gets the clip, on destruction it gets null.
TEST_F(AnimationClipTest, UsersHearOfLoadsAndRenamesAndTheLegacyCallbackOfTheClipGoingAway)
{
    SetClipChangedCallback(&RecordClipChanged);
    s_ChangedCalls = 0;
    AnimationClip* clip = NewClip();
    ClipMessageWitness* witness = CreateObjectFromCode<ClipMessageWitness>();
    clip->AddUserLink(witness->users);
    clip->SetName("Walk");
    EXPECT_EQ(1, witness->modified);
    clip->SetName("Walk");
    EXPECT_EQ(1, witness->modified) << "the same name sends nothing";
    clip->AwakeFromLoad(kDefaultAwakeFromLoad);
    EXPECT_EQ(2, witness->modified);
    EXPECT_EQ(clip, s_ChangedClip);

    // These users live on the stack and do not unlink themselves here. The clip has to let go of
    // them when it is destroyed, or they would keep pointers into freed memory.
    AnimationClipUser first, second;
    clip->GetClipUsers().Add(first);
    clip->GetClipUsers().Add(second);
    // Only the difference matters, as the load step has already made calls of its own.
    const int callsBefore = s_ChangedCalls;
    DestroyObjectHighLevel(clip);
    // The clip is already destroyed, so it is dropped from the fixture's list before TearDown
    // walks it.
    m_Clips.clear();
    EXPECT_EQ(callsBefore + 1, s_ChangedCalls);
    EXPECT_EQ(nullptr, s_ChangedClip);
    EXPECT_FALSE(s_UsersEmptyWhenCalled) << "the callback still sees the users";
    EXPECT_FALSE(first.IsLinked());
    EXPECT_FALSE(second.IsLinked());
    EXPECT_EQ(nullptr, first.previous);
    EXPECT_EQ(1, witness->deleted);
    // The callback is global and would otherwise go on being called for the clips of later tests.
    SetClipChangedCallback(nullptr);
    // The fixture lists only clips, so the witness is destroyed by hand.
    DestroyObjectHighLevel(witness);
}

// Clearing has to undo everything the build made: the block, the bindings and the allocator's
// memory, along with the source curves. Bindings left behind would describe curves that no longer
// exist.
TEST_F(AnimationClipTest, ClearingTheCurvesForgetsTheBlockAndTellsTheUsers)
{
    AnimationClip* clip = NewClip();
    ClipMessageWitness* witness = CreateObjectFromCode<ClipMessageWitness>();
    clip->AddUserLink(witness->users);
    clip->AddFloatCurve(FloatKeys({0.0f, 1.0f}), "", TypeOf<Transform>(), "m_LocalPosition.x");
    clip->AddPositionCurve(VectorKeys({0.0f, 1.0f}), "");
    clip->EnsureMuscleClip();
    ASSERT_TRUE(clip->HasMuscleClip());
    EXPECT_FALSE(clip->GetBindingConstant().genericBindings.empty());
    clip->ClearCurves();
    EXPECT_FALSE(clip->HasMuscleClip());
    EXPECT_TRUE(clip->GetBindingConstant().genericBindings.empty());
    EXPECT_EQ(nullptr, clip->GetClipAllocator().GetFirstBlock());
    EXPECT_TRUE(clip->GetPositionCurves().empty());
    // Exactly one message: adding curves and building the block sent none, and clearing sends a
    // single one for the whole change.
    EXPECT_EQ(1, witness->modified);
    DestroyObjectHighLevel(witness);
}

// A clip with a block: a position curve on its root and an animator motion curve, and an object curve.
void FillBuilt(AnimationClip& clip)
{
    clip.SetName("Built");
    clip.SetSampleRate(30.0f);
    // The empty path means the clip's own root, which is what makes HasGenericRootTransform true
    // in the test below.
    clip.AddPositionCurve(VectorKeys({0.0f, 0.5f, 1.0f}), "");
    // A motion attribute on the Animator class is what HasMotionFloatCurves reports.
    clip.AddFloatCurve(FloatKeys({0.0f, 1.0f}), "", TypeOf<Animator>(), "MotionT.x");
    dynamic_array<PPtrKeyframe> keys(kMemTempAlloc);
    keys.emplace_back().time = 0.0f;
    // The clip refers to itself, an object sure to exist, so the test can look for its instance ID
    // among the bindings. The second key has no object and still gets an entry of its own.
    keys.back().value = PPtr<Object>(&clip);
    keys.emplace_back().time = 0.5f;
    clip.AddPPtrCurve(keys, "Body", TypeOf<Animator>(), "m_Controller");
    AnimationClipSettings settings;
    settings.loopTime = true;
    clip.SetSettings(settings);
    // Comes last because the block is built from the curves and settings present at this moment.
    clip.EnsureMuscleClip();
}

TEST_F(AnimationClipTest, ABuiltClipReadsBackItsBlockAndBindingsIntoOneBlockOfItsAllocator)
{
    AnimationClip* source = NewClip();
    FillBuilt(*source);
    ASSERT_TRUE(source->HasMuscleClip());
    EXPECT_TRUE(source->IsLooping());
    EXPECT_TRUE(source->HasGenericRootTransform());
    EXPECT_TRUE(source->HasMotionFloatCurves());
    EXPECT_FALSE(source->IsHumanMotion());
    const TypeTree tree = transfertest::BuildTree(*source, "AnimationClip");
    const std::vector<uint8_t> bytes = transfertest::WriteFast(*source);
    // A block contains pointers, so two of them cannot be compared directly in memory. Both are
    // written out as a flat image and the bytes are compared instead.
    const std::vector<uint8_t> image = [&] {
        std::vector<uint8_t> out;
        dynamic_array<uint8_t> blob(kMemTempAlloc);
        kestrane::WriteBlobImage(*source->GetMuscleClip(), blob);
        out.assign(blob.begin(), blob.end());
        return out;
    }();

    AnimationClip* fast = NewClip();
    EXPECT_EQ(bytes.size(), transfertest::ReadFast(*fast, bytes));
    AnimationClip* tolerant = NewClip();
    transfertest::ReadTolerant(*tolerant, "AnimationClip", bytes, tree);
    for (AnimationClip* read : {fast, tolerant})
    {
        SCOPED_TRACE(read == fast ? "fast" : "tolerant");
        read->AwakeFromLoad(kDefaultAwakeFromLoad);
        ASSERT_TRUE(read->HasMuscleClip());
        EXPECT_EQ(source->GetMuscleClipSize(), read->GetMuscleClipSize());
        dynamic_array<uint8_t> blob(kMemTempAlloc);
        kestrane::WriteBlobImage(*read->GetMuscleClip(), blob);
        EXPECT_EQ(image, std::vector<uint8_t>(blob.begin(), blob.end()));
        const AnimationClipBindingConstant& want = source->GetBindingConstant();
        const AnimationClipBindingConstant& got = read->GetBindingConstant();
        // Must hold before the loop, which uses one index for both arrays.
        ASSERT_EQ(want.genericBindings.size(), got.genericBindings.size());
        for (size_t i = 0; i < want.genericBindings.size(); ++i)
        {
            EXPECT_EQ(want.genericBindings[i].path, got.genericBindings[i].path);
            EXPECT_EQ(want.genericBindings[i].attribute, got.genericBindings[i].attribute);
            EXPECT_EQ(want.genericBindings[i].typeID, got.genericBindings[i].typeID);
            EXPECT_EQ(want.genericBindings[i].customType, got.genericBindings[i].customType);
            EXPECT_EQ(want.genericBindings[i].isPPtrCurve, got.genericBindings[i].isPPtrCurve);
        }
        // One entry for each key of the object curve: the clip itself and the empty reference.
        ASSERT_EQ(2u, got.pptrCurveMapping.size());
        EXPECT_EQ(source->GetInstanceID(), got.pptrCurveMapping[0].GetInstanceID());
        const kestrane::memory::ChainedAllocator& allocator = read->GetClipAllocator();
        ASSERT_NE(nullptr, allocator.GetFirstBlock());
        // The first block of the chain is also the current one, so loading did not need a second.
        // The next check shows that its capacity matches the data exactly, with no room left over.
        EXPECT_EQ(allocator.GetFirstBlock(), allocator.GetCurrentBlock()) << "one block";
        EXPECT_EQ(allocator.GetFirstBlock()->start + allocator.GetFirstBlock()->capacity, allocator.GetPosition())
            << "filled to its end";
        EXPECT_TRUE(read->IsLooping());
        EXPECT_EQ(source->GetRange(), read->GetRange());
    }
}

// The block's layout is intact and only a value inside it is wrong, so the read runs to its end
// and the check afterwards has to catch it. The clip then has no block, a size of 0 and one logged
// message.
TEST_F(AnimationClipTest, ALoadedBlockThatFailsItsCheckCountsAsNone)
{
    AnimationClip* source = NewClip();
    FillBuilt(*source);
    ASSERT_TRUE(source->HasMuscleClip());
    // Changed after the build and before the write, so the bad index is part of the stored bytes.
    source->GetMuscleClip()->m_IndexArray[3] = 999;
    const std::vector<uint8_t> bytes = transfertest::WriteFast(*source);
    AnimationClip* read = NewClip();
    // Has to exist before the read, since that is when the message is logged.
    LogCapture log;
    transfertest::ReadFast(*read, bytes);
    EXPECT_FALSE(read->HasMuscleClip());
    EXPECT_EQ(0u, read->GetMuscleClipSize());
    EXPECT_EQ(1, log.Count("The animation data of clip 'Built' is damaged"));
    // The curves are stored beside the block and were read without damage, so there is enough to
    // build it anew.
    read->EnsureMuscleClip();
    EXPECT_TRUE(read->HasMuscleClip()) << "built again from its curves";
}

// An older clip: its float curves, and a binding constant whose bindings kept the class as "classID".
struct StoredBinding
{
    // One tree serves every element: the whole array stores the field or none does.
    static inline bool withClass = true;
    // -1 stands for no class, and it is also what a binding must end up with when the field is
    // missing.
    int32_t classID = -1;
    static const char* GetTypeString() { return "GenericBinding"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(1);
        // Fixed numbers that the test can recognise: the path must read back as 7.
        uint32_t path = 7, attribute = 9;
        transfer.Transfer(path, "path");
        transfer.Transfer(attribute, "attribute");
        // The class is written under its older name with the type string of a type reference, so
        // the reader has to find it by that name and convert it to a type ID.
        if (withClass)
            transfer.TransferWithTypeString(classID, "classID", "Type*");
        uint8_t customType = 0, pptr = 0;
        transfer.Transfer(customType, "customType");
        transfer.Transfer(pptr, "isPPtrCurve");
        // Pads after the two one-byte fields, so that the next element of the array starts
        // aligned.
        transfer.Align();
    }
};
struct StoredBindingConstant
{
    dynamic_array<StoredBinding> bindings{kMemTempAlloc};
    static const char* GetTypeString() { return "AnimationClipBindingConstant"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(bindings, "genericBindings");
        transfer.Align();
    }
};
struct StoredOlderClip
{
    // The version is what the cases vary: below 6 the kind number written at the end decides
    // whether the clip is legacy.
    int version = 4;
    dynamic_array<FloatCurve> floatCurves{kMemTempAlloc};
    StoredBindingConstant bindings;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(version);
        bool legacy = false;
        transfer.Transfer(legacy, "m_Legacy");
        transfer.Align();
        transfer.Transfer(floatCurves, "m_FloatCurves");
        transfer.Align();
        // Without bindings the field is left out entirely, so the motion-curve cases read a clip
        // that has no binding constant.
        if (!bindings.bindings.empty())
            transfer.Transfer(bindings, "m_ClipBindingConstant");
        // Kind 2 is the one that reads as not legacy; with a missing kind, a version 4 or 5 clip
        // would be taken for a legacy one.
        int32_t generic = 2;
        transfer.Transfer(generic, "m_AnimationType");
    }
};

// Only version 4 clips without muscle curves get the new name: MotionT.y becomes RootT.y. A muscle
// curve makes the clip a human motion and leaves the name alone, and so does version 5.
TEST_F(AnimationClipTest, AnOlderGenericClipReadsItsMotionCurvesAsRootCurves)
{
    struct Case
    {
        const char* name;
        int version;
        bool withMuscle;
        const char* read;
    };
    const Case cases[] = {
        {"version 4", 4, false, "RootT.y"},
        {"version 4 with a muscle curve", 4, true, "MotionT.y"},
        {"version 5", 5, false, "MotionT.y"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        StoredOlderClip stored;
        stored.version = c.version;
        FloatCurve& motion = stored.floatCurves.emplace_back();
        motion.attribute = "MotionT.y";
        motion.classID = TypeOf<Animator>();
        motion.curve = FloatKeys({0.0f, 1.0f});
        if (c.withMuscle)
        {
            // Adding an element may move the array's storage, so the reference to the first curve
            // is not used after this point.
            FloatCurve& muscle = stored.floatCurves.emplace_back();
            // The name of a human muscle, which is what marks the clip as human motion when it is
            // read.
            muscle.attribute = "Spine Front-Back";
            muscle.classID = TypeOf<Animator>();
            muscle.curve = FloatKeys({0.0f, 1.0f});
        }
        AnimationClip* clip = NewClip();
        ReadFromStoredLayout(stored, *clip, "AnimationClip");
        ASSERT_FALSE(clip->GetFloatCurves().empty());
        EXPECT_EQ(c.read, clip->GetFloatCurves()[0].attribute);
        EXPECT_EQ(c.withMuscle, clip->IsHumanMotion());
        EXPECT_FALSE(clip->IsLegacy());
    }
}

// A version 1 binding stores a class reference where the current one has a type ID. The test
// covers a known class, an explicit -1, and a layout that lacks the field.
TEST_F(AnimationClipTest, AVersionOneBindingTakesItsClassFromTheRegistry)
{
    StoredOlderClip stored;
    stored.version = 6;
    StoredBinding known, none;
    known.classID = TypeOf<Animator>()->GetPersistentTypeID();
    none.classID = -1;
    for (const StoredBinding& binding : {known, none})
        stored.bindings.bindings.push_back(binding);
    AnimationClip* clip = NewClip();
    ReadFromStoredLayout(stored, *clip, "AnimationClip");
    const dynamic_array<GenericBinding>& read = clip->GetBindingConstant().genericBindings;
    ASSERT_EQ(2u, read.size());
    EXPECT_EQ(TypeOf<Animator>()->GetPersistentTypeID(), read[0].typeID);
    EXPECT_EQ(7u, read[0].path);
    EXPECT_EQ(-1, read[1].typeID);

    // The switch is static because the array's element layout is described once for all elements,
    // so it cannot be set per binding.
    StoredBinding::withClass = false;
    AnimationClip* missing = NewClip();
    ReadFromStoredLayout(stored, *missing, "AnimationClip");
    // Put back before the assertions, since a failing one leaves the test at once and would keep
    // the field switched off for later tests.
    StoredBinding::withClass = true;
    ASSERT_EQ(2u, missing->GetBindingConstant().genericBindings.size());
    for (const GenericBinding& binding : missing->GetBindingConstant().genericBindings)
        EXPECT_EQ(-1, binding.typeID) << "no stored class";
}
} // namespace
