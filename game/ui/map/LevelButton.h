#pragma once
// One level of a chapter map: a button whose background shows whether the level is locked, open or the
// current one, its label (the level's name or number), up to three stars and a sparkle per star.

#include "ScriptAPI/Core/Color.h"
#include "ScriptAPI/Core/MonoBehaviour.h"

#include "Tarvik/Array.h"
#include "Tarvik/ClassOf.h"
#include "Tarvik/Delegate.h"
#include "Tarvik/Enumerator.h"
#include "Tarvik/String.h"

#include <cstdint>

namespace ZorvaEngine
{
class Component;
class GameObject;
class Sprite;
namespace Events
{
class EventCallback;
}
namespace UI
{
class Button;
class Image;
class Text;
} // namespace UI
} // namespace ZorvaEngine

namespace Game
{
// What the level popup needs of a level: its name, id, chapter and energy cost.
class LevelInfo final : public Tarvik::Object
{
    TARVIK_CLASS(LevelInfo, Tarvik::Object)

public:
    LevelInfo() = default;
    LevelInfo(Tarvik::String* name, int32_t levelId, int32_t chapter, int32_t value)
        : name(name), levelId(levelId), chapter(chapter), value(value)
    {
    }

    Tarvik::String* name = nullptr;
    int32_t levelId = 0;
    int32_t chapter = 0;
    int32_t value = 0;
};

class LevelButton final : public ZorvaEngine::MonoBehaviour
{
    TARVIK_CLASS(LevelButton, ZorvaEngine::MonoBehaviour)

public:
    static constexpr int32_t kStarCount = 3;
    static constexpr float kStarPause = 0.5f;
    static constexpr const char* kStarSound = "map_star";

    LevelButton();

    void add_Clicked(Tarvik::Action<LevelInfo*>* h) { Tarvik::AddHandler(Clicked, h); }
    void remove_Clicked(Tarvik::Action<LevelInfo*>* h) { Tarvik::RemoveHandler(Clicked, h); }

    bool get_IsLocked() { return isLocked; }
    void set_IsLocked(bool value);
    bool get_IsCurrent() { return isCurrent; }
    void set_IsCurrent(bool value);
    int32_t get_Stars() { return stars; }
    void set_Stars(int32_t value) { stars = value; }
    LevelInfo* get_LevelInfo() { return levelInfo; }
    void set_LevelInfo(LevelInfo* value);
    int32_t get_LevelNumber() { return levelNumber; }
    // The level id of the level info; 0 before the map has given one.
    int32_t get_LevelId();

    void Start();
    void OnDestroy();
    void OnClick();
    void RefreshLabel();
    void Refresh();
    void PlayStars(int32_t from, int32_t to, bool withSound);
    Tarvik::Enumerator CreateStarsRoutine(int32_t from, int32_t to, bool withSound);
    // Stands the marker on the button.
    void AttachMarker(ZorvaEngine::Component* marker);

    Tarvik::Action<LevelInfo*>* Clicked = nullptr;
    LevelInfo* levelInfo = nullptr;
    int32_t levelNumber = 0;
    bool special = false;
    int32_t stars = 0;
    ZorvaEngine::UI::Button* button = nullptr;
    ZorvaEngine::UI::Image* background = nullptr;
    ZorvaEngine::Sprite* currentSprite = nullptr;
    ZorvaEngine::Sprite* lockedSprite = nullptr;
    ZorvaEngine::Sprite* openSprite = nullptr;
    ZorvaEngine::GameObject* currentHighlight = nullptr;
    ZorvaEngine::GameObject* stateObject = nullptr;
    ZorvaEngine::UI::Text* label = nullptr;
    ZorvaEngine::Color labelColourOff = ZorvaEngine::Color(1, 1, 1, 1);
    // Stored as the components are written, not divided by 255.
    ZorvaEngine::Color labelColourOn = ZorvaEngine::Color(122, 59, 0, 255);
    Tarvik::Array<ZorvaEngine::GameObject*>* starObjects = nullptr;
    Tarvik::Array<ZorvaEngine::GameObject*>* starEffects = nullptr;
    bool isCurrent = false;
    bool isLocked = true;

private:
    ZorvaEngine::Events::EventCallback* m_ClickListener = nullptr;
};
} // namespace Game
