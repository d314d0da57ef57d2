// The audio source read from stored data: fields the data lacks keep the values of a new source, and the
// consistency check after loading clamps what the data holds out of range.

#include "Modules/Audio/Public/AudioClip.h"
#include "Modules/Audio/Public/AudioSource.h"
#include "Modules/Audio/Tests/OlderStoredAudioSource.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Serialize/TransferBuiltinTypes.h"
#include "Tests/Support/EngineTestHarness.h"
#include "Tests/Support/StoredLayout.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// A version-4 source without "SpatializePostEffects" and "panLevelCustomCurve".
struct StoredSource
{
    PPtr<Object> gameObject;
    // Stored as one byte, which is why Transfer aligns before the first float.
    uint8_t enabled = 1;
    float volume = 1.0f;
    float pitch = 1.0f;
    int32_t priority = 128;
    float minDistance = 1.0f;
    float maxDistance = 500.0f;
    AnimationCurve reverbZoneMix;
    template <class T> void Transfer(T& transfer)
    {
        // Version 4 data is read without the conversions older versions go through, so the values
        // reach the consistency check as stored.
        transfer.SetVersion(4);
        transfer.Transfer(gameObject, "m_GameObject");
        transfer.Transfer(enabled, "m_Enabled");
        transfer.Align();
        transfer.Transfer(volume, "m_Volume");
        transfer.Transfer(pitch, "m_Pitch");
        transfer.Transfer(priority, "Priority");
        transfer.Transfer(minDistance, "MinDistance");
        transfer.Transfer(maxDistance, "MaxDistance");
        // Written even when it has no keys, so the reader meets an empty curve here, which is a
        // different case from a field that is absent.
        transfer.Transfer(reverbZoneMix, "reverbZoneMixCustomCurve");
    }
};

// Reads first, which applies the version conversions, and then runs the consistency check, which
// clamps. The caller owns the returned source and must pass it to DeleteObjectAndUnregister.
AudioSource* ReadSource(OlderStoredAudioSource& stored)
{
    auto* source = static_cast<AudioSource*>(Object::Produce(TypeOf<AudioSource>(), TypeOf<AudioSource>(),
                                                             kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
    ReadFromStoredLayout(stored, *source, "AudioSource");
    source->CheckConsistency();
    return source;
}

AnimationCurve OneKey(float value)
{
    AnimationCurve curve;
    const Keyframe key(0.0f, value);
    // Assign takes a range whose end is one past the last key, so a single key serves as an array
    // of one.
    curve.Assign(&key, &key + 1);
    return curve;
}

using AudioSourceStoredFormTest = EngineTest;

TEST_F(AudioSourceStoredFormTest, OlderVersionsAreConvertedAsTheyAreRead)
{
    AudioClip* clip = CreateObjectFromCode<AudioClip>(); // not a legacy 3D clip

    OlderStoredAudioSource v3;
    v3.clip = clip;
    // Both curves hold 1, so the 0 read back below can come from the conversion and not from the
    // stored data.
    v3.panLevel = OneKey(1.0f);
    v3.reverbZoneMix = OneKey(1.0f);
    AudioSource* source = ReadSource(v3);
    EXPECT_TRUE(source->IsUpgradeFromOldVersion());
    EXPECT_EQ(0.0f, source->GetPanLevelCurve().GetKey(0).value) << "an old 2D clip's source stays 2D";
    EXPECT_EQ(0.0f, source->GetReverbZoneMixCurve().GetKey(0).value);
    DeleteObjectAndUnregister(source);

    // A copy that differs in the version alone, so the different result is down to the version
    // number.
    OlderStoredAudioSource v4 = v3;
    v4.version = 4;
    source = ReadSource(v4);
    EXPECT_FALSE(source->IsUpgradeFromOldVersion());
    EXPECT_EQ(1.0f, source->GetPanLevelCurve().GetKey(0).value) << "current data is taken as it is";
    DeleteObjectAndUnregister(source);

    OlderStoredAudioSource v2;
    v2.version = 2;
    // The rolloff curve is converted by this distance: a key at 10 moves to 10 / 20 = 0.5, and its
    // slope of -0.05 per unit becomes -0.05 * 20 = -1 per full range.
    v2.maxDistance = 20.0f;
    Keyframe keys[2] = {Keyframe(0.0f, 1.0f), Keyframe(10.0f, 0.5f)};
    keys[1].inSlope = keys[1].outSlope = -0.05f;
    v2.rolloff.Assign(keys, keys + 2);
    // The same keys go into both curves, which shows that one is rescaled and the other is not.
    v2.reverbZoneMix.Assign(keys, keys + 2);
    source = ReadSource(v2);
    ASSERT_EQ(2, source->GetRolloffCurve().GetKeyCount());
    EXPECT_FLOAT_EQ(0.5f, source->GetRolloffCurve().GetKey(1).time) << "distances become fractions of 20";
    EXPECT_FLOAT_EQ(-1.0f, source->GetRolloffCurve().GetKey(1).inSlope);
    EXPECT_FLOAT_EQ(10.0f, source->GetReverbZoneMixCurve().GetKey(1).time) << "the reverb mix curve is not scaled";
    DeleteObjectAndUnregister(source);

    OlderStoredAudioSource v1;
    // No rolloff curve is set here; reading version 1 builds a custom one that follows 1 /
    // distance, capped at 1.
    v1.version = 1;
    source = ReadSource(v1);
    EXPECT_EQ(AudioSource::kRolloffCustom, source->GetRolloffMode());
    const AnimationCurve& rolloff = source->GetRolloffCurve();
    // 0, then 0.1 doubling up to 409.6, then 500.
    ASSERT_EQ(15, rolloff.GetKeyCount());
    EXPECT_EQ(0.0f, rolloff.GetKey(0).time);
    EXPECT_EQ(1.0f, rolloff.GetKey(0).value);
    float t = 0.1f;
    // Covers the 13 doubled keys: 0.1 * 2^12 = 409.6 is the last, as 819.2 would pass the final
    // key at 500. The value stays 1 up to 0.8 and drops to 0.625 at 1.6.
    for (int i = 1; i < 14; ++i, t *= 2.0f)
    {
        EXPECT_FLOAT_EQ(t, rolloff.GetKey(i).time) << i;
        EXPECT_FLOAT_EQ(std::min(1.0f, 1.0f / t), rolloff.GetKey(i).value) << i;
    }
    EXPECT_NEAR(409.6f, rolloff.GetKey(13).time, 1e-3f);
    EXPECT_EQ(500.0f, rolloff.GetKey(14).time);
    EXPECT_FLOAT_EQ(1.0f / 500.0f, rolloff.GetKey(14).value);
    DeleteObjectAndUnregister(source);
    DestroyObjectHighLevel(clip);
}

TEST_F(AudioSourceStoredFormTest, MissingFieldsKeepNewValuesAndOutOfRangeOnesAreClamped)
{
    // The first five numbers are stored; the other five, in the same order, are what the source
    // must report after the check.
    struct Case
    {
        const char* name;
        float volume, pitch;
        int32_t priority;
        float minDistance, maxDistance;
        float readVolume, readPitch;
        int32_t readPriority;
        float readMin, readMax;
    };
    // Volume is kept within 0 to 1, pitch within -3 to 3 and priority within 0 to 256. The maximum
    // distance is kept just above the minimum: a stored 2 under a minimum of 5 becomes 5.000001.
    // Values that are not numbers need replacements of their own, 0 for volume but 1 for pitch,
    // since comparing them with a limit is always false.
    const Case cases[] = {
        {"in range", 0.5f, 2.0f, 10, 2.0f, 30.0f, 0.5f, 2.0f, 10, 2.0f, 30.0f},
        {"above", 4.0f, 9.0f, 300, 5.0f, 2.0f, 1.0f, 3.0f, 256, 5.0f, 5.000001f},
        {"below", -1.0f, -9.0f, -4, -1.0f, -3.0f, 0.0f, -3.0f, 0, 0.0f, 0.000001f},
        {"not a number", std::nanf(""), std::nanf(""), 128, std::nanf(""), std::nanf(""), 0.0f, 1.0f, 128, 0.0f,
         0.000001f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Made as the loader makes it: constructed, not reset.
        auto* source = static_cast<AudioSource*>(Object::Produce(
            TypeOf<AudioSource>(), TypeOf<AudioSource>(), kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
        // Its reverb curve is left empty in every case, so the checks on missing and empty fields
        // hold whatever the numbers are.
        StoredSource stored;
        stored.volume = c.volume;
        stored.pitch = c.pitch;
        stored.priority = c.priority;
        stored.minDistance = c.minDistance;
        stored.maxDistance = c.maxDistance;
        ReadFromStoredLayout(stored, *source, "AudioSource");
        source->CheckConsistency();
        EXPECT_EQ(c.readVolume, source->GetVolume());
        EXPECT_EQ(c.readPitch, source->GetPitch());
        EXPECT_EQ(c.readPriority, source->GetPriority());
        EXPECT_FLOAT_EQ(c.readMin, source->GetMinDistance());
        EXPECT_FLOAT_EQ(c.readMax, source->GetMaxDistance());

        EXPECT_FALSE(source->GetSpatializePostEffects()) << "absent from the data: as constructed";
        // The key count is asserted before GetKey(0), so an empty curve ends the test instead of
        // being indexed.
        ASSERT_EQ(1, source->GetPanLevelCurve().GetKeyCount()) << "absent from the data: the fully 3D curve";
        EXPECT_EQ(1.0f, source->GetPanLevelCurve().GetKey(0).value);
        ASSERT_EQ(1, source->GetReverbZoneMixCurve().GetKeyCount()) << "stored empty: the constant 1";
        EXPECT_EQ(1.0f, source->GetReverbZoneMixCurve().GetKey(0).value);
        DeleteObjectAndUnregister(source);
    }
}
} // namespace
