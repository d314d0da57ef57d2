#pragma once
// Small behaviours that board and screen prefabs carry: a piece that shows how many hits it has left
// (sprite number hits left - 1, down to the first sprite), an object switch that also recentres a child, and
// the key builder of the shop screens.

#include "game/views/pieces/MarkerViews.h"

#include "ScriptAPI/Core/MonoBehaviour.h"

#include "Tarvik/ClassOf.h"
#include "Tarvik/String.h"

#include <cstdint>

namespace ZorvaEngine
{
class Object;
class Transform;
} // namespace ZorvaEngine

namespace Game
{
class HitCountSpriteView : public LevelSpriteView
{
    TARVIK_CLASS(HitCountSpriteView, LevelSpriteView)

public:
    HitCountSpriteView() = default;

    // The boxed hit count.
    void Setup(Tarvik::Object* data) override;
    void Hit();

    int32_t remaining = 0;

private:
    void Show(int32_t index);
};

class ActiveSwitch : public ZorvaEngine::MonoBehaviour
{
    TARVIK_CLASS(ActiveSwitch, ZorvaEngine::MonoBehaviour)

public:
    ActiveSwitch() = default;

    void Hide();
    // Flips the object's active state and puts the child back at its parent's origin.
    void Toggle();

    ZorvaEngine::Transform* child = nullptr;
};

class NameKey final : public Tarvik::Object
{
    TARVIK_CLASS(NameKey, Tarvik::Object)

public:
    static constexpr const char* kPrefix = "shop.";
    static constexpr const char* kSuffix = ".name";

    // Prefix, the object's name, suffix.
    static Tarvik::String* Build(ZorvaEngine::Object* object);
};
} // namespace Game
