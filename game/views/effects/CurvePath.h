#pragma once
// A smooth line through child control points with optional handles: it measures its length once per change,
// answers points by curve parameter or by fraction of the length, and draws itself as line gizmos. A segment
// from A to B bends by A's out handle and B's in handle; a zero handle counts as none.

#include "ScriptAPI/Core/Color.h"
#include "ScriptAPI/Core/MonoBehaviour.h"
#include "ScriptAPI/Core/Vector3.h"

#include "Tarvik/Array.h"
#include "Tarvik/ClassOf.h"

#include <cstdint>

namespace Game
{
class CurvePath;

class CurvePoint : public ZorvaEngine::MonoBehaviour
{
    TARVIK_CLASS(CurvePoint, ZorvaEngine::MonoBehaviour)

public:
    static constexpr int32_t kMirrored = 0;
    static constexpr int32_t kIndependent = 1;
    static constexpr int32_t kNoHandles = 2;

    CurvePoint() = default;

    CurvePath* get_Path() const { return path; }
    // Moves the point from its old path (if any) to the end of the new one.
    void set_Path(CurvePath* value);
    ZorvaEngine::Vector3 get_Position();
    void set_Position(ZorvaEngine::Vector3 value);
    ZorvaEngine::Vector3 get_LocalPosition();
    void set_LocalPosition(ZorvaEngine::Vector3 value);
    ZorvaEngine::Vector3 get_HandleIn() const { return handleIn; }
    void set_HandleIn(ZorvaEngine::Vector3 value);
    ZorvaEngine::Vector3 get_HandleOut() const { return handleOut; }
    void set_HandleOut(ZorvaEngine::Vector3 value);
    ZorvaEngine::Vector3 get_HandleInWorld();
    void set_HandleInWorld(ZorvaEngine::Vector3 value);
    ZorvaEngine::Vector3 get_HandleOutWorld();
    void set_HandleOutWorld(ZorvaEngine::Vector3 value);
    bool HasHandleIn() const { return handleIn != ZorvaEngine::Vector3{}; }
    bool HasHandleOut() const { return handleOut != ZorvaEngine::Vector3{}; }

    void Update();

    CurvePath* path = nullptr;
    int32_t handleMode = kMirrored;
    ZorvaEngine::Vector3 handleIn{};
    ZorvaEngine::Vector3 handleOut{};
    ZorvaEngine::Vector3 lastPosition{};

private:
    void MarkPathDirty();
};

class CurvePath : public ZorvaEngine::MonoBehaviour
{
    TARVIK_CLASS(CurvePath, ZorvaEngine::MonoBehaviour)

public:
    // Followed by the point count before the new point.
    static constexpr const char* kPointNamePrefix = "Point ";
    // Samples per segment when PointAtFraction shares out the length.
    static constexpr int32_t kShareSamples = 10;

    CurvePath() = default;

    bool get_Dirty() const { return dirty; }
    void set_Dirty(bool value) { dirty = value; }
    bool get_Closed() const { return closed; }
    void set_Closed(bool value);
    void MarkDirty() { dirty = true; }

    // Throws System.IndexOutOfRangeException outside the points.
    CurvePoint* get_Item(int32_t index);
    int32_t get_PointCount() const;
    Tarvik::Array<CurvePoint*>* CopyPoints() const;
    int32_t IndexOfPoint(CurvePoint* point) const;
    void AddControlPoint(CurvePoint* point);
    void RemoveControlPoint(CurvePoint* point);
    CurvePoint* CreateControlPointAt(ZorvaEngine::Vector3 position);

    float get_Length();
    // Past the shares of an open path (they add up to a little under 1) the answer is the last point.
    ZorvaEngine::Vector3 PointAtFraction(float t);
    void OnDrawGizmos();

    static ZorvaEngine::Vector3 EvaluateSegment(CurvePoint* a, CurvePoint* b, float t);
    static ZorvaEngine::Vector3 CubicCurve(ZorvaEngine::Vector3 p0, ZorvaEngine::Vector3 p1, ZorvaEngine::Vector3 p2,
                                           ZorvaEngine::Vector3 p3, float t);
    static ZorvaEngine::Vector3 QuadraticCurve(ZorvaEngine::Vector3 p0, ZorvaEngine::Vector3 p1,
                                               ZorvaEngine::Vector3 p2, float t);
    static ZorvaEngine::Vector3 LinearCurve(ZorvaEngine::Vector3 p0, ZorvaEngine::Vector3 p1, float t);
    static ZorvaEngine::Vector3 BernsteinCurve(float t, Tarvik::Array<ZorvaEngine::Vector3>* points);
    static float SegmentLength(CurvePoint* a, CurvePoint* b, int32_t samples);
    static void DrawSegment(CurvePoint* a, CurvePoint* b, int32_t samples);
    // 32-bit, as stored curves were built: exact while n is at most 12.
    static int32_t Binomial(int32_t k, int32_t n);
    static int32_t Factorial(int32_t n);

    int32_t resolution = 30;
    bool dirty = false;
    ZorvaEngine::Color color{1, 1, 1, 1};
    bool closed = false;
    float length = 0.0f;
    Tarvik::Array<CurvePoint*>* points = nullptr;
};
} // namespace Game
