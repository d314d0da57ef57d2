/*
 * Copies a rectangle's placement onto another and turns two fixed viewport positions into world
 * points of the main camera.
 */
#include "game/meta/LayoutHelpers.h"

#include "game/util/GameImage.h"

#include "ScriptAPI/Core/Camera.h"
#include "ScriptAPI/Core/RectTransform.h"

#include "Tarvik/Registration.h"

namespace Game
{
void LayoutHelpers::CopyRectLayout(ZorvaEngine::RectTransform* target, ZorvaEngine::RectTransform* source)
{
    ZorvaEngine::RectTransform* to = Tarvik::Ref<ZorvaEngine::RectTransform>(target).operator->();
    ZorvaEngine::RectTransform* from = Tarvik::Ref<ZorvaEngine::RectTransform>(source).operator->();
    to->set_anchorMin(from->get_anchorMin());
    to->set_anchorMax(from->get_anchorMax());
    to->set_pivot(from->get_pivot());
    to->set_localScale(from->get_localScale());
    // The anchored position is measured from the anchors to the pivot, so it is set after both of
    // them.
    to->set_anchoredPosition(from->get_anchoredPosition());
}

ZorvaEngine::Vector3 LayoutHelpers::BottomCentreWorldPoint()
{
    // Viewport coordinates run from 0 to 1 starting at the lower left corner, whatever the
    // resolution. The third value is the distance from the camera, so at 0 the point lies in the
    // camera's own plane.
    return Tarvik::Ref<ZorvaEngine::Camera>(ZorvaEngine::Camera::get_main())
        ->ViewportToWorldPoint(ZorvaEngine::Vector3(0.5f, 0.05f, 0.0f));
}

ZorvaEngine::Vector3 LayoutHelpers::UpperLeftWorldPoint()
{
    return Tarvik::Ref<ZorvaEngine::Camera>(ZorvaEngine::Camera::get_main())
        ->ViewportToWorldPoint(ZorvaEngine::Vector3(0.1f, 0.8f, 0.0f));
}
} // namespace Game

TARVIK_REGISTER(Game::LayoutHelpers, Game::kGameImage, "Game", "LayoutHelpers")
{
    r.Method("CopyRectLayout", &Game::LayoutHelpers::CopyRectLayout);
    r.Method("BottomCentreWorldPoint", &Game::LayoutHelpers::BottomCentreWorldPoint);
    r.Method("UpperLeftWorldPoint", &Game::LayoutHelpers::UpperLeftWorldPoint);
}
