/*
 * Computes a mask's bounds in canvas space by taking its four corners to world space and from
 * there into the canvas's space. The result is an axis-aligned box, so for a rotated mask it is
 * larger than the mask itself.
 */
#include "packages/ui/Core/RectMask2D.h"

#include "ScriptAPI/Core/RectTransform.h"
#include "ScriptAPI/UI/Canvas.h"

#include "Tarvik/Registration.h"

#include <algorithm>

namespace ZorvaEngine::UI
{
Rect RectMask2D::get_canvasRect()
{
    auto* rectTransform = Tarvik::As<RectTransform>(get_transform());
    if (rectTransform == nullptr)
        return Rect::get_zero();
    Canvas* canvas = GetComponentInParent<Canvas>();
    if (!ZorvaEngine::Object::op_Implicit(canvas))
        return rectTransform->get_rect();
    Tarvik::Array<Vector3>* corners = Tarvik::Array<Vector3>::New(4);
    rectTransform->GetWorldCorners(corners);
    Transform* canvasTransform = canvas->get_transform();
    // The first corner seeds the bounds; starting from zero would pull the canvas origin into
    // masks that lie away from it.
    Vector3 first = canvasTransform->InverseTransformPoint((*corners)[0]);
    float xMin = first.x, yMin = first.y, xMax = first.x, yMax = first.y;
    for (int32_t i = 1; i < 4; ++i)
    {
        const Vector3 p = canvasTransform->InverseTransformPoint((*corners)[i]);
        xMin = std::min(xMin, p.x);
        yMin = std::min(yMin, p.y);
        xMax = std::max(xMax, p.x);
        yMax = std::max(yMax, p.y);
    }
    return Rect::MinMaxRect(xMin, yMin, xMax, yMax);
}
} // namespace ZorvaEngine::UI

TARVIK_REGISTER(ZorvaEngine::UI::RectMask2D, ZorvaEngine::UI::kUIImage, "ZorvaEngine.UI", "RectMask2D")
{
    r.Method("get_canvasRect", &ZorvaEngine::UI::RectMask2D::get_canvasRect);
}
