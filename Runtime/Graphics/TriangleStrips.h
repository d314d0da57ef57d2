#pragma once
// Triangle strips (sub-mesh topology 1) as plain triangle lists, for code that needs triangles: a mesh's
// triangle reads, emission from a mesh's surface, triangle counts. Strips of 16-bit or 32-bit indices give
// 32-bit triangle-list indices. A strip triangle with two equal indices is degenerate and skipped; every odd
// triangle has its first two indices swapped, so that all keep the winding of the first.

#include "Runtime/Utilities/dynamic_array.h"

#include <cstddef>
#include <cstdint>

// Non-degenerate triangles of the strip; 0 for fewer than three indices.
size_t CountStripTriangles(const uint16_t* indices, size_t count);
size_t CountStripTriangles(const uint32_t* indices, size_t count);
// Writes 3 x CountStripTriangles indices, in strip order.
void StripToTriangles(const uint16_t* indices, size_t count, uint32_t* triangles);
void StripToTriangles(const uint32_t* indices, size_t count, uint32_t* triangles);
// Grows the array by the strip's triangles; the indices already in it stay where they are.
void AppendStripAsTriangles(const uint16_t* indices, size_t count, dynamic_array<uint32_t>& triangles);
void AppendStripAsTriangles(const uint32_t* indices, size_t count, dynamic_array<uint32_t>& triangles);
