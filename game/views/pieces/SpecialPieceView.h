#pragma once
// The special piece a line of four leaves. Every colour shares its one prefab and pool, so the piece's own
// colour arrives only with its set-up: the element view keeps it as its kind, and the numbered sprite view on
// the prefab shows that colour's look.

#include "game/views/UnitViews.h"

namespace Game
{
class CounterSpriteView;

class SpecialPieceView final : public ElementView
{
    TARVIK_CLASS(SpecialPieceView, ElementView)

public:
    SpecialPieceView() = default;

    // The boxed colour (1 to 6) becomes the kind and the shown look; null keeps both.
    void Setup(Tarvik::Object* data) override;

    // Set on the prefab: its sprites are the looks of colours 1, 2, ... in order.
    CounterSpriteView* colourSprite = nullptr;
};
} // namespace Game
