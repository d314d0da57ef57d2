#pragma once
// A screen manager for tests: a screen of the size and refresh rate last applied (SetResolutionImmediate
// takes every value, the fullscreen mode too), with each applied resolution and cursor lock recorded.

#include "Runtime/Graphics/ScreenManager.h"

#include <vector>

class TestScreenManager : public ScreenManager
{
public:
    int32_t GetWidth() const override { return width; }
    int32_t GetHeight() const override { return height; }
    Resolution GetCurrentResolution() const override { return Resolution{width, height, refreshRate}; }
    bool SetResolutionImmediate(int32_t w, int32_t h, int32_t mode, int32_t rate) override
    {
        applied.push_back({w, h, mode, rate});
        width = w;
        height = h;
        refreshRate = rate;
        SetFullscreenModeField(mode);
        return true;
    }
    void ApplyCursorLock(int32_t mode) override { appliedLocks.push_back(mode); }
    void SetFullscreenModeForTest(int32_t mode) { SetFullscreenModeField(mode); }

    int32_t width = 0;
    int32_t height = 0;
    int32_t refreshRate = 0;
    std::vector<std::vector<int32_t>> applied;
    std::vector<int32_t> appliedLocks;
};
