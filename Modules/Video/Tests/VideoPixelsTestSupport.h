#pragma once
// The fixture of video tests that draw on Mesa: the camera test's OpenGL ES device and screen, a file system
// while none exists, the job queues the playbacks need and the player-data shaders they draw with; render
// texture targets and pixels read back from them.

#include "Modules/Video/Tests/VideoPlaybackTestSupport.h"
#include "Runtime/Camera/Tests/CameraGLESTestSupport.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/VirtualFileSystem/VirtualFileSystem.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

namespace video_test
{
class VideoPixelsTest : public cameraglestest::CameraGLESTest
{
protected:
    VideoPixelsTest(int32_t screenWidth, int32_t screenHeight, std::initializer_list<const char*> shaders)
        : CameraGLESTest(screenWidth, screenHeight), m_Shaders(shaders)
    {
    }
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(CameraGLESTest::SetUp());
        if (GetVirtualFileSystem() == nullptr)
        {
            CreateVirtualFileSystem();
            m_MadeFileSystem = true;
        }
        EnsureJobQueues();
        for (const char* shader : m_Shaders)
            m_Mapper->AddShader(*LoadPlayerDataShader(shader));
    }
    void TearDown() override
    {
        CameraGLESTest::TearDown();
        if (m_MadeFileSystem)
            DestroyVirtualFileSystem();
    }
    RenderTexture& NewTarget(int32_t width, int32_t height, int32_t dimension = kTexDim2D)
    {
        RenderTexture* texture = Own(CreateObjectFromCode<RenderTexture>());
        texture->SetWidth(width);
        texture->SetHeight(height);
        texture->SetDimension(dimension);
        EXPECT_TRUE(texture->Create());
        return *texture;
    }
    cameraglestest::Pixel ReadFrom(RenderTexture& texture, int32_t x, int32_t y, int32_t face = -1)
    {
        RenderTexture::SetActive(&texture, 0, face, 0);
        return Read(x, y);
    }

    std::vector<const char*> m_Shaders;
    bool m_MadeFileSystem = false;
};
} // namespace video_test
