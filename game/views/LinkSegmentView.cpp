/*
 * Turns a link's incoming and outgoing direction flags into what a belt segment shows. SetShape
 * joins both flags into a mask, which picks the sprite and decides between a corner and the
 * straight piece; Turn then rotates the shared child to fit. Straight shapes also read and update
 * Direction, so the result can depend on earlier calls. Sorting is set apart from the shape.
 */
#include "game/views/LinkSegmentView.h"

#include "game/util/GameImage.h"
#include "game/views/steps/BoardDirections.h"

#include "ScriptAPI/Core/Sprite.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/Renderer.h"
#include "ScriptAPI/Core/SpriteRenderer.h"
#include "ScriptAPI/Core/Transform.h"

#include "Tarvik/Registration.h"

#include <string>

using namespace Game;

ZorvaEngine::Sprite* LinkSpriteSet::Get(int32_t mask)
{
    // Masks start at 1 but the array at 0, so mask 5 reads slot 4.
    return mask >= 1 && mask <= 15 ? m_Sprites[mask - 1] : nullptr;
}

void LinkSpriteSet::Set(int32_t mask, ZorvaEngine::Sprite* sprite)
{
    if (mask >= 1 && mask <= 15)
        m_Sprites[mask - 1] = sprite;
}

namespace
{
void Show(ZorvaEngine::GameObject* child, bool active)
{
    if (child != nullptr)
        Tarvik::Ref<ZorvaEngine::GameObject>(child)->SetActive(active);
}

// Unlike Show, this does not skip null: both renderers have to be set before the sorting changes.
void Sort(ZorvaEngine::Renderer* renderer, Tarvik::String* layerName, int32_t order)
{
    Tarvik::Ref<ZorvaEngine::Renderer> checked(renderer);
    checked->set_sortingLayerName(layerName);
    checked->set_sortingOrder(order);
}
} // namespace

void LinkSegmentView::Turn(float degrees)
{
    // The angle is set outright, not added, so repeated calls do not build up.
    if (rotated != nullptr)
        Tarvik::Ref<ZorvaEngine::Transform>(Tarvik::Ref<ZorvaEngine::GameObject>(rotated)->get_transform())
            ->set_eulerAngles(ZorvaEngine::Vector3(0.0f, 0.0f, degrees));
}

void LinkSegmentView::SetShape(int32_t incoming, int32_t outgoing)
{
    Note("shape " + std::to_string(incoming) + " " + std::to_string(outgoing));
    // The incoming flag is a way of travel, so its opposite is the side the link enters by. With 4
    // opposite 8, incoming 8 and outgoing 1 give 4 | 1 = 5, a corner.
    const int32_t mask = outgoing | (incoming == 0 ? 0 : BoardDirections::Opposite(incoming));
    if (HasParts())
        Tarvik::Ref<ZorvaEngine::SpriteRenderer>(spriteRenderer)
            ->set_sprite(Tarvik::Ref<LinkSpriteSet>(sprites)->Get(mask));
    // Hide all three first, as the segment may still show its previous shape.
    Show(straight, false);
    Show(cornerA, false);
    Show(cornerB, false);

    float corner = 0.0f;
    bool isCorner = true;
    switch (mask)
    {
    case 5: corner = 0.0f; break;
    case 6: corner = -90.0f; break;
    case 9: corner = 90.0f; break;
    case 10: corner = 180.0f; break;
    default: isCorner = false; break;
    }
    if (isCorner)
    {
        Turn(corner);
        // Both ways through a corner give the same mask and angle, so the flags must tell them
        // apart: for mask 5, incoming 8 with outgoing 1 shows cornerB, incoming 2 with outgoing 4
        // shows cornerA. Direction is left as it was.
        const bool b = (incoming == 8 && outgoing == 1) || (incoming == 4 && outgoing == 2) ||
                       (incoming == 2 && outgoing == 8) || (incoming == 1 && outgoing == 4);
        Show(b ? cornerB : cornerA, true);
        return;
    }

    Show(straight, true);
    // In mid-link a nonzero Direction wins over outgoing: with Direction 8, SetShape(4, 4) turns
    // to -90, not 90.
    int32_t facing = 0;
    if (outgoing == 0)
    {
        // The link's end faces the way it came in; if both flags are 0, Direction is cleared and
        // no turn is made.
        Direction = incoming;
        facing = incoming;
    }
    else if (incoming != 0 && Direction != 0)
        facing = Direction;
    else
    {
        Direction = outgoing;
        facing = outgoing;
    }
    switch (facing)
    {
    case 1: Turn(180.0f); break;
    case 2: Turn(0.0f); break;
    case 4: Turn(90.0f); break;
    case 8: Turn(-90.0f); break;
    default: break;
    }
}

void LinkSegmentView::SetSorting(Tarvik::String* layerName, int32_t order)
{
    Sort(lowerRenderer, layerName, order);
    Sort(upperRenderer, layerName, order + 2);
}

void LinkSegmentView::ResetSorting()
{
    // Keeps SetSorting's gap of two, but puts the renderers on separate layers.
    Sort(lowerRenderer, Tarvik::String::New(kBaseLayer), 3);
    Sort(upperRenderer, Tarvik::String::New(kOverlayLayer), 5);
}

TARVIK_REGISTER(LinkSpriteSet, kGameImage, "Game", "LinkSpriteSet")
{
    r.Method("Get", &LinkSpriteSet::Get);
    r.Method("Set", &LinkSpriteSet::Set);
}

TARVIK_REGISTER(LinkSegmentView, kGameImage, "Game", "LinkSegmentView")
{
    r.Field("Direction", &LinkSegmentView::Direction);
    r.Field("Rider", &LinkSegmentView::Rider);
    r.Field("spriteRenderer", &LinkSegmentView::spriteRenderer);
    r.Field("rotated", &LinkSegmentView::rotated);
    r.Field("straight", &LinkSegmentView::straight);
    r.Field("cornerA", &LinkSegmentView::cornerA);
    r.Field("cornerB", &LinkSegmentView::cornerB);
    r.Field("lowerRenderer", &LinkSegmentView::lowerRenderer);
    r.Field("upperRenderer", &LinkSegmentView::upperRenderer);
    r.Field("sprites", &LinkSegmentView::sprites);
    r.Method("get_Direction", &LinkSegmentView::get_Direction);
    r.Method("set_Direction", &LinkSegmentView::set_Direction);
    r.Method("SetShape", &LinkSegmentView::SetShape);
    r.Method("SetSorting", &LinkSegmentView::SetSorting);
    r.Method("ResetSorting", &LinkSegmentView::ResetSorting);
}

TARVIK_REGISTER(ILinkSegmentSource, kGameImage, "Game", "ILinkSegmentSource")
{
    r.Method("GetLinkSegment", &ILinkSegmentSource::GetLinkSegment);
}
