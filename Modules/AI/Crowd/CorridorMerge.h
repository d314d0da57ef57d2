#pragma once
// Splicing polygons a local query walked over into the front of a corridor's path. Both helpers find the
// furthest polygon of the path that the walked list also holds (its last occurrence there) and replace the
// part of the path before it; the common polygon stays once, first of the kept tail. Both answer false and
// leave the path alone when it is empty or shares no polygon with the walked list.

#include "Modules/AI/NavMesh/NavMeshTypes.h"
#include "Runtime/Utilities/dynamic_array.h"

// The walked list starts at the path's first polygon (shortcut casts, local searches): the new front is
// visited[0 .. j - 1] in order.
bool MergeVisitedPrefix(dynamic_array<NavMeshPolyRef>& path, const NavMeshPolyRef* visited, int n);
// The walked list runs from the old first polygon to the one under the new position (slides): the new front
// is the entries after the common one, last first.
bool MergeVisitedReversed(dynamic_array<NavMeshPolyRef>& path, const NavMeshPolyRef* visited, int n);
