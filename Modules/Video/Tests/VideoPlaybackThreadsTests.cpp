// Four clip playbacks decode on the job queue's workers while the main thread presents their frames, seeks them
// and releases two of them with their jobs still running; no frame wait is made between frames. Run under
// ThreadSanitizer as well.

#include "Modules/Video/Tests/VideoPlaybackTestSupport.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace
{
using video_test::Clip;

// A worker for each playback; the queue stays for the rest of the program.
class VideoPlaybackThreadsTest : public video_test::ClipPlaybackTest
{
protected:
    void SetUp() override
    {
        if (!JobQueueExists())
            JobQueue::CreateGlobal("Job", "Worker", 4);
        video_test::ClipPlaybackTest::SetUp();
    }
};
} // namespace

TEST_F(VideoPlaybackThreadsTest, FourPlaybacksDecodeSeekAndGoWhileTheMainThreadPresents)
{
    std::vector<VideoClipPlayback*> playbacks;
    std::vector<Texture2D*> textures;
    for (int i = 0; i < 4; ++i)
    {
        VideoClipPlayback* playback = Open("threads30.webm", Clip(30, 25.0));
        ASSERT_NE(nullptr, playback);
        playback->SetLoop(i % 2 == 0);
        playback->Play();
        playbacks.push_back(playback);
        textures.push_back(NewTexture());
    }
    std::mt19937 random(7321);
    std::vector<int> presented(4, 0);
    const double start = m_Source.now;
    for (int frame = 0; frame < 240; ++frame)
    {
        m_Source.now = start + frame / 64.0;
        m_Manager->PreUpdate();
        for (size_t i = 0; i < playbacks.size(); ++i)
        {
            VideoClipPlayback* playback = playbacks[i];
            if (playback == nullptr)
                continue;
            playback->Update();
            int64_t index = -1;
            if (playback->UpdateFrame(textures[i], &index) && index >= 0)
            {
                EXPECT_LT(index, 30);
                ++presented[i];
            }
            if (random() % 23 == 0)
                playback->Seek(double(random() % 1200) / 1000.0, nullptr, nullptr);
            if (!playback->GetLoop() && !playback->IsPlaying())
            {
                playback->Seek(0.0, nullptr, nullptr);
                playback->Play();
            }
        }
        m_Manager->PostUpdate();
        // Real time for the workers; the video clock stays the test's.
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        if (frame == 100 || frame == 170)
        {
            const size_t gone = frame == 100 ? 1 : 2;
            m_Manager->ReleasePlayback(playbacks[gone]);
            playbacks[gone] = nullptr;
        }
    }
    for (size_t i = 0; i < playbacks.size(); ++i)
        EXPECT_GT(presented[i], 5) << "playback " << i;
    EXPECT_EQ(2u, m_Manager->GetClipPlaybacks().size());
}
