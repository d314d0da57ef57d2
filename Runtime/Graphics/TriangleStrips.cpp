/*
 * Turns triangle strips into triangle lists with one set of templates for both index widths. The
 * public overloads forward to them; appending counts first, grows the array once and then converts
 * into the new space.
 */
#include "Runtime/Graphics/TriangleStrips.h"

namespace
{
namespace triangle_strips
{
template <class Index> bool IsDegenerate(const Index* strip)
{
    return strip[0] == strip[1] || strip[1] == strip[2] || strip[0] == strip[2];
}

template <class Index> size_t Count(const Index* indices, size_t count)
{
    size_t triangles = 0;
    // Written as j + 2 < count because count - 2 would wrap around for strips shorter than two
    // indices.
    for (size_t j = 0; j + 2 < count; ++j)
        triangles += IsDegenerate(indices + j) ? 0 : 1;
    return triangles;
}

// The output needs room for three times what Count returns; both skip the same triangles.
template <class Index> void Convert(const Index* indices, size_t count, uint32_t* out)
{
    for (size_t j = 0; j + 2 < count; ++j)
    {
        const Index* strip = indices + j;
        if (IsDegenerate(strip))
            continue;
        // Parity follows the position in the strip, not the triangles written, so skipped ones
        // still count. Strip 0 1 2 3 gives 0 1 2 and 2 1 3.
        const bool odd = (j & 1) != 0;
        *out++ = odd ? strip[1] : strip[0];
        *out++ = odd ? strip[0] : strip[1];
        *out++ = strip[2];
    }
}

template <class Index> void Append(const Index* indices, size_t count, dynamic_array<uint32_t>& triangles)
{
    const size_t added = 3 * Count(indices, count);
    if (added == 0)
        return;
    // Kept as an offset, since resizing may move the storage.
    const size_t start = triangles.size();
    triangles.resize_initialized(start + added, 0);
    Convert(indices, count, triangles.data() + start);
}
} // namespace triangle_strips
} // namespace

size_t CountStripTriangles(const uint16_t* indices, size_t count)
{
    return triangle_strips::Count(indices, count);
}

size_t CountStripTriangles(const uint32_t* indices, size_t count)
{
    return triangle_strips::Count(indices, count);
}

void StripToTriangles(const uint16_t* indices, size_t count, uint32_t* triangles)
{
    triangle_strips::Convert(indices, count, triangles);
}

void StripToTriangles(const uint32_t* indices, size_t count, uint32_t* triangles)
{
    triangle_strips::Convert(indices, count, triangles);
}

void AppendStripAsTriangles(const uint16_t* indices, size_t count, dynamic_array<uint32_t>& triangles)
{
    triangle_strips::Append(indices, count, triangles);
}

void AppendStripAsTriangles(const uint32_t* indices, size_t count, dynamic_array<uint32_t>& triangles)
{
    triangle_strips::Append(indices, count, triangles);
}
