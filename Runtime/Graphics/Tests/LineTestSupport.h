#pragma once
// Lines built into plain arrays for the builder and renderer tests: a LineParameters held for the test, and
// the vertices BuildLine writes for a list of points with identity line and output spaces.

#include "Runtime/Graphics/LineBuilder.h"
#include "Runtime/Graphics/LineParameters.h"

#include <vector>

namespace linetest
{
struct HeldParameters
{
    LineParameters* parameters = LineParameters::Create(kMemDefault);
    HeldParameters() = default;
    HeldParameters(const HeldParameters&) = delete;
    HeldParameters& operator=(const HeldParameters&) = delete;
    ~HeldParameters() { parameters->Release(); }
    LineParameters* operator->() { return parameters; }
    LineParameters& operator*() { return *parameters; }
};

// Enough room for any test line; the vertex count is how far the cursor moved.
inline std::vector<LineVertex> Build(const LineParameters& parameters, const std::vector<Vector3f>& points,
                                     bool loop = false, const float* widths = nullptr,
                                     const Matrix4x4f& into = Matrix4x4f::identity,
                                     const Matrix4x4f& out = Matrix4x4f::identity)
{
    std::vector<LineVertex> vertices(4096);
    uint8_t* start = reinterpret_cast<uint8_t*>(vertices.data());
    uint8_t* cursor = start;
    const int32_t count = int32_t(points.size()) + (loop ? 1 : 0);
    LineBuilder::BuildLine(cursor, parameters, into, out, points.data(), widths, count, loop, 0.0f);
    vertices.resize(size_t(cursor - start) / sizeof(LineVertex));
    return vertices;
}
} // namespace linetest
