#pragma once
// Small behaviours of board and screen prefabs: popup 12 (the first one the board screen opens), a number shown
// on an attached view, an attached view known by its fixed key, a marker with a bar above it, a toggle that
// drives an animator flag, a button switched off for half a second after it appears, and the copy of a sprite's
// part of its texture.

#include "game/ui/windows/WindowBase.h"
#include "game/views/pieces/PooledView.h"

#include "ScriptAPI/Core/MonoBehaviour.h"

#include "Tarvik/ClassOf.h"
#include "Tarvik/Delegate.h"
#include "Tarvik/Enumerator.h"
#include "Tarvik/String.h"

#include <cstdint>

namespace ZorvaEngine
{
class Animator;
class Sprite;
class Texture2D;
namespace UI
{
class Toggle;
}
} // namespace ZorvaEngine

namespace Zorva::Text
{
class RGX_TextBase;
}

namespace Game
{
class BarView;
class ChildViewCache;

class Key12Popup : public WindowBase
{
    TARVIK_CLASS(Key12Popup, WindowBase)

public:
    static constexpr int32_t kId = 12;

    Key12Popup() = default;

    int32_t get_Id() override { return kId; }
};

class NumberTextView : public AttachedView
{
    TARVIK_CLASS(NumberTextView, AttachedView)

public:
    // "{0}" stands for the number in decimal.
    static constexpr const char* kNumberFormat = "{0}";

    NumberTextView() = default;

    void ShowNumber(int32_t number);
    void HideNumber();

    Zorva::Text::RGX_TextBase* text = nullptr;
};

class KeyedAttachedView : public AttachedView
{
    TARVIK_CLASS(KeyedAttachedView, AttachedView)

public:
    static constexpr const char* kKey = "Views/KeyedAttachedView";

    KeyedAttachedView() = default;
};

// A pooled marker that carries a bar half a cell above it (the units' bar prefab, second style) and spawns its
// effect where it stands, with its sound.
class BarMarkerView : public PooledView
{
    TARVIK_CLASS(BarMarkerView, PooledView)

public:
    static constexpr const char* kMarkerEffectKey = "Effects/MarkerEffect";
    static constexpr const char* kSoundName = "marker";

    BarMarkerView() = default;

    // The bar from the marker's own group (made through the view registry on first use), set up in its second
    // style and standing at (0, 0.5, 0) under the marker.
    void ShowBar();
    void SpawnEffect();
    virtual Tarvik::String* get_SoundName();
    void OnShown() override {}
    void OnHidden() override {}

    ChildViewCache* group = nullptr;
    BarView* bar = nullptr;
};

class ToggleAnimatorBool : public ZorvaEngine::MonoBehaviour
{
    TARVIK_CLASS(ToggleAnimatorBool, ZorvaEngine::MonoBehaviour)

public:
    static constexpr const char* kAnimatorBoolParameter = "isOn";

    ToggleAnimatorBool() = default;

    void Awake();
    void SetBool(bool value);
    // Applies the toggle's current state.
    void Refresh();

    ZorvaEngine::Animator* animator = nullptr;
    ZorvaEngine::UI::Toggle* toggle = nullptr;
};

// Keeps a freshly shown button from taking the tap that showed it.
class DelayedEnable : public ZorvaEngine::MonoBehaviour
{
    TARVIK_CLASS(DelayedEnable, ZorvaEngine::MonoBehaviour)

public:
    static constexpr float kDelaySeconds = 0.5f;

    DelayedEnable() = default;

    Tarvik::Enumerator Start();
};

class SpriteTextureCopy final : public Tarvik::Object
{
    TARVIK_CLASS(SpriteTextureCopy, Tarvik::Object)

public:
    // The sprite's own texture when the sprite is as wide as it, else a new texture of the sprite's pixels.
    static ZorvaEngine::Texture2D* ToTexture(ZorvaEngine::Sprite* sprite);
};
} // namespace Game
