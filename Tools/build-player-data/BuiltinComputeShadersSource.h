#pragma once
// The built-in compute shaders of "Data/zorva default resources", made from the shader sources:
// "Internal-Skinning.compute" (file ID 300) and "Internal-BlendShape.compute" (301), GLSL kernels for the
// device's skinning and blend shapes; with Metal, their Metal kernels too.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class Object;

// False with the reason when a source is wrong; the shaders made so far are destroyed then.
bool MakeBuiltinComputeShaders(const std::string& shaderFolder, std::vector<std::pair<int64_t, Object*>>& out,
                               std::string& error, bool withMetal = false);
void DestroyBuiltinComputeShaders(std::vector<std::pair<int64_t, Object*>>& shaders);
