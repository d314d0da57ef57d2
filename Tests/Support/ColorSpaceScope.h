#pragma once
// Loaded player settings with a chosen active colour space (0 gamma, 1 linear) while the scope lives, for
// tests of code that follows the project's colour space. Needs the engine started (EngineTest).

#include <cstdint>

class PlayerSettings;

class ColorSpaceScope
{
public:
    explicit ColorSpaceScope(int32_t colorSpace);
    ~ColorSpaceScope();
    ColorSpaceScope(const ColorSpaceScope&) = delete;
    ColorSpaceScope& operator=(const ColorSpaceScope&) = delete;

private:
    PlayerSettings* m_Settings;
};
