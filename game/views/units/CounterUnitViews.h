#pragma once
// Sprite units that show a number in a label over the sprite (on a canvas of its own that sorts with the
// unit): a counter that sends a popup of 1 for each change of its count, popups of close changes 150 ms
// apart; and a value unit whose blast sends a popup of its value flying to the upper left of the screen.
// Main thread only.

#include "game/views/units/StaticUnitView.h"

#include "Tarvik/Task.h"

namespace ZorvaEngine
{
class Canvas;
}
namespace Zorva::Text
{
class RGX_TextBase;
}

namespace Game
{
class NumberPopupView;

// What a counter is set up with: the sprite it shows and its first count.
class CounterInitData final : public Tarvik::Object
{
    TARVIK_CLASS(CounterInitData, Tarvik::Object)

public:
    CounterInitData() = default;
    CounterInitData(int32_t sprite, int32_t count) : spriteIndex(sprite), count(count) {}

    int32_t spriteIndex = 0;
    int32_t count = 0;
};

class CounterUnitView : public StaticUnitView
{
    TARVIK_CLASS(CounterUnitView, StaticUnitView)

public:
    static constexpr const char* kPopupPath = "Effects/CounterPopup";
    static constexpr const char* kPopupPrefix = "+";
    static constexpr const char* kBlastEffectName = "CounterBlast";
    static constexpr const char* kSound = "counter_change";
    static constexpr int32_t kStaggerMs = 150;
    static constexpr int32_t kSeriesMs = 500;
    static constexpr int32_t kLabelOrderAbove = 4;

    // The data is a CounterInitData (else an invalid-cast error): the sprite always, the count and label
    // only the first time.
    void Setup(Tarvik::Object* data) override;
    // Nothing when the value is (approximately) the first count; else the label shows it and a popup of 1
    // follows, later by 150 ms for each popup asked for since the last half-second pause.
    void SetCount(float value);
    void SetSorting(Tarvik::String* layerName, int32_t order) override;
    // Its own effect where it stands, without a sound.
    void SpawnBlastEffect() override;
    Tarvik::String* get_SoundName() override;

    Zorva::Text::RGX_TextBase* label = nullptr;
    ZorvaEngine::Canvas* labelCanvas = nullptr;
    int32_t pendingPopups = 0;
    int32_t shownCount = 0;
    bool initialised = false;

private:
    Tarvik::Async<> ShowPopup(int32_t amount, int32_t delayMs);
};

class ValueUnitView : public StaticUnitView
{
    TARVIK_CLASS(ValueUnitView, StaticUnitView)

public:
    static constexpr const char* kPopupPath = "Effects/ValuePopup";
    static constexpr const char* kPopupPrefix = "+";
    static constexpr const char* kBlastEffectName = "ValueBlast";
    static constexpr const char* kSound = "value_collect";
    static constexpr int32_t kLabelOrderAbove = 10;
    static constexpr float kFlightSeconds = 0.4f;

    // The data is the boxed value.
    void Setup(Tarvik::Object* data) override;
    // Attached in the other style.
    void EnsureHealthBar() override;
    // Its own effect where it stands, the value popup on its way, then its sound.
    void SpawnBlastEffect() override;
    void SetSorting(Tarvik::String* layerName, int32_t order) override;
    Tarvik::String* get_SoundName() override;

    Zorva::Text::RGX_TextBase* label = nullptr;
    ZorvaEngine::Canvas* labelCanvas = nullptr;
    NumberPopupView* popup = nullptr;
    int32_t value = 3;

private:
    // Shown at the unit after 10 ms, it stays a second, flies to the upper left in 0.4 s and goes back.
    Tarvik::Async<> FlyPopup();
};
} // namespace Game
