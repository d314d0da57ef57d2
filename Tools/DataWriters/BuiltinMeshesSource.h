#pragma once
// The built-in meshes of "Data/zorva default resources", under the file IDs of the built-in resource table:
// geometry of our own (unit sizes around the origin) with positions, normals, one texture-coordinate set and
// 16-bit indices, readable so that components can take copies of them.

#include <cstdint>
#include <utility>
#include <vector>

class Object;

// (file ID, mesh) for the thirteen meshes; destroyed with DestroyBuiltinMeshes.
std::vector<std::pair<int64_t, Object*>> MakeBuiltinMeshes();
void DestroyBuiltinMeshes(std::vector<std::pair<int64_t, Object*>>& meshes);
