#pragma once
// A canvas element that pops out of its place: it jumps to the effect layer and, over 0.3 s, rises by a random
// part of half its spread while sliding sideways by the rest, either way at random. The variants add their
// own part to the same sequence: a growth to one and a half times its size, or a colour change towards the pop
// colour.

#include "ScriptAPI/Core/Color.h"
#include "ScriptAPI/Core/MonoBehaviour.h"
#include "ScriptAPI/Core/Vector2.h"

#include "Tarvik/ClassOf.h"

namespace ZorvaEngine
{
class Canvas;
class RectTransform;
namespace UI
{
class Graphic;
}
} // namespace ZorvaEngine

namespace Zorva::Kits
{
class Sequence;
}

namespace Game
{
class CanvasPop : public ZorvaEngine::MonoBehaviour
{
    TARVIK_CLASS(CanvasPop, ZorvaEngine::MonoBehaviour)

public:
    static constexpr const char* kEffectLayer = "Effects";
    static constexpr int32_t kSortingOrder = 85;
    static constexpr float kSeconds = 0.3f;
    static constexpr int32_t kEase = 35;

    CanvasPop() = default;

    void Play();
    void Pause();

    float spread = 0.0f;
    ZorvaEngine::Color popColor{1, 1, 1, 1};
    ZorvaEngine::UI::Graphic* graphic = nullptr;
    ZorvaEngine::RectTransform* target = nullptr;
    ZorvaEngine::Canvas* canvas = nullptr;
    Zorva::Kits::Sequence* sequence = nullptr;

protected:
    // The variant's own tween, added to the sequence before it plays.
    virtual void StartTween() {}
};

class ScalePop : public CanvasPop
{
    TARVIK_CLASS(ScalePop, CanvasPop)

public:
    static ZorvaEngine::Vector2 popScale;

    ScalePop() = default;

    void Show() { Play(); }
    void Hide();

protected:
    void StartTween() override;
};

class ColourPop : public CanvasPop
{
    TARVIK_CLASS(ColourPop, CanvasPop)

public:
    ColourPop() = default;

    void Show() { Play(); }

protected:
    void StartTween() override;
};
} // namespace Game
