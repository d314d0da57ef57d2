/*
 * Shows a count on a fixed row of pips by walking it again for whatever exceeds its length, the
 * later step overwriting the earlier.
 */
#include "game/views/pieces/PipRow.h"

#include "game/util/GameImage.h"

#include "ScriptAPI/Core/Sprite.h"
#include "ScriptAPI/Core/GameObject.h"
#include "packages/ui/Image.h"

#include "Tarvik/Registration.h"

#include <algorithm>

namespace Game
{
void PipRow::SetCount(int32_t count)
{
    Tarvik::Ref<Tarvik::List<ZorvaEngine::UI::Image*>> pips(images);
    const int32_t n = pips->Count();
    // An empty row leaves here, before i % n could divide by zero.
    if (n == 0)
        return;
    // With 5 pips, a count of 3 still visits all 5, hiding pips 3 and 4; a count of 7 returns to
    // pips 0 and 1 at steps 5 and 6.
    for (int32_t i = 0; i < std::max(n, count); ++i)
    {
        const int32_t j = i % n;
        Tarvik::Ref<ZorvaEngine::UI::Image> image((*pips)[j]);
        Tarvik::Ref<ZorvaEngine::GameObject>(image->get_gameObject())->SetActive(j < count);
        image->set_sprite(i > j ? secondPassSprite : firstPassSprite);
    }
}
} // namespace Game

TARVIK_REGISTER(Game::PipRow, Game::kGameImage, "Game", "PipRow")
{
    r.Field("firstPassSprite", &Game::PipRow::firstPassSprite);
    r.Field("secondPassSprite", &Game::PipRow::secondPassSprite);
    r.Field("images", &Game::PipRow::images);
    r.Method("SetCount", &Game::PipRow::SetCount);
}
