/*
 * Keeps a collider's copy of its sprite renderer's tiling and decides when a change is worth a
 * rebuild. SetTilingProperty takes a property handed in and rebuilds by itself while auto-tiling
 * is on; UpdateTilingFromRenderer fetches it from the renderer and only reports the change,
 * leaving any rebuild to its caller. GetRendererBounds works apart from that stored state.
 */
#include "Modules/Physics2D/Public/ColliderTilingExtension.h"

#include "Modules/Physics2D/Public/Collider2D.h"
#include "Runtime/BaseClasses/Component.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Graphics/Mesh/SpriteRenderer.h"

void ColliderTilingExtension::SetTilingProperty(const SpriteTilingProperty& property)
{
    if (!SpriteTilingProperty::Differs(property, m_SpriteTilingProperty))
        return;
    m_SpriteTilingProperty = property;
    if (m_AutoTiling)
        RebuildForTiling();
}

// False also stands for an unchanged property, so the result says whether something new was
// stored, not whether a renderer exists.
bool ColliderTilingExtension::UpdateTilingFromRenderer(const Component& collider)
{
    GameObject* go = collider.GetGameObjectPtr();
    SpriteRenderer* renderer = go != nullptr ? go->QueryComponent<SpriteRenderer>() : nullptr;
    if (renderer == nullptr)
        return false;
    SpriteTilingProperty property;
    renderer->GetSpriteTilingProperty(property);
    if (!SpriteTilingProperty::Differs(property, m_SpriteTilingProperty))
        return false;
    m_SpriteTilingProperty = property;
    return true;
}

bool ColliderTilingExtension::GetRendererBounds(const Collider2D& collider, AABB& bounds)
{
    GameObject* go = collider.GetGameObjectPtr();
    const SpriteRenderer* renderer = go != nullptr ? go->QueryComponent<SpriteRenderer>() : nullptr;
    // A sprite renderer without a sprite has nothing to fit to.
    if (renderer != nullptr && renderer->GetSprite() != nullptr)
    {
        bounds = renderer->ComputeLocalBounds(renderer->GetDrawMode());
        return true;
    }
    return collider.GetRendererLocalBounds(bounds);
}

void ColliderTilingExtension::SetAutoTiling(bool autoTiling)
{
    if (autoTiling == m_AutoTiling)
        return;
    m_AutoTiling = autoTiling;
    // Runs for switching off as well as on, since either way the shapes' source changes.
    RebuildForTiling();
}
