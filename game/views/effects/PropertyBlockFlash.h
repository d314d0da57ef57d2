#pragma once
// Flashes a renderer through its property block, leaving its materials alone: the flash colour at full
// amount for one interval, then amount 0 for one, as often as asked (a negative count means three). The
// shaders that show it read the two properties named here; "Sprites/Flash" is the game's sprite shader that
// does.

#include "ScriptAPI/Core/Color.h"
#include "ScriptAPI/Core/MonoBehaviour.h"

#include "Tarvik/ClassOf.h"
#include "Tarvik/Enumerator.h"

#include <cstdint>

namespace ZorvaEngine
{
class MaterialPropertyBlock;
class Renderer;
} // namespace ZorvaEngine

namespace Game
{
class PropertyBlockFlash : public ZorvaEngine::MonoBehaviour
{
    TARVIK_CLASS(PropertyBlockFlash, ZorvaEngine::MonoBehaviour)

public:
    static constexpr const char* kFlashAmountProperty = "_FlashAmount";
    static constexpr const char* kFlashColourProperty = "_FlashColor";

    PropertyBlockFlash() = default;

    // Starts a flash on the renderer's current block; a second flash while one runs runs beside it.
    void Flash();
    Tarvik::Enumerator FlashRoutine();

    int32_t FlashCount = 3;
    ZorvaEngine::Color FlashColour{1, 1, 1, 1};
    float FlashInterval = 1.0f / 60.0f;
    ZorvaEngine::MaterialPropertyBlock* block = nullptr;
    ZorvaEngine::Renderer* targetRenderer = nullptr;
};
} // namespace Game
