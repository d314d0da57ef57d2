// The audio source read from stored data: fields the data lacks keep the values of a new source, and the
// consistency check after loading clamps what the data holds out of range.

#include "Modules/Audio/Public/AudioSource.h"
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
    uint8_t enabled = 1;
    float volume = 1.0f;
    float pitch = 1.0f;
    int32_t priority = 128;
    float minDistance = 1.0f;
    float maxDistance = 500.0f;
    AnimationCurve reverbZoneMix;
    template <class T> void Transfer(T& transfer)
    {
        transfer.SetVersion(4);
        transfer.Transfer(gameObject, "m_GameObject");
        transfer.Transfer(enabled, "m_Enabled");
        transfer.Align();
        transfer.Transfer(volume, "m_Volume");
        transfer.Transfer(pitch, "m_Pitch");
        transfer.Transfer(priority, "Priority");
        transfer.Transfer(minDistance, "MinDistance");
        transfer.Transfer(maxDistance, "MaxDistance");
        transfer.Transfer(reverbZoneMix, "reverbZoneMixCustomCurve");
    }
};

using AudioSourceStoredFormTest = EngineTest;

TEST_F(AudioSourceStoredFormTest, MissingFieldsKeepNewValuesAndOutOfRangeOnesAreClamped)
{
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
        ASSERT_EQ(1, source->GetPanLevelCurve().GetKeyCount()) << "absent from the data: the fully 3D curve";
        EXPECT_EQ(1.0f, source->GetPanLevelCurve().GetKey(0).value);
        ASSERT_EQ(1, source->GetReverbZoneMixCurve().GetKeyCount()) << "stored empty: the constant 1";
        EXPECT_EQ(1.0f, source->GetReverbZoneMixCurve().GetKey(0).value);
        DeleteObjectAndUnregister(source);
    }
}
} // namespace
