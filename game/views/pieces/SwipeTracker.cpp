/*
 * Measures a drag from the world point that Press stored and raises DirectionChanged with a unit
 * step along the longer axis. Press has to come first, since it sets both that point and the count
 * Drag checks. The handlers run last, so they already find the new LastDirection and PressCount in
 * place.
 */
#include "game/views/pieces/SwipeTracker.h"

#include "game/util/GameImage.h"

#include "packages/ui/EventSystem/EventData.h"

#include "ScriptAPI/Core/Camera.h"

#include "Tarvik/Registration.h"

#include <cmath>

using namespace Game;

ZorvaEngine::Vector3 SwipeTracker::WorldPoint(ZorvaEngine::UI::PointerEventData* eventData)
{
    const ZorvaEngine::Vector2 screen = Tarvik::Ref<ZorvaEngine::UI::PointerEventData>(eventData)->get_position();
    ZorvaEngine::Camera* camera = ZorvaEngine::Camera::get_main();
    ZorvaEngine::Vector3 world =
        Tarvik::Ref<ZorvaEngine::Camera>(camera)->ScreenToWorldPoint(ZorvaEngine::Vector3(screen.x, screen.y, 0.0f));
    // ScreenToWorldPoint answers at the camera's depth; flattening both points keeps z out of the
    // distance.
    world.z = 0.0f;
    return world;
}

ZorvaEngine::Vector2Int SwipeTracker::DirectionOf(ZorvaEngine::Vector3 d)
{
    // A length of exactly 0.125 is still no direction. (0.3, -0.2) gives (1, 0); (0.2, -0.2) is a
    // tie and gives (0, -1).
    if (std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z) <= kThreshold)
        return ZorvaEngine::Vector2Int(0, 0);
    if (std::fabs(d.x) > std::fabs(d.y))
        return ZorvaEngine::Vector2Int(d.x < 0.0f ? -1 : 1, 0);
    return ZorvaEngine::Vector2Int(0, d.y < 0.0f ? -1 : 1);
}

void SwipeTracker::Press(ZorvaEngine::UI::PointerEventData* eventData)
{
    StartPoint = WorldPoint(eventData);
    PressCount = 0;
}

void SwipeTracker::Drag(ZorvaEngine::UI::PointerEventData* eventData)
{
    // Drags within the threshold return further down without using up one of the five.
    if (PressCount >= kMaxDirections)
        return;
    const ZorvaEngine::Vector3 point = WorldPoint(eventData);
    const ZorvaEngine::Vector2Int direction =
        DirectionOf(ZorvaEngine::Vector3(point.x - StartPoint.x, point.y - StartPoint.y, point.z - StartPoint.z));
    if (direction.m_X == 0 && direction.m_Y == 0)
        return;
    LastDirection = direction;
    ++PressCount;
    if (DirectionChanged != nullptr)
        DirectionChanged->Invoke(direction);
}

TARVIK_REGISTER(SwipeTracker, kGameImage, "Game", "SwipeTracker")
{
    r.Field("startPoint", &SwipeTracker::StartPoint);
    r.Field("pressCount", &SwipeTracker::PressCount);
    r.Field("lastDirection", &SwipeTracker::LastDirection);
    r.Field("DirectionChanged", &SwipeTracker::DirectionChanged);
    r.Method("Press", &SwipeTracker::Press);
    r.Method("Drag", &SwipeTracker::Drag);
}
