/*
 * Plays a run of sprites in place of one character of a text by rewriting that character's four
 * vertices in the text's mesh buffers. StartAnimation starts one coroutine per character index and
 * records the index; the coroutine then loops until StopAnimations ends them all and clears the
 * record. Awake must have found the text component first, since the coroutine ends at once without
 * it.
 */
#include "packages/text/components/RGX_SpriteAnimator.h"

#include "ScriptAPI/Core/Mesh.h"
#include "ScriptAPI/Core/Texture.h"
#include "ScriptAPI/Core/Time.h"
#include "packages/text/assets/RGX_FontAsset.h"
#include "packages/text/assets/RGX_SpriteAsset.h"
#include "packages/text/components/RGX_TextBase.h"
#include "packages/text/core/RGX_TextInfo.h"

#include "Tarvik/Registration.h"

#include <cmath>
#include <limits>

namespace Zorva::Text
{
void RGX_SpriteAnimator::Awake()
{
    m_textComponent = GetComponent<RGX_TextBase>();
}

void RGX_SpriteAnimator::StartAnimation(int32_t characterIndex, RGX_SpriteAsset* spriteAsset, int32_t first,
                                        int32_t last, int32_t frameRate)
{
    if (m_playing == nullptr)
        m_playing = Tarvik::New<Tarvik::Dictionary<int32_t, bool>>();
    // Only the presence of the key counts, not its value. A second call for the same character is
    // ignored, even with other frames or another rate, until StopAnimations clears the table.
    if (m_playing->ContainsKey(characterIndex))
        return;
    StartCoroutine(static_cast<Tarvik::IEnumerator*>(Animate(characterIndex, spriteAsset, first, last, frameRate)));
    m_playing->Set(characterIndex, true);
}

void RGX_SpriteAnimator::StopAnimations()
{
    StopAllCoroutines();
    if (m_playing != nullptr)
        m_playing->Clear();
}

Tarvik::Enumerator RGX_SpriteAnimator::Animate(int32_t characterIndex, RGX_SpriteAsset* spriteAsset, int32_t first,
                                               int32_t last, int32_t frameRate)
{
    if (!ZorvaEngine::Object::op_Implicit(m_textComponent))
        co_return;
    // One frame passes before the text info is read below.
    co_yield nullptr;

    int32_t current = first;
    Tarvik::List<RGX_SpriteEntry*>* entries = spriteAsset->get_spriteCharacterTable();
    // Keeps the last index inside the table: with 10 entries, a last of 12 becomes 9.
    if (entries->Count() <= last)
        last = entries->Count() - 1;
    RGX_TextInfo* info = m_textComponent->m_textInfo;
    const RGX_CharacterInfo character = (*info->characterInfo)[characterIndex];
    const int32_t materialIndex = character.materialReferenceIndex;
    const int32_t vertexIndex = character.vertexIndex;
    const RGX_MeshInfo buffer = (*info->meshInfo)[materialIndex];
    float elapsed = 0.0f;
    // A rate of 0 never draws a frame.
    const float frameTime = frameRate == 0 ? std::numeric_limits<float>::infinity() : 1.0f / float(std::abs(frameRate));

    for (;;)
    {
        // Elapsed starts at 0, so the text's own quad stays until the first interval has passed.
        // The surplus is dropped at each reset: at rate 10 the interval is 0.1 s, and with frames
        // of 0.06 s a sprite changes every second frame, after 0.12 s.
        if (elapsed > frameTime)
        {
            elapsed = 0.0f;
            RGX_SpriteEntry* entry = (*entries)[current];
            const ZorvaEngine::TextCore::Glyph* glyph = entry->m_Glyph;
            const auto& m = glyph->m_Metrics;
            const auto& r = glyph->m_GlyphRect;
            const float ascent =
                character.fontAsset != nullptr ? character.fontAsset->m_faceMetrics.m_AscentLine : 0.0f;
            // Scales the sprite's height to the font's ascent, then by the entry's and the
            // character's scale. Ascent 80, height 40, entry scale 1 and character scale 0.5 give
            // 1.
            const float s = ascent / m.m_Height * entry->m_Scale * character.scale;
            const float ox = character.origin, oy = character.baseLine;
            // The bearings place the quad relative to the character's origin and baseline. With
            // origin 10, bearing 2, width 20 and s 0.5, left is 11 and right is 21.
            const float left = ox + m.m_HorizontalBearingX * s, right = ox + (m.m_HorizontalBearingX + m.m_Width) * s;
            const float bottom = oy + (m.m_HorizontalBearingY - m.m_Height) * s, top = oy + m.m_HorizontalBearingY * s;
            auto& positions = *buffer.positions;
            positions[vertexIndex + 0] = ZorvaEngine::Vector3(left, bottom, 0);
            positions[vertexIndex + 1] = ZorvaEngine::Vector3(left, top, 0);
            positions[vertexIndex + 2] = ZorvaEngine::Vector3(right, top, 0);
            positions[vertexIndex + 3] = ZorvaEngine::Vector3(right, bottom, 0);
            const float W = float(spriteAsset->m_spriteSheet->get_width());
            const float H = float(spriteAsset->m_spriteSheet->get_height());
            auto& uv = *buffer.texCoords0;
            // Pixel rectangle to 0..1 sheet coordinates, in the same corner order as the
            // positions: bottom left, top left, top right, bottom right. On a sheet 256 wide, x 64
            // and width 32 give 0.25 to 0.375.
            uv[vertexIndex + 0] = ZorvaEngine::Vector2(r.m_X / W, r.m_Y / H);
            uv[vertexIndex + 1] = ZorvaEngine::Vector2(r.m_X / W, (r.m_Y + r.m_Height) / H);
            uv[vertexIndex + 2] = ZorvaEngine::Vector2((r.m_X + r.m_Width) / W, (r.m_Y + r.m_Height) / H);
            uv[vertexIndex + 3] = ZorvaEngine::Vector2((r.m_X + r.m_Width) / W, r.m_Y / H);
            // The arrays were changed in memory only; the mesh takes them here, before the text
            // component finishes it for this material index.
            buffer.mesh->set_vertices(buffer.positions);
            buffer.mesh->set_uv(buffer.texCoords0);
            m_textComponent->FinishMesh(buffer.mesh, materialIndex);
            // The sign of the rate sets the direction, and both ways wrap. For first 2 and last 4,
            // a positive rate shows 2, 3, 4, 2; a negative one also begins at 2, then shows 4, 3,
            // 2.
            if (frameRate > 0)
                current = current < last ? current + 1 : first;
            else
                current = first < current ? current - 1 : last;
        }
        elapsed += ZorvaEngine::Time::get_deltaTime();
        co_yield nullptr;
    }
}
} // namespace Zorva::Text

using Zorva::Text::RGX_SpriteAnimator;

TARVIK_REGISTER(RGX_SpriteAnimator, Zorva::Text::kTextImage, "Zorva.Text", "RGX_SpriteAnimator")
{
    r.Field("m_textComponent", &RGX_SpriteAnimator::m_textComponent);
    r.Field("m_playing", &RGX_SpriteAnimator::m_playing);
    r.Method("Awake", &RGX_SpriteAnimator::Awake);
    r.Method("StartAnimation", &RGX_SpriteAnimator::StartAnimation);
    r.Method("StopAnimations", &RGX_SpriteAnimator::StopAnimations);
}
