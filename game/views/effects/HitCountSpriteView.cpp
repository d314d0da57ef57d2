/*
 * Shows a hit countdown as sprites, switches an object on and off, and builds name keys; the three
 * classes do not use each other. For the countdown, Setup has to run before Hit, because it stores
 * both the count and the renderer that Show draws with.
 */
#include "game/views/effects/HitCountSpriteView.h"

#include "game/util/GameImage.h"

#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/Object.h"
#include "ScriptAPI/Core/Sprite.h"
#include "ScriptAPI/Core/SpriteRenderer.h"
#include "ScriptAPI/Core/Transform.h"

#include "Tarvik/Invoke.h"
#include "Tarvik/Registration.h"

#include <algorithm>

namespace Game
{
void HitCountSpriteView::Setup(Tarvik::Object* data)
{
    // The count is kept as a sprite index: 3 hits start at sprite 2, and two hits later sprite 0
    // is shown. Setup does not clamp, so the boxed count must be at least 1 and no larger than the
    // number of sprites.
    remaining = Tarvik::Unbox<int32_t>(data) - 1;
    spriteRenderer = GetComponent<ZorvaEngine::SpriteRenderer>();
    Show(remaining);
}

void HitCountSpriteView::Hit()
{
    --remaining;
    // Only the index is clamped: further hits keep sprite 0 on screen while remaining goes on to
    // -1 and below.
    Show(std::max(0, remaining));
    RefreshView();
}

void HitCountSpriteView::Show(int32_t index)
{
    Tarvik::Ref<ZorvaEngine::SpriteRenderer>(spriteRenderer)
        ->set_sprite((*Tarvik::Ref<Tarvik::List<ZorvaEngine::Sprite*>>(sprites))[index]);
}
void ActiveSwitch::Hide()
{
    get_gameObject()->SetActive(false);
}

void ActiveSwitch::Toggle()
{
    ZorvaEngine::GameObject* go = get_gameObject();
    go->SetActive(!go->get_activeSelf());
    // Runs on every toggle, when switching off as well as on.
    Tarvik::Ref<ZorvaEngine::Transform>(child)->set_localPosition(ZorvaEngine::Vector3(0, 0, 0));
}

Tarvik::String* NameKey::Build(ZorvaEngine::Object* object)
{
    // An object named "Sword" gives "shop.Sword.name".
    return Tarvik::String::Concat(
        Tarvik::String::Concat(Tarvik::String::New(kPrefix), Tarvik::Ref<ZorvaEngine::Object>(object)->get_name()),
        Tarvik::String::New(kSuffix));
}
} // namespace Game

TARVIK_REGISTER(Game::ActiveSwitch, Game::kGameImage, "Game", "ActiveSwitch")
{
    r.Field("child", &Game::ActiveSwitch::child);
    r.Method("Hide", &Game::ActiveSwitch::Hide);
    r.Method("Toggle", &Game::ActiveSwitch::Toggle);
}

TARVIK_REGISTER(Game::NameKey, Game::kGameImage, "Game", "NameKey")
{
    r.Method("Build", &Game::NameKey::Build);
}

TARVIK_REGISTER(Game::HitCountSpriteView, Game::kGameImage, "Game", "HitCountSpriteView")
{
    using Game::HitCountSpriteView;
    r.Field("remaining", &HitCountSpriteView::remaining);
    r.Method("Setup", &HitCountSpriteView::Setup);
    r.Method("Hit", &HitCountSpriteView::Hit);
}
