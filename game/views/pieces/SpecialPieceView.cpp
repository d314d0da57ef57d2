/*
 * Hands a special piece's set-up data on to the sprite view that shows its colour, once the base
 * view has taken it, and registers both members.
 */
#include "game/views/pieces/SpecialPieceView.h"

#include "game/util/GameImage.h"
#include "game/views/pieces/MarkerViews.h"

#include "Tarvik/Registration.h"

namespace Game
{
void SpecialPieceView::Setup(Tarvik::Object* data)
{
    ElementView::Setup(data);
    // Null data or a headless view leaves the look untouched.
    if (data != nullptr && !get_IsHeadless())
        Tarvik::Ref<CounterSpriteView>(colourSprite)->Setup(data);
}
} // namespace Game

using namespace Game;

TARVIK_REGISTER(SpecialPieceView, kGameImage, "Game", "SpecialPieceView")
{
    r.Field("colourSprite", &SpecialPieceView::colourSprite);
    r.Method("Setup", &SpecialPieceView::Setup);
}
