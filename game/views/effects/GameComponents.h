#pragma once
// Small components beside the board views that serve the screens: a text bubble that pops its text in, a
// text-field validator that admits a character set up to a length, and the reward icons placed into slots.

#include "packages/text/controls/RGX_InputValidator.h"

#include "ScriptAPI/Core/MonoBehaviour.h"

#include "Tarvik/Array.h"
#include "Tarvik/ClassOf.h"
#include "Tarvik/List.h"

#include <cstdint>

namespace ZorvaEngine
{
class Animation;
class GameObject;
class RectTransform;
class Transform;
} // namespace ZorvaEngine

namespace Zorva::Text
{
class RGX_TextBase;
}

namespace Game
{
class TextBubbleView : public ZorvaEngine::MonoBehaviour
{
    TARVIK_CLASS(TextBubbleView, ZorvaEngine::MonoBehaviour)

public:
    static constexpr float kPopSeconds = 0.2f;

    TextBubbleView() = default;

    // Pops the body from nothing to full size and fits the frame's height to the text.
    void Show(Tarvik::String* text);
    // 1 points one way, 4 the other; other sides and the current one change nothing.
    void SetSide(int32_t s);

    ZorvaEngine::Transform* body = nullptr;
    float margin = 0.0f;
    Zorva::Text::RGX_TextBase* label = nullptr;
    ZorvaEngine::RectTransform* frame = nullptr;
    ZorvaEngine::GameObject* sideA = nullptr;
    ZorvaEngine::GameObject* sideB = nullptr;
    int32_t side = 0;
};

class CharacterSetValidator : public Zorva::Text::RGX_InputValidator
{
    TARVIK_CLASS(CharacterSetValidator, Zorva::Text::RGX_InputValidator)

public:
    CharacterSetValidator() = default;

    // Appends an allowed character and moves the caret on; 0 for a character outside the set or a text
    // already longer than maxLength (one of exactly maxLength still takes one more).
    char16_t Validate(Tarvik::String*& text, int32_t& position, char16_t unit) override;
    void AddAllowed(Tarvik::Array<char16_t>* characters);
    bool IsAllowed(char16_t unit);

    Tarvik::Array<char16_t>* allowed = nullptr;
    int32_t maxLength = 0;
};

// Popup 14: one icon per reward id, placed into slots. The id 2 always takes the middle slot; the others
// fill the remaining slots from the highest id down.
class RewardSlotsView : public ZorvaEngine::MonoBehaviour
{
    TARVIK_CLASS(RewardSlotsView, ZorvaEngine::MonoBehaviour)

public:
    static constexpr int32_t kId = 14;
    static constexpr int32_t kMiddleId = 2;
    static constexpr const char* kRewardSound = "reward_slots";

    RewardSlotsView() = default;

    int32_t get_Id() { return kId; }
    void Show(Tarvik::List<int32_t>* rewardIds);
    void Hide();

    ZorvaEngine::Animation* animation = nullptr;
    Tarvik::Array<ZorvaEngine::GameObject*>* icons = nullptr;
    Tarvik::Array<ZorvaEngine::Transform*>* slots = nullptr;
    ZorvaEngine::Transform* singleSlot = nullptr;

private:
    void Place(int32_t id, ZorvaEngine::Transform* slot);
};
} // namespace Game
