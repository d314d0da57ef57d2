#pragma once
// A piece that shows how many hits it has left: sprite number (hits left - 1), down to the first sprite.

#include "game/views/pieces/MarkerViews.h"

#include "Tarvik/ClassOf.h"

#include <cstdint>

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
} // namespace Game
