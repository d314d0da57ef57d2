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
class SecondClock;

// Who is featured, and until when.
class FeaturedRecord final : public Tarvik::Object
{
    TARVIK_CLASS(FeaturedRecord, Tarvik::Object)

public:
    Tarvik::String* get_CharacterName() { return CharacterName; }
    Tarvik::DateTime get_EndTime() { return EndTime; }

    Tarvik::String* CharacterName = nullptr;
    Tarvik::DateTime EndTime{};
};

class FeaturedCharacterCard final : public ZorvaEngine::MonoBehaviour
{
    TARVIK_CLASS(FeaturedCharacterCard, ZorvaEngine::MonoBehaviour)

public:
    FeaturedCharacterCard() = default;

    // Null hides the card and follows no clock.
    void Setup(FeaturedRecord* value);
    // The span may be negative once the end has passed; the formatter shows it as it is.
    void UpdateCountdown(Tarvik::DateTime now);
    void Unsubscribe();
    void SetExpanded(bool expanded);

    ZorvaEngine::RectTransform* cardTransform = nullptr;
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
