#pragma once
// Input for sprite shape renderers as a producer fills it: quads of four vertices and six indices (relative to
// the quad's first vertex) laid side by side, and the segment table naming each one's sprite.

#include "Modules/SpriteShape/Private/SpriteShapeRenderer.h"
#include "Runtime/2D/Common/SpriteDataAccess.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"

#include <cstring>
#include <vector>

namespace spriteshapetest
{
constexpr uint16_t kQuadIndices[6] = {0, 1, 2, 0, 2, 3};

// Quad k spans x from left + k * width to left + (k + 1) * width and y from bottom to bottom + height, its
// texture coordinates the whole texture; vertex k * 4 + i has the z value k * 4 + i so that tests can tell
// vertices apart.
inline void FillQuads(SpriteShapeInput& input, int32_t quads, float left = 0.0f, float width = 1.0f,
                      float bottom = 0.0f, float height = 1.0f)
{
    SharedMeshData& geometry = *input.geometry;
    ResizeSpriteGeometryVertices(geometry, uint32_t(quads * 4));
    ResizeSpriteGeometryIndices(geometry, uint32_t(quads * 6));
    const VertexChannelPointer position = geometry.m_VertexData.GetChannelPointer(kVertexChannelPosition);
    const VertexChannelPointer uv = geometry.m_VertexData.GetChannelPointer(kVertexChannelTexCoord0);
    const float u[4] = {0, 1, 1, 0}, v[4] = {0, 0, 1, 1};
    for (int32_t q = 0; q < quads; ++q)
        for (int32_t i = 0; i < 4; ++i)
        {
            const int32_t n = q * 4 + i;
            const Vector3f p(left + (float(q) + u[i]) * width, bottom + v[i] * height, float(n));
            const Vector2f t(u[i], v[i]);
            std::memcpy(position.data + size_t(n) * position.stride, &p, sizeof(p));
            std::memcpy(uv.data + size_t(n) * uv.stride, &t, sizeof(t));
        }
    for (int32_t q = 0; q < quads; ++q)
        std::memcpy(geometry.m_IndexBuffer.data() + size_t(q) * 12, kQuadIndices, sizeof(kQuadIndices));
}

inline void SetSegments(SpriteShapeInput& input, const std::vector<SpriteShapeSegment>& segments)
{
    input.segments.clear();
    for (const SpriteShapeSegment& s : segments)
        input.segments.push_back(s);
}

// A whole quad of the given sprite.
inline SpriteShapeSegment Quad(int32_t spriteIndex)
{
    return SpriteShapeSegment{0, 6, 4, spriteIndex};
}
} // namespace spriteshapetest
