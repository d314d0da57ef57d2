#pragma once
// Small helpers of the screens around the level map: which popup ids count as open popups, the fixed text of a
// small kind number, and whether (and how far) a rectangle stands off the screen as a camera sees it.

#include "ScriptAPI/Core/Vector2.h"

#include "Tarvik/ClassOf.h"
#include "Tarvik/Object.h"
#include "Tarvik/String.h"

#include <cstdint>

namespace ZorvaEngine
{
class Camera;
class RectTransform;
} // namespace ZorvaEngine

namespace Game
{
class UiHelpers final : public Tarvik::Object
{
    TARVIK_CLASS(UiHelpers, Tarvik::Object)

public:
    static constexpr int32_t kKindCount = 5;

    // False for the base screens (1, 2, 3, 9 and 17), which stay open under every popup.
    static bool IsCountedPopup(int32_t id);
    // ArgumentOutOfRangeException outside 0 to 4.
    static Tarvik::String* KindText(int32_t kind);
    // Corners of the rectangle inside (0, 0, screen width, screen height) once the camera projects them.
    static int32_t VisibleCorners(ZorvaEngine::RectTransform* rect, ZorvaEngine::Camera* camera);
    static bool IsFullyVisible(ZorvaEngine::RectTransform* rect, ZorvaEngine::Camera* camera)
    {
        return VisibleCorners(rect, camera) == 4;
    }
    static bool IsPartlyVisible(ZorvaEngine::RectTransform* rect, ZorvaEngine::Camera* camera)
    {
        return VisibleCorners(rect, camera) > 0;
    }
    // The shift that brings the corners outside the screen back to its edges; per axis the last corner found
    // outside decides.
    static ZorvaEngine::Vector2 OffsetIntoScreen(ZorvaEngine::RectTransform* rect, ZorvaEngine::Camera* camera);
};
} // namespace Game
