#pragma once
// The home screen's card of the featured character: a countdown to the featured period's end, moved between
// a collapsed and an expanded place by the screen's tab. It follows the second clock while it has a record.

#include "ScriptAPI/Core/MonoBehaviour.h"
#include "ScriptAPI/Core/Vector2.h"

#include "Tarvik/ClassOf.h"
#include "Tarvik/CommonClasses.h"
#include "Tarvik/Delegate.h"
#include "Tarvik/Object.h"
#include "Tarvik/String.h"

namespace ZorvaEngine
{
class GameObject;
class RectTransform;
namespace UI
{
class Text;
}
} // namespace ZorvaEngine

namespace Game
{
class CharacterSkinView;
class FeaturedRecord;
class SecondClock;

class FeaturedCharacterCard final : public ZorvaEngine::MonoBehaviour
{
    TARVIK_CLASS(FeaturedCharacterCard, ZorvaEngine::MonoBehaviour)

public:
    FeaturedCharacterCard() = default;

    // Null hides the card and follows no clock. The character's name is its skin's value as text (the skins
    // are named by it); any other name raises ArgumentException once the countdown runs.
    void Setup(FeaturedRecord* value);
    // The span may be negative once the end has passed; the formatter shows it as it is.
    void UpdateCountdown(Tarvik::DateTime now);
    void Unsubscribe();
    void SetExpanded(bool expanded);

    ZorvaEngine::RectTransform* cardTransform = nullptr;
    // Optional: a card without its character shows the countdown alone.
    CharacterSkinView* character = nullptr;
    ZorvaEngine::UI::Text* countdownText = nullptr;
    ZorvaEngine::Vector2 collapsedPosition{};
    ZorvaEngine::GameObject* collapsedObject = nullptr;
    ZorvaEngine::Vector2 expandedPosition{};
    ZorvaEngine::GameObject* expandedObject = nullptr;
    SecondClock* ticker = nullptr;
    FeaturedRecord* record = nullptr;

private:
    Tarvik::Action<Tarvik::DateTime>* m_TickHandler = nullptr;
};
} // namespace Game
