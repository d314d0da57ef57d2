#pragma once
// A row of pip images showing a count: past the number of pips the row wraps, and a wrapped pip shows the
// second-pass sprite.

#include "ScriptAPI/Core/MonoBehaviour.h"

#include "Tarvik/List.h"

namespace ZorvaEngine
{
class Sprite;
namespace UI
{
class Image;
}
} // namespace ZorvaEngine

namespace Game
{
class PipRow : public ZorvaEngine::MonoBehaviour
{
    TARVIK_CLASS(PipRow, ZorvaEngine::MonoBehaviour)

public:
    // Pip j shows while j < count, with the second-pass sprite once the count has wrapped past it. A row
    // without images shows nothing.
    void SetCount(int32_t count);

    ZorvaEngine::Sprite* firstPassSprite = nullptr;
    ZorvaEngine::Sprite* secondPassSprite = nullptr;
    Tarvik::List<ZorvaEngine::UI::Image*>* images = nullptr;
};
} // namespace Game
