#pragma once
// The platform loader's audio heard on the test capture: an AudioSource test with the virtual file system the
// clips are read through and the framework on the test's media clock.

#include "Modules/Audio/Public/AudioSampleProviderChannel.h"
#include "Modules/Audio/Tests/AudioSourceFixture.h"
#include "Modules/Video/Tests/AVFoundationTestSupport.h"
#include "Tests/Support/AudioSamples.h"

namespace avf_test
{
class AudioSourceLoaderTest : public AudioSourceTest
{
protected:
    void SetUp() override
    {
        AudioSourceTest::SetUp();
        m_FileSystem.Enter();
    }
    void TearDown() override
    {
        m_FileSystem.Leave();
        AudioSourceTest::TearDown();
    }
    // Plays the loader's media clock on for half a second, then mixes eight blocks of the capture.
    AudioSamples PlayAndHear(LoaderRig& rig)
    {
        for (int i = 0; i < 15; ++i)
        {
            m_Clock.Advance(1.0 / 30.0);
            rig.Render();
        }
        Frame();
        return StepCapture(System(), 8);
    }

    video_test::FileSystemScope m_FileSystem;
    MediaClockScope m_Clock;
};
} // namespace avf_test
