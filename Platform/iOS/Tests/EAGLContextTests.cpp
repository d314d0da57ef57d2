/*
 * Checks the life of GL contexts: creation for a given API, being current, sharing objects through
 * a sharegroup, and destruction. The tests use real GL calls as probes, such as a clear read back
 * from a renderbuffer or glIsTexture asked from another context. The current context and
 * LiveContextCount() outlast a single test, so a test must leave no context alive: several start
 * by relying on a count of 0. The last two also look at the driver, through the number of threads
 * in the process and through a driver path that leads nowhere.
 */
#include "Tests/Support/GLDriver.h"
#include "iOS/EAGLContext.h"

#include <GLES3/gl3.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <dirent.h>
#include <memory>

namespace
{
// Linux lists one directory per thread of the process in /proc/self/task. Names starting with a
// dot are skipped, as they are the "." and ".." entries; the result is 0 when the folder cannot be
// opened.
int ProcessThreadCount()
{
    int count = 0;
    if (DIR* tasks = opendir("/proc/self/task"))
    {
        while (dirent* entry = readdir(tasks))
            count += entry->d_name[0] != '.';
        closedir(tasks);
    }
    return count;
}
} // namespace

TEST(EAGLContext, ContextsOfBothAPIsDrawIntoFramebufferObjects)
{
    for (int api : {ios::kEAGLRenderingAPIOpenGLES2, ios::kEAGLRenderingAPIOpenGLES3})
    {
        std::unique_ptr<ios::EAGLContext> context(ios::EAGLContext::Create(api));
        ASSERT_NE(nullptr, context) << api;
        KeepGLDriverLoaded();
        EXPECT_EQ(api, context->API());
        ASSERT_TRUE(ios::EAGLContext::setCurrentContext(context.get()));
        EXPECT_EQ(context.get(), ios::EAGLContext::currentContext());
        // No window and no pbuffer: the default framebuffer is incomplete, objects work.
        EXPECT_EQ(static_cast<GLenum>(GL_FRAMEBUFFER_UNDEFINED), glCheckFramebufferStatus(GL_FRAMEBUFFER));
        GLuint renderbuffer = 0, framebuffer = 0;
        glGenRenderbuffers(1, &renderbuffer);
        glBindRenderbuffer(GL_RENDERBUFFER, renderbuffer);
        // Storage comes from plain GL, not from a layer, so this drawing needs no view or window.
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, 2, 2);
        glGenFramebuffers(1, &framebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, renderbuffer);
        EXPECT_EQ(static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE), glCheckFramebufferStatus(GL_FRAMEBUFFER));
        glClearColor(1, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        uint8_t pixel[4] = {};
        // Reads the pixel at the far corner of the 2 by 2 image. The buffer starts as zeros, so a
        // red of 255 can come only from the clear.
        glReadPixels(1, 1, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
        EXPECT_EQ(255, pixel[0]);
        EXPECT_EQ(0, pixel[1]);
        glDeleteFramebuffers(1, &framebuffer);
        glDeleteRenderbuffers(1, &renderbuffer);
        // Destroying the current context leaves none current.
        context.reset();
        EXPECT_EQ(nullptr, ios::EAGLContext::currentContext());
    }
}

// The values 1 and 4 lie just outside the two accepted APIs, 2 and 3. The count shows that a
// refused creation leaves nothing registered.
TEST(EAGLContext, UnknownAPIGivesNoContext)
{
    EXPECT_EQ(nullptr, ios::EAGLContext::Create(1));
    EXPECT_EQ(nullptr, ios::EAGLContext::Create(4));
    EXPECT_EQ(0, ios::EAGLContext::LiveContextCount());
}

TEST(EAGLContext, HandlesAreSmallAndDistinct)
{
    std::unique_ptr<ios::EAGLContext> first(ios::EAGLContext::Create(3));
    std::unique_ptr<ios::EAGLContext> second(ios::EAGLContext::Create(3));
    ASSERT_NE(nullptr, first);
    ASSERT_NE(nullptr, second);
    EXPECT_GT(first->handle(), 0);
    // Handles are given out consecutively, so two creations in a row differ by exactly 1. Without
    // a sharegroup argument the two contexts get separate groups.
    EXPECT_EQ(first->handle() + 1, second->handle());
    EXPECT_NE(first->sharegroup(), second->sharegroup());
}

TEST(EAGLContext, ShareGroupSharesObjects)
{
    std::unique_ptr<ios::EAGLContext> first(ios::EAGLContext::Create(3));
    ASSERT_NE(nullptr, first);
    std::unique_ptr<ios::EAGLContext> shared(ios::EAGLContext::Create(3, first->sharegroup()));
    std::unique_ptr<ios::EAGLContext> alone(ios::EAGLContext::Create(3));
    ASSERT_NE(nullptr, shared);
    ASSERT_NE(nullptr, alone);
    EXPECT_EQ(first->sharegroup(), shared->sharegroup());

    ASSERT_TRUE(ios::EAGLContext::setCurrentContext(first.get()));
    GLuint texture = 0;
    glGenTextures(1, &texture);
    // The bind is needed: glGenTextures only reserves a name, and glIsTexture answers false until
    // the name has first been bound.
    glBindTexture(GL_TEXTURE_2D, texture);
    ASSERT_TRUE(ios::EAGLContext::setCurrentContext(shared.get()));
    EXPECT_TRUE(glIsTexture(texture));
    ASSERT_TRUE(ios::EAGLContext::setCurrentContext(alone.get()));
    // The same number means nothing here, because this context belongs to a group of its own.
    EXPECT_FALSE(glIsTexture(texture));

    // The group outlives the context that made it.
    ASSERT_TRUE(ios::EAGLContext::setCurrentContext(shared.get()));
    first.reset();
    // Joins the group through the surviving member, and with the other API version: the texture
    // must still be there although the context that made it is gone.
    std::unique_ptr<ios::EAGLContext> later(ios::EAGLContext::Create(2, shared->sharegroup()));
    ASSERT_NE(nullptr, later);
    ASSERT_TRUE(ios::EAGLContext::setCurrentContext(later.get()));
    EXPECT_TRUE(glIsTexture(texture));
    ios::EAGLContext::setCurrentContext(nullptr);
}

TEST(EAGLContext, DriverThreadsEndWithTheLastContext)
{
    ASSERT_EQ(0, ios::EAGLContext::LiveContextCount());
    const int before = ProcessThreadCount();
    // Raw pointers, so that the deletes below set the exact moment at which each context ends.
    ios::EAGLContext* first = ios::EAGLContext::Create(3);
    ios::EAGLContext* second = ios::EAGLContext::Create(3);
    ASSERT_NE(nullptr, first);
    ASSERT_NE(nullptr, second);
    KeepGLDriverLoaded();
    ASSERT_TRUE(ios::EAGLContext::setCurrentContext(first));
    EXPECT_GT(ProcessThreadCount(), before); // llvmpipe's rasteriser threads
    // Deletes the context that is current while the other still lives; the count must fall by one,
    // not to zero.
    delete first;
    EXPECT_EQ(1, ios::EAGLContext::LiveContextCount());
    delete second;
    EXPECT_EQ(0, ios::EAGLContext::LiveContextCount());
    // Compared with the count taken before the first context, so a driver thread that outlived the
    // last context would show up here.
    EXPECT_EQ(before, ProcessThreadCount());
}

TEST(EAGLContext, CreationFailsCleanlyWithoutADriver)
{
    ASSERT_EQ(0, ios::EAGLContext::LiveContextCount());
    // The display is opened afresh, and the loader finds no driver where this points.
    setenv("LIBGL_DRIVERS_PATH", "/nonexistent", 1);
    ios::EAGLContext* context = ios::EAGLContext::Create(3);
    // Unset straight after the attempt, so that the creation at the end of the test can find the
    // driver again.
    unsetenv("LIBGL_DRIVERS_PATH");
    EXPECT_EQ(nullptr, context);
    EXPECT_EQ(0, ios::EAGLContext::LiveContextCount());
    EXPECT_TRUE(ios::EAGLContext::setCurrentContext(nullptr));
    EXPECT_EQ(nullptr, ios::EAGLContext::currentContext());
    delete context;

    // A failed attempt must not stick: the next one opens the display anew and succeeds.
    std::unique_ptr<ios::EAGLContext> afterwards(ios::EAGLContext::Create(3));
    EXPECT_NE(nullptr, afterwards);
}
