#pragma once
// The natives behind the script-side rect transform utility: pixel snapping of a point and of a rectangle
// for pixel-perfect canvases, and whether a screen point falls inside a rect transform.

#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"

class Camera;
class Transform;

namespace UI
{
class Canvas;
class RectTransform;

namespace RectTransformUtil
{
Vector2f PixelAdjustPoint(const Vector2f& point, Transform* element, Canvas* canvas);
Rectf PixelAdjustRect(RectTransform* rect, Canvas* canvas);
bool PointInRectangle(const Vector2f& screenPoint, RectTransform* rect, Camera* camera);
float DistanceToQuad(const Vector2f corners[4], const Vector2f& point);
float DistancePointToSegment(const Vector3f& p, const Vector3f& a, const Vector3f& b);
} // namespace RectTransformUtil
} // namespace UI
