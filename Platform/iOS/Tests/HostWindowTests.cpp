// The host window on SDL's offscreen driver: frames presented from a layer of the key window reach it
// scaled to its size; frames of other layers do not.

#include "Tests/Support/GLDriver.h"
#include "iOS/EAGLContext.h"
#include "iOS/HostWindow.h"
#include "iOS/View.h"

#include <GLES3/gl3.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <memory>

namespace
{
void ClearAndPresent(ios::EAGLContext& context, ios::View& view, float r, float g, float b)
{
    GLuint renderbuffer = 0, framebuffer = 0;
    glGenRenderbuffers(1, &renderbuffer);
    glBindRenderbuffer(GL_RENDERBUFFER, renderbuffer);
    ASSERT_TRUE(context.renderbufferStorage(GL_RENDERBUFFER, &view.layer()));
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, renderbuffer);
    glClearColor(r, g, b, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    EXPECT_TRUE(context.presentRenderbuffer(GL_RENDERBUFFER));
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &framebuffer);
    glDeleteRenderbuffers(1, &renderbuffer);
}
} // namespace

TEST(HostWindow, PresentedFramesOfTheKeyWindowsLayersReachTheWindow)
{
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    ASSERT_TRUE(ios::HostWindow::Open("Zorva test"));
    int width = 0, height = 0;
    ios::HostWindow::GetSize(width, height);
    EXPECT_EQ(375, width);
    EXPECT_EQ(667, height);
    std::unique_ptr<ios::EAGLContext> context(ios::EAGLContext::Create(ios::kEAGLRenderingAPIOpenGLES3));
    ASSERT_NE(nullptr, context);
    KeepGLDriverLoaded();
    ASSERT_TRUE(ios::EAGLContext::setCurrentContext(context.get()));
    {
        ios::Window window(ios::Rect{0.0, 0.0, 375.0, 667.0});
        ios::View view(ios::Rect{0.0, 0.0, 375.0, 667.0});
        view.setContentScaleFactor(2.0);
        window.addSubview(&view);
        // Not the key window yet: nothing reaches the host's window.
        ClearAndPresent(*context, view, 1.0f, 0.0f, 0.0f);
        EXPECT_EQ(0u, ios::HostWindow::PresentedCount());
        window.makeKeyAndVisible();
        ClearAndPresent(*context, view, 0.2f, 0.4f, 0.6f);
        EXPECT_EQ(1u, ios::HostWindow::PresentedCount());
        std::array<uint8_t, 4> pixel = {};
        for (const auto& point : {std::array<int, 2>{0, 0}, std::array<int, 2>{374, 666}})
        {
            ASSERT_TRUE(ios::HostWindow::ReadPixel(point[0], point[1], pixel.data()));
            EXPECT_EQ((std::array<uint8_t, 4>{51, 102, 153, 255}), pixel);
        }
        EXPECT_FALSE(ios::HostWindow::ReadPixel(375, 0, pixel.data()));
        view.removeFromSuperview();
    }
    ios::EAGLContext::setCurrentContext(nullptr);
    context.reset();
    ios::HostWindow::Close();
    EXPECT_FALSE(ios::HostWindow::IsOpen());
}
