#pragma once
// Plays a range of a sprite asset's entries in the quad of one laid-out character, frame by frame, by rewriting
// the quad's positions and texture coordinates in the text's mesh buffer. Each character runs as a coroutine of
// its own until the animations are stopped; the markup starts them again when the text is laid out.

#include "ScriptAPI/Core/MonoBehaviour.h"
#include "packages/text/core/TextImage.h"

#include "Tarvik/ClassOf.h"
#include "Tarvik/Dictionary.h"
#include "Tarvik/Enumerator.h"

#include <cstdint>

namespace Zorva::Text
{
class RGX_SpriteAsset;
class RGX_TextBase;

class RGX_SpriteAnimator final : public ZorvaEngine::MonoBehaviour
{
    TARVIK_CLASS(RGX_SpriteAnimator, ZorvaEngine::MonoBehaviour)

public:
    void Awake();
    void OnEnable() {}
    void OnDisable() {}
    // Nothing when the character is already playing.
    void StartAnimation(int32_t characterIndex, RGX_SpriteAsset* spriteAsset, int32_t first, int32_t last,
                        int32_t frameRate);
    void StopAnimations();

    RGX_TextBase* m_textComponent = nullptr;
    Tarvik::Dictionary<int32_t, bool>* m_playing = nullptr;

private:
    Tarvik::Enumerator Animate(int32_t characterIndex, RGX_SpriteAsset* spriteAsset, int32_t first, int32_t last,
                               int32_t frameRate);
};
} // namespace Zorva::Text
