/*
 * Flashes by writing two shader properties through one property block that is kept from flash to
 * flash. Flash fetches the block and the renderer if either is missing, loads the renderer's
 * present overrides into the block and starts the routine. The routine switches the amount between
 * 1 and 0 and hands the whole block back at each switch. Routines that overlap write to the same
 * block.
 */
#include "game/views/effects/PropertyBlockFlash.h"

#include "game/util/GameImage.h"

#include "ScriptAPI/Core/Coroutine.h"
#include "ScriptAPI/Core/MaterialPropertyBlock.h"
#include "ScriptAPI/Core/Renderer.h"
#include "ScriptAPI/Core/Shader.h"

#include "Tarvik/Registration.h"

namespace Game
{
void PropertyBlockFlash::Flash()
{
    if (block == nullptr)
        block = Tarvik::New<ZorvaEngine::MaterialPropertyBlock>();
    if (!ZorvaEngine::Object::op_Implicit(targetRenderer))
        targetRenderer = GetComponent<ZorvaEngine::Renderer>();
    // Setting a block replaces the renderer's former one as a whole, so its overrides are read in
    // first; without this the flash would drop them.
    Tarvik::Ref<ZorvaEngine::Renderer>(targetRenderer)->GetPropertyBlock(block);
    StartCoroutine(static_cast<Tarvik::IEnumerator*>(FlashRoutine()));
}

Tarvik::Enumerator PropertyBlockFlash::FlashRoutine()
{
    // 0 is kept and skips the loop, leaving the renderer untouched; 3 gives six waits, about 0.1 s
    // at the default interval.
    const int32_t count = FlashCount < 0 ? 3 : FlashCount;
    const int32_t amount = ZorvaEngine::Shader::PropertyToID(Tarvik::String::New(kFlashAmountProperty));
    const int32_t colour = ZorvaEngine::Shader::PropertyToID(Tarvik::String::New(kFlashColourProperty));
    // One wait object serves the whole routine, so a change to FlashInterval takes effect with the
    // next flash.
    auto* wait = Tarvik::New<ZorvaEngine::WaitForSeconds>(FlashInterval);
    for (int32_t i = 0; i < count; ++i)
    {
        block->SetColor(colour, FlashColour);
        block->SetFloat(amount, 1.0f);
        Tarvik::Ref<ZorvaEngine::Renderer>(targetRenderer)->SetPropertyBlock(block);
        co_yield wait;
        block->SetFloat(amount, 0.0f);
        Tarvik::Ref<ZorvaEngine::Renderer>(targetRenderer)->SetPropertyBlock(block);
        co_yield wait;
    }
    co_yield nullptr;
}
} // namespace Game

using Game::PropertyBlockFlash;

TARVIK_REGISTER(PropertyBlockFlash, Game::kGameImage, "Game", "PropertyBlockFlash")
{
    r.Field("FlashCount", &PropertyBlockFlash::FlashCount);
    r.Field("FlashColour", &PropertyBlockFlash::FlashColour);
    r.Field("FlashInterval", &PropertyBlockFlash::FlashInterval);
    r.Field("block", &PropertyBlockFlash::block);
    r.Field("renderer", &PropertyBlockFlash::targetRenderer);
    r.Method("Flash", &PropertyBlockFlash::Flash);
    r.Method("FlashRoutine", &PropertyBlockFlash::FlashRoutine);
}
