#pragma once
// ZorvaEngine.RectTransform: the transform of UI elements, a rectangle laid out in its parent's by anchors,
// pivot, size delta and anchored position (the engine keeps and lays them out). This side adds the 3D
// anchored position, the offsets, the corners, edge insets and sizes along an axis, and the event through
// which the engine asks the UI package to re-apply the values it drives.

#include "ScriptAPI/Core/Transform.h"

#include "Tarvik/Array.h"
#include "Tarvik/Delegate.h"

#include <cstdint>

namespace ZorvaEngine
{
class RectTransform final : public Transform
{
    TARVIK_CLASS(RectTransform, Transform)

public:
    enum class Edge : int32_t
    {
        Left = 0,
        Right = 1,
        Top = 2,
        Bottom = 3,
    };
    enum class Axis : int32_t
    {
        Horizontal = 0,
        Vertical = 1,
    };
    class ReapplyDrivenProperties;

    static void add_reapplyDrivenProperties(ReapplyDrivenProperties* value);
    static void remove_reapplyDrivenProperties(ReapplyDrivenProperties* value);

    Rect get_rect();
    Vector2 get_anchorMin();
    void set_anchorMin(Vector2 value);
    Vector2 get_anchorMax();
    void set_anchorMax(Vector2 value);
    Vector2 get_anchoredPosition();
    void set_anchoredPosition(Vector2 value);
    Vector2 get_sizeDelta();
    void set_sizeDelta(Vector2 value);
    Vector2 get_pivot();
    void set_pivot(Vector2 value);
    Vector3 get_anchoredPosition3D();
    void set_anchoredPosition3D(Vector3 value);
    void set_offsetMin(Vector2 value);
    void set_offsetMax(Vector2 value);

    // Corners counter-clockwise from the bottom left; a null or short array is an error entry, untouched.
    void GetLocalCorners(Tarvik::Array<Vector3>* fourCornersArray);
    void GetWorldCorners(Tarvik::Array<Vector3>* fourCornersArray);
    void SetInsetAndSizeFromParentEdge(Edge edge, float inset, float size);
    void SetSizeWithCurrentAnchors(Axis axis, float size);

    // Called by the engine when the driven values of `driven` must be re-applied.
    static void SendReapplyDrivenProperties(RectTransform* driven);

    static ReapplyDrivenProperties* reapplyDrivenProperties;

private:
    Vector2 GetParentSize();
};

class RectTransform::ReapplyDrivenProperties final : public Tarvik::Action<RectTransform*>
{
    TARVIK_CLASS(ReapplyDrivenProperties, Tarvik::Action<RectTransform*>)

public:
    ReapplyDrivenProperties() = default;
};
} // namespace ZorvaEngine

TARVIK_DECLARE_ENUM(ZorvaEngine::RectTransform::Edge)
TARVIK_DECLARE_ENUM(ZorvaEngine::RectTransform::Axis)
