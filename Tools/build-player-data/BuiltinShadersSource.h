#pragma once
// The built-in shaders of the player data, made from the sources in "<content>/player/shaders" (listed with
// their resource names and file IDs in "shaders.txt") and written into "Data/zorva default resources" with
// their compiled GLSL for the OpenGL ES platforms, and Metal programs when the build lists Metal, beside the
// other built-in objects.

#include "Tools/DataWriters/ShaderAssetWriter.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class Object;

struct BuiltinShaderSource
{
    BuiltShader built;
    int64_t fileID = 0;
};

// False with the reason when a listed source is wrong; the shaders made so far are destroyed then.
bool MakeBuiltinShaders(const std::string& shaderFolder, std::vector<BuiltinShaderSource>& shaders, std::string& error,
                        bool withMetal = false);
// The other built-in objects (file ID, object) are written beside the shaders.
bool WriteBuiltinResources(const std::vector<BuiltinShaderSource>& shaders,
                           const std::vector<std::pair<int64_t, Object*>>& others, const std::string& path);
// The shaders under their file IDs, for references from other files.
std::vector<std::pair<int64_t, Object*>> NumberBuiltinShaders(const std::vector<BuiltinShaderSource>& shaders);
void DestroyBuiltinShaders(std::vector<BuiltinShaderSource>& shaders);
// The shader of that file ID, or null.
Shader* FindBuiltinShader(const std::vector<BuiltinShaderSource>& shaders, int64_t fileID);
