/*
 * Answers each question from its arguments and the current screen size, keeping no state between
 * calls. The two screen checks share one path: the rectangle's four world corners are projected
 * through the camera into pixels and compared with the screen rectangle, where VisibleCorners
 * counts those inside and OffsetIntoScreen measures how far the others lie out.
 */
#include "game/board/ui/UiHelpers.h"

#include "game/util/GameImage.h"

#include "ScriptAPI/Core/Camera.h"
#include "ScriptAPI/Core/Rect.h"
#include "ScriptAPI/Core/RectTransform.h"
#include "ScriptAPI/Core/Screen.h"

#include "Tarvik/Array.h"
#include "Tarvik/Exception.h"
#include "Tarvik/Registration.h"

#include <string>

namespace Game
{
namespace
{
// The position is the kind number, so 3 gives "legendary". Adding a kind means raising kKindCount
// together with this list, since KindText checks its range against that count.
const char* const kKindTexts[UiHelpers::kKindCount] = {"common", "rare", "epic", "legendary", "special"};

Tarvik::Array<ZorvaEngine::Vector3>* ScreenCorners(ZorvaEngine::RectTransform* rect, ZorvaEngine::Camera* camera)
{
    // GetWorldCorners fills an array supplied by the caller, so it needs room for all four
    // corners. The loop then overwrites each world position with its screen position.
    auto* corners = Tarvik::Array<ZorvaEngine::Vector3>::New(4);
    Tarvik::Ref<ZorvaEngine::RectTransform>(rect)->GetWorldCorners(corners);
    for (int32_t i = 0; i < 4; ++i)
        (*corners)[i] = Tarvik::Ref<ZorvaEngine::Camera>(camera)->WorldToScreenPoint((*corners)[i]);
    return corners;
}

// Built on every call, so a rotated or resized screen is taken into account.
ZorvaEngine::Rect ScreenRect()
{
    return ZorvaEngine::Rect(0, 0, float(ZorvaEngine::Screen::get_width()), float(ZorvaEngine::Screen::get_height()));
}
} // namespace

bool UiHelpers::IsCountedPopup(int32_t id)
{
    return id != 1 && id != 2 && id != 3 && id != 9 && id != 17;
}

Tarvik::String* UiHelpers::KindText(int32_t kind)
{
    if (kind < 0 || kind >= kKindCount)
        Tarvik::Throw<Tarvik::ArgumentOutOfRangeException>(
            Tarvik::String::New(("No text for kind " + std::to_string(kind)).c_str()));
    return Tarvik::String::New(kKindTexts[kind]);
}

int32_t UiHelpers::VisibleCorners(ZorvaEngine::RectTransform* rect, ZorvaEngine::Camera* camera)
{
    const ZorvaEngine::Rect screen = ScreenRect();
    Tarvik::Array<ZorvaEngine::Vector3>* corners = ScreenCorners(rect, camera);
    int32_t visible = 0;
    // Counts corners and not covered area; depth is left out of the test.
    for (int32_t i = 0; i < 4; ++i)
        visible += screen.Contains(ZorvaEngine::Vector2((*corners)[i].x, (*corners)[i].y)) ? 1 : 0;
    return visible;
}

ZorvaEngine::Vector2 UiHelpers::OffsetIntoScreen(ZorvaEngine::RectTransform* rect, ZorvaEngine::Camera* camera)
{
    const ZorvaEngine::Rect screen = ScreenRect();
    Tarvik::Array<ZorvaEngine::Vector3>* corners = ScreenCorners(rect, camera);
    ZorvaEngine::Vector2 offset(0, 0);
    for (int32_t i = 0; i < 4; ++i)
    {
        const ZorvaEngine::Vector3 p = (*corners)[i];
        // On a screen 1080 wide, a corner at x = -30 gives an offset of 30 and one at 1130 gives
        // -50. An axis with no corner outside keeps its zero.
        if (p.x < screen.get_xMin())
            offset.x = screen.get_xMin() - p.x;
        else if (p.x > screen.get_xMax())
            offset.x = screen.get_xMax() - p.x;
        if (p.y < screen.get_yMin())
            offset.y = screen.get_yMin() - p.y;
        else if (p.y > screen.get_yMax())
            offset.y = screen.get_yMax() - p.y;
    }
    return offset;
}
} // namespace Game

TARVIK_REGISTER(Game::UiHelpers, Game::kGameImage, "Game", "UiHelpers")
{
    using Game::UiHelpers;
    r.Method("IsCountedPopup", &UiHelpers::IsCountedPopup);
    r.Method("KindText", &UiHelpers::KindText);
    r.Method("VisibleCorners", &UiHelpers::VisibleCorners);
    r.Method("IsFullyVisible", &UiHelpers::IsFullyVisible);
    r.Method("IsPartlyVisible", &UiHelpers::IsPartlyVisible);
    r.Method("OffsetIntoScreen", &UiHelpers::OffsetIntoScreen);
}
