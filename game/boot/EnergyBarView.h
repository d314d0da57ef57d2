#pragma once
// The energy bar of the screens: a fill that glides to the new level (with a highlight while it rises), the
// count against the maximum, an unlimited marker in place of the count, and two countdown labels for the time
// to the next unit or to the end of the unlimited period.

#include "game/boot/EnergyMeter.h"

#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/MonoBehaviour.h"

#include "Tarvik/ClassOf.h"
#include "Tarvik/String.h"

#include <cstdint>

namespace ZorvaEngine::UI
{
class Image;
}
namespace Zorva::Text
{
class RGX_TextBase;
}

namespace Game
{
class CountdownLabel final : public ZorvaEngine::MonoBehaviour
{
    TARVIK_CLASS(CountdownLabel, ZorvaEngine::MonoBehaviour)

public:
    CountdownLabel() = default;

    void SetVisible(bool visible);
    void SetText(Tarvik::String* text);

    Zorva::Text::RGX_TextBase* label = nullptr;
};

class EnergyBarView final : public ZorvaEngine::MonoBehaviour, public IEnergyListener
{
    TARVIK_CLASS(EnergyBarView, ZorvaEngine::MonoBehaviour)

public:
    static constexpr float kFillSeconds = 0.3f;
    static constexpr const char* kCountSeparator = "/";

    EnergyBarView() = default;

    void SetEnergy(int32_t current, int32_t maximum) override;
    void OnUnlimitedChanged(bool unlimited) override;
    void OnEnergyChanged(int32_t current, int32_t maximum) override;
    void OnTimerVisible(bool visible) override;
    void OnTimerText(Tarvik::String* text) override;
    void Show();
    void Hide();

    CountdownLabel* firstLabel = nullptr;
    CountdownLabel* secondLabel = nullptr;
    Zorva::Text::RGX_TextBase* counter = nullptr;
    ZorvaEngine::UI::Image* fill = nullptr;
    ZorvaEngine::GameObject* unlimitedMarker = nullptr;
    ZorvaEngine::GameObject* gainHighlight = nullptr;
    bool alwaysImmediate = false;
    bool initialized = false;

private:
    float GetFill();
    void SetFill(float value);
    void EndHighlight();
};
} // namespace Game
