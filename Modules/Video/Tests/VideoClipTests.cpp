// The video clip read from stored data, and its class in the "Video" module.

#include "Modules/Video/Public/VideoClip.h"
#include "Runtime/BaseClasses/TypeManager.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Serialize/TransferBuiltinTypes.h"
#include "Tests/Support/EngineTestHarness.h"
#include "Tests/Support/StoredLayout.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
// Loads a VideoClip from hand-built stored data that lacks some fields, then checks the object
// field by field. StoredClipWithoutRatio stands for the data: its Transfer names and orders the
// stored fields, and ReadFromStoredLayout fills the live clip from it. The test creates the clip,
// fills the layout, reads, checks and destroys, and compares the live count with its starting
// value after creation and again after destruction.
class VideoClipTest : public EngineTest
{
};

// Stored data of an older layout: no pixel aspect ratio and no format.
struct StoredClipWithoutRatio
{
    core::string name = "clip";
    core::string originalPath = "Assets/clip.webm";
    uint32_t width = 64, height = 48;
    double frameRate = 25.0;
    uint64_t frameCount = 50;
    dynamic_array<uint16_t> channels{kMemTempAlloc};
    dynamic_array<uint32_t> rates{kMemTempAlloc};
    dynamic_array<core::string> languages{kMemTempAlloc};
    StreamedResource resource;
    // Has no entry for the pixel aspect ratio, the format or the split-alpha flag, so the values
    // expected of them below must come from the clip itself. Align follows each string and array,
    // whose data can end at an uneven length: three uint16_t channel counts take 6 bytes.
    template <class T> void Transfer(T& transfer)
    {
        transfer.Transfer(name, "m_Name");
        transfer.Align();
        transfer.Transfer(originalPath, "m_OriginalPath");
        transfer.Align();
        transfer.Transfer(width, "Width");
        transfer.Transfer(height, "Height");
        transfer.Transfer(frameRate, "m_FrameRate");
        transfer.Transfer(frameCount, "m_FrameCount");
        transfer.Transfer(channels, "m_AudioChannelCount");
        transfer.Align();
        transfer.Transfer(rates, "m_AudioSampleRate");
        transfer.Align();
        transfer.Transfer(languages, "m_AudioLanguage");
        transfer.Align();
        transfer.Transfer(resource, "m_ExternalResources");
    }
};

TEST_F(VideoClipTest, MissingFieldsKeepTheirDefaultsAndEachChannelEntryIsATrack)
{
    const RuntimeType* type = TypeOf<VideoClip>();
    EXPECT_STREQ("Video", type->module);
    // Kept as a base for differences, so clips already alive elsewhere do not upset the checks.
    const int live = VideoClip::GetLiveCount();
    auto* clip = static_cast<VideoClip*>(
        Object::Produce(type, type, kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
    EXPECT_EQ(live + 1, VideoClip::GetLiveCount());

    StoredClipWithoutRatio stored;
    // Each pass adds one entry to all three arrays, which describe tracks by index: track 2 gets 6
    // channels, 48000 and "eng".
    const uint16_t channels[] = {1, 2, 6};
    for (uint16_t c : channels)
    {
        stored.channels.push_back(c);
        stored.rates.push_back(48000);
        stored.languages.push_back("eng");
    }
    stored.resource.m_Source = "sharedassets0.resource";
    stored.resource.m_Offset = 4096;
    stored.resource.m_Size = 1234;
    ReadFromStoredLayout(stored, *clip, "VideoClip");

    EXPECT_EQ(1u, clip->m_PixelAspecRatioNum);
    EXPECT_EQ(1u, clip->m_PixelAspecRatioDen);
    EXPECT_EQ(7, clip->m_Format);
    EXPECT_EQ(3, clip->GetAudioTrackCount());
    EXPECT_EQ(6, clip->m_AudioChannelCount[2]);
    EXPECT_EQ(64u, clip->m_Width);
    EXPECT_EQ(48u, clip->m_Height);
    EXPECT_DOUBLE_EQ(25.0, clip->m_FrameRate);
    EXPECT_EQ(50u, clip->m_FrameCount);
    EXPECT_EQ(stored.resource, clip->m_ExternalResources);
    EXPECT_STREQ("Assets/clip.webm", clip->m_OriginalPath.c_str());
    EXPECT_FALSE(clip->m_HasSplitAlpha);

    DestroyObjectHighLevel(clip);
    EXPECT_EQ(live, VideoClip::GetLiveCount());
}
} // namespace
