/*
 * Strings control points into a curve, measures its length and finds positions along it. A segment
 * joins each point to the next, plus one from last to first when the path is closed, and
 * EvaluateSegment shapes it from the handles at its two ends. The path and its points share a
 * dirty flag: changes to points, handles or closure set it, and get_Length measures again only
 * while it is set. PointAtFraction and the gizmo drawing both rest on the same segment evaluation.
 */
#include "game/views/effects/CurvePath.h"

#include "game/util/GameImage.h"

#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/Gizmos.h"
#include "ScriptAPI/Core/Mathf.h"
#include "ScriptAPI/Core/Object.h"
#include "ScriptAPI/Core/Transform.h"

#include "Tarvik/Exception.h"
#include "Tarvik/Registration.h"
#include "Tarvik/String.h"

#include <string>

namespace Game
{
using ZorvaEngine::Vector3;

void CurvePoint::set_Path(CurvePath* value)
{
    // The old path lets go before the new one takes the point, so it is not left in both.
    // Assigning the same path again moves the point to the end of the curve.
    if (ZorvaEngine::Object::op_Implicit(path))
        path->RemoveControlPoint(this);
    path = value;
    Tarvik::Ref<CurvePath>(value)->AddControlPoint(this);
}

Vector3 CurvePoint::get_Position()
{
    return get_transform()->get_position();
}

void CurvePoint::set_Position(Vector3 value)
{
    get_transform()->set_position(value);
}

Vector3 CurvePoint::get_LocalPosition()
{
    return get_transform()->get_localPosition();
}

void CurvePoint::set_LocalPosition(Vector3 value)
{
    get_transform()->set_localPosition(value);
}

void CurvePoint::MarkPathDirty()
{
    if (ZorvaEngine::Object::op_Implicit(path))
        path->MarkDirty();
}

void CurvePoint::set_HandleIn(Vector3 value)
{
    // An unchanged handle returns early and keeps the path's cached length.
    if (value == handleIn)
        return;
    handleIn = value;
    // A mirrored point keeps its handles opposite: (1, 0, 0) here makes the other (-1, 0, 0). The
    // field is written directly, so the path is marked once. A point without handles becomes
    // independent, and its other handle is left as it was.
    if (handleMode == kMirrored)
        handleOut = -value;
    else if (handleMode == kNoHandles)
        handleMode = kIndependent;
    MarkPathDirty();
}

void CurvePoint::set_HandleOut(Vector3 value)
{
    if (value == handleOut)
        return;
    handleOut = value;
    if (handleMode == kMirrored)
        handleIn = -value;
    else if (handleMode == kNoHandles)
        handleMode = kIndependent;
    MarkPathDirty();
}

Vector3 CurvePoint::get_HandleInWorld()
{
    // Handles are stored in the point's local space, so they follow its movement, rotation and
    // scale.
    return get_transform()->TransformPoint(handleIn);
}

void CurvePoint::set_HandleInWorld(Vector3 value)
{
    // Converted to local space first, so the comparison and the mirroring work on stored values.
    set_HandleIn(get_transform()->InverseTransformPoint(value));
}

Vector3 CurvePoint::get_HandleOutWorld()
{
    return get_transform()->TransformPoint(handleOut);
}

void CurvePoint::set_HandleOutWorld(Vector3 value)
{
    set_HandleOut(get_transform()->InverseTransformPoint(value));
}

void CurvePoint::Update()
{
    // A path that is already dirty will be measured again anyway, so there is nothing to report.
    if (!ZorvaEngine::Object::op_Implicit(path) || path->dirty)
        return;
    // The position setters do not mark the path; moves are noticed here by comparing world
    // positions, which also catches a moved parent.
    const Vector3 now = get_Position();
    if (now == lastPosition)
        return;
    path->MarkDirty();
    lastPosition = now;
}

void CurvePath::set_Closed(bool value)
{
    if (value == closed)
        return;
    closed = value;
    dirty = true;
}

CurvePoint* CurvePath::get_Item(int32_t index)
{
    return (*Tarvik::Ref<Tarvik::Array<CurvePoint*>>(points))[index];
}

int32_t CurvePath::get_PointCount() const
{
    // A path that never had a point has no array and counts as empty, which keeps the loops over
    // points off the null.
    return points == nullptr ? 0 : points->Length();
}

Tarvik::Array<CurvePoint*>* CurvePath::CopyPoints() const
{
    const int32_t count = get_PointCount();
    // The caller gets its own array, but the points in it are the path's.
    auto* copy = Tarvik::Array<CurvePoint*>::New(count);
    for (int32_t i = 0; i < count; ++i)
        (*copy)[i] = (*points)[i];
    return copy;
}

int32_t CurvePath::IndexOfPoint(CurvePoint* point) const
{
    for (int32_t i = 0; i < get_PointCount(); ++i)
        if (ZorvaEngine::Object::op_Equality((*points)[i], point))
            return i;
    return -1;
}

void CurvePath::AddControlPoint(CurvePoint* point)
{
    const int32_t count = get_PointCount();
    // The array is replaced, not resized, and the new point goes last, so the order of adding is
    // the order along the curve. Duplicates are not filtered out.
    auto* grown = Tarvik::Array<CurvePoint*>::New(count + 1);
    for (int32_t i = 0; i < count; ++i)
        (*grown)[i] = (*points)[i];
    (*grown)[count] = point;
    points = grown;
    dirty = true;
}

void CurvePath::RemoveControlPoint(CurvePoint* point)
{
    const int32_t at = IndexOfPoint(point);
    if (at >= 0)
    {
        auto* shrunk = Tarvik::Array<CurvePoint*>::New(get_PointCount() - 1);
        // j falls one behind i after the removed slot: taking B out of A, B, C writes A to 0 and C
        // to 1. Only the first match goes.
        for (int32_t i = 0, j = 0; i < get_PointCount(); ++i)
            if (i != at)
                (*shrunk)[j++] = (*points)[i];
        points = shrunk;
    }
    dirty = true;
}

CurvePoint* CurvePath::CreateControlPointAt(Vector3 position)
{
    // Numbered by the count before the point is added, so the first one ends in 0.
    const std::string name = kPointNamePrefix + std::to_string(get_PointCount());
    auto* object = Tarvik::New<ZorvaEngine::GameObject>(Tarvik::String::New(name.c_str()));
    object->get_transform()->SetParent(get_transform(), true);
    object->get_transform()->set_position(position);
    auto* point = object->AddComponent<CurvePoint>();
    // This is what adds the point to the array; the component alone would not be part of the
    // curve.
    point->set_Path(this);
    return point;
}

float CurvePath::get_Length()
{
    if (!dirty)
        return length;
    float sum = 0.0f;
    const int32_t count = get_PointCount();
    for (int32_t i = 0; i + 1 < count; ++i)
        sum += SegmentLength((*points)[i], (*points)[i + 1], resolution);
    // The count test keeps an empty closed path from indexing at -1.
    if (closed && count > 0)
        sum += SegmentLength((*points)[count - 1], (*points)[0], resolution);
    length = sum;
    dirty = false;
    return length;
}

Vector3 CurvePath::PointAtFraction(float t)
{
    const int32_t count = get_PointCount();
    if (t <= 0.0f)
        return get_Item(0)->get_Position();
    if (t >= 1.0f)
        return get_Item(count - 1)->get_Position();
    const float total_length = get_Length();
    float total = 0.0f;
    for (int32_t i = 0; i + 1 < count; ++i)
    {
        // Each segment takes up a share of the whole length. With lengths 2 and 6 the shares are
        // 0.25 and 0.75, so t = 0.625 passes the first and lands at (0.625 - 0.25) / 0.75 = 0.5 of
        // the second. That is the curve's own parameter, not a distance within the segment.
        const float share = SegmentLength((*points)[i], (*points)[i + 1], kShareSamples) / total_length;
        // Being strict, this skips a segment of no length, so share is not zero in the division.
        if (total + share > t)
            return EvaluateSegment((*points)[i], (*points)[i + 1], (t - total) / share);
        total += share;
    }
    if (closed)
    {
        // The closing segment takes whatever the others did not reach, so no comparison is needed.
        const float share = SegmentLength((*points)[count - 1], (*points)[0], kShareSamples) / total_length;
        return EvaluateSegment((*points)[count - 1], (*points)[0], (t - total) / share);
    }
    // Reached on an open path when the shares add up to no more than t.
    return get_Item(count - 1)->get_Position();
}

void CurvePath::OnDrawGizmos()
{
    ZorvaEngine::Gizmos::set_color(color);
    const int32_t count = get_PointCount();
    if (count < 2)
        return;
    for (int32_t i = 0; i + 1 < count; ++i)
        DrawSegment((*points)[i], (*points)[i + 1], resolution);
    if (closed)
        DrawSegment((*points)[count - 1], (*points)[0], resolution);
}

Vector3 CurvePath::EvaluateSegment(CurvePoint* a, CurvePoint* b, float t)
{
    Tarvik::Ref<CurvePoint> from(a), to(b);
    const Vector3 pa = from->get_Position(), pb = to->get_Position();
    // Only the handles facing into the segment count: the first point's outgoing and the second's
    // incoming. Two give a cubic, one a quadratic, none a straight line.
    const bool out = from->HasHandleOut(), in = to->HasHandleIn();
    if (out && in)
        return CubicCurve(pa, from->get_HandleOutWorld(), to->get_HandleInWorld(), pb, t);
    if (out)
        return QuadraticCurve(pa, from->get_HandleOutWorld(), pb, t);
    if (in)
        return QuadraticCurve(pa, to->get_HandleInWorld(), pb, t);
    return LinearCurve(pa, pb, t);
}

Vector3 CurvePath::CubicCurve(Vector3 p0, Vector3 p1, Vector3 p2, Vector3 p3, float t)
{
    t = ZorvaEngine::Mathf::Clamp01(t);
    const float u = 1.0f - t;
    // The weights add up to 1; at t = 0.5 they are 1/8, 3/8, 3/8 and 1/8.
    return u * u * u * p0 + 3.0f * u * u * t * p1 + 3.0f * u * t * t * p2 + t * t * t * p3;
}

Vector3 CurvePath::QuadraticCurve(Vector3 p0, Vector3 p1, Vector3 p2, float t)
{
    t = ZorvaEngine::Mathf::Clamp01(t);
    const float u = 1.0f - t;
    return u * u * p0 + 2.0f * u * t * p1 + t * t * p2;
}

Vector3 CurvePath::LinearCurve(Vector3 p0, Vector3 p1, float t)
{
    // Unlike the curves above, t is not clamped: 1.5 lands half a segment beyond p1.
    return p0 + (p1 - p0) * t;
}

Vector3 CurvePath::BernsteinCurve(float t, Tarvik::Array<Vector3>* curvePoints)
{
    t = ZorvaEngine::Mathf::Clamp01(t);
    const int32_t n = Tarvik::Ref<Tarvik::Array<Vector3>>(curvePoints)->Length();
    Vector3 sum{};
    // A curve of degree n - 1 through its weights: three points at t = 0.5 get 0.25, 0.5 and 0.25,
    // as in QuadraticCurve. An empty array gives the zero vector.
    for (int32_t k = n - 1; k >= 0; --k)
    {
        const float weight = float(Binomial(k, n - 1)) * ZorvaEngine::Mathf::Pow(t, float(k)) *
                             ZorvaEngine::Mathf::Pow(1.0f - t, float(n - 1 - k));
        sum = sum + weight * (*curvePoints)[k];
    }
    return sum;
}

float CurvePath::SegmentLength(CurvePoint* a, CurvePoint* b, int32_t samples)
{
    if (samples < 0)
        return 0.0f;
    Vector3 previous = Tarvik::Ref<CurvePoint>(a)->get_Position();
    float sum = 0.0f;
    // Sums straight chords between samples, so a bend measures slightly short and more samples
    // come closer. The first pass evaluates the start itself and adds nothing.
    for (int32_t i = 0; i <= samples; ++i)
    {
        const Vector3 next = EvaluateSegment(a, b, float(i) / float(samples));
        sum += Vector3::Distance(previous, next);
        previous = next;
    }
    return sum;
}

void CurvePath::DrawSegment(CurvePoint* a, CurvePoint* b, int32_t samples)
{
    if (samples < 1)
        return;
    Vector3 previous = Tarvik::Ref<CurvePoint>(a)->get_Position();
    // Starts at 1 because previous already holds the start point.
    for (int32_t i = 1; i <= samples; ++i)
    {
        const Vector3 next = EvaluateSegment(a, b, float(i) / float(samples));
        ZorvaEngine::Gizmos::DrawLine(previous, next);
        previous = next;
    }
}

int32_t CurvePath::Binomial(int32_t k, int32_t n)
{
    const int32_t rest = k >= n ? 1 : Factorial(n - k);
    // Multiplied unsigned because signed overflow is undefined. Binomial(2, 4) gives 24 / (2 * 2)
    // = 6.
    const int32_t divisor = int32_t(uint32_t(Factorial(k)) * uint32_t(rest));
    // Wrapped factorials reach 0 from 34 on, and this keeps them from dividing by zero.
    return divisor == 0 ? 0 : Factorial(n) / divisor;
}

int32_t CurvePath::Factorial(int32_t n)
{
    // Wraps past 12 in 32 bits.
    uint32_t product = 1;
    // Zero, one and negative values skip the loop and give 1.
    for (int32_t i = 2; i <= n; ++i)
        product *= uint32_t(i);
    return int32_t(product);
}
} // namespace Game

TARVIK_REGISTER(Game::CurvePoint, Game::kGameImage, "Game", "CurvePoint")
{
    using T = Game::CurvePoint;
    r.Field("path", &T::path);
    r.Field("handleMode", &T::handleMode);
    r.Field("handleIn", &T::handleIn);
    r.Field("handleOut", &T::handleOut);
    r.Field("lastPosition", &T::lastPosition);
    r.Method("Update", &T::Update);
}

TARVIK_REGISTER(Game::CurvePath, Game::kGameImage, "Game", "CurvePath")
{
    using T = Game::CurvePath;
    r.Field("resolution", &T::resolution);
    r.Field("dirty", &T::dirty);
    r.Field("color", &T::color);
    r.Field("closed", &T::closed);
    r.Field("length", &T::length);
    r.Field("points", &T::points);
    r.Method("OnDrawGizmos", &T::OnDrawGizmos);
    r.Method("get_Length", &T::get_Length);
    r.Method("PointAtFraction", &T::PointAtFraction);
}
