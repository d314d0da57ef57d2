#pragma once
// ZorvaEngine.RectTransformUtility ("ZorvaEngine.UIModule.dll"): screen points onto UI rectangles and back,
// layout mirroring and axis swapping, and pixel snapping (the last three by internal call). A null or
// destroyed camera stands for an overlay canvas, where screen pixels and world units coincide.
// ZorvaEngine.UISystemProfilerApi: the UI profiler hooks, which this player does not record.

#include "ScriptAPI/Core/Camera.h"
#include "ScriptAPI/Core/Ray.h"
#include "ScriptAPI/Core/Rect.h"
#include "ScriptAPI/Core/RectTransform.h"
#include "ScriptAPI/Core/Vector2.h"
#include "ScriptAPI/Core/Vector3.h"
#include "ScriptAPI/UI/Canvas.h"

#include "Tarvik/String.h"

#include <cstdint>

namespace ZorvaEngine
{
class RectTransformUtility final : public Tarvik::Object
{
    TARVIK_CLASS(RectTransformUtility, Tarvik::Object)

public:
    static bool ContainsScreenPoint(RectTransform* rect, Vector2 screenPoint, Camera* camera)
    {
        return PointInRectangle(screenPoint, rect, camera);
    }
    static bool ScreenPointToPlanePoint(RectTransform* rect, Vector2 screenPoint, Camera* camera, Vector3& worldPoint);
    static bool ScreenPointToRectLocal(RectTransform* rect, Vector2 screenPoint, Camera* camera, Vector2& localPoint);
    static Ray ScreenRay(Camera* camera, Vector2 screenPoint);
    static Vector2 WorldPointToScreen(Camera* camera, Vector3 worldPoint);
    static void MirrorLayoutOnAxis(RectTransform* rect, int32_t axis, bool keepPositioning, bool recursive);
    static void SwapLayoutAxes(RectTransform* rect, bool keepPositioning, bool recursive);
    static Vector2 SwapComponents(Vector2 vector) { return Vector2(vector.y, vector.x); }

    static Vector2 PixelAdjustPoint(Vector2 point, Transform* elementTransform, Canvas* canvas);
    static Rect PixelAdjustRect(RectTransform* rectTransform, Canvas* canvas);
    static bool PointInRectangle(Vector2 screenPoint, RectTransform* rect, Camera* camera);
};

class UISystemProfilerApi final : public Tarvik::Object
{
    TARVIK_CLASS(UISystemProfilerApi, Tarvik::Object)

public:
    enum class SampleType : int32_t
    {
        Layout = 0,
        Render = 1,
    };

    static void BeginSample(SampleType type);
    static void EndSample(SampleType type);
    static void AddMarker(Tarvik::String* name, Object* obj);
};
} // namespace ZorvaEngine

TARVIK_DECLARE_ENUM(ZorvaEngine::UISystemProfilerApi::SampleType)
