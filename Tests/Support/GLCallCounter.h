#pragma once
// Counts the GL calls that go through an ApiGLES: while it lives, every loaded slot of the entry-point
// table calls through a counting wrapper of its own. One counter at a time.

#include "Runtime/GfxDevice/opengles/ApiGLES.h"

#include <cstddef>

class GLCallCounter
{
public:
    explicit GLCallCounter(ApiGLES& api);
    ~GLCallCounter();
    GLCallCounter(const GLCallCounter&) = delete;
    GLCallCounter& operator=(const GLCallCounter&) = delete;

    // Calls of the slot with that name since construction or the last Reset.
    int Count(const char* name) const;
    int Total() const;
    void Reset();

private:
    ApiGLES& m_Api;
};
