#include "game/views/effects/HitCountSpriteView.h"

#include "game/util/GameImage.h"

#include "ScriptAPI/Core/Sprite.h"
#include "ScriptAPI/Core/SpriteRenderer.h"

#include "Tarvik/Invoke.h"
#include "Tarvik/Registration.h"

#include <algorithm>

namespace Game
{
void HitCountSpriteView::Setup(Tarvik::Object* data)
{
    remaining = Tarvik::Unbox<int32_t>(data) - 1;
    spriteRenderer = GetComponent<ZorvaEngine::SpriteRenderer>();
    Show(remaining);
}

void HitCountSpriteView::Hit()
{
    --remaining;
    Show(std::max(0, remaining));
    RefreshView();
}

void HitCountSpriteView::Show(int32_t index)
{
    Tarvik::Ref<ZorvaEngine::SpriteRenderer>(spriteRenderer)
        ->set_sprite((*Tarvik::Ref<Tarvik::List<ZorvaEngine::Sprite*>>(sprites))[index]);
}
} // namespace Game

TARVIK_REGISTER(Game::HitCountSpriteView, Game::kGameImage, "Game", "HitCountSpriteView")
{
    using Game::HitCountSpriteView;
    r.Field("remaining", &HitCountSpriteView::remaining);
    r.Method("Setup", &HitCountSpriteView::Setup);
    r.Method("Hit", &HitCountSpriteView::Hit);
}
