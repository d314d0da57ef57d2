#pragma once
// The visual-effect manager's record of the global managers, with the three compute shaders of its kernels made
// from the shader sources "VFXIndirectArgs.compute", "VFXCopyBuffer.compute" and "VFXSort.compute". The shaders
// are stored in the managers' asset file beside the scripts, and its preload data lists them; with Metal they carry
// their Metal kernels too.

#include <string>
#include <vector>

class ComputeShader;
class VFXManager;

namespace vfx_manager_source
{
constexpr const char* kShaderFiles[3] = {"VFXIndirectArgs.compute", "VFXCopyBuffer.compute", "VFXSort.compute"};
} // namespace vfx_manager_source

// The manager at its default time settings referring to the three shaders it appends to `shaders`; null with the
// reason when a source is wrong, the shaders made so far destroyed then.
VFXManager* MakeVFXManagerRecord(const std::string& shaderFolder, std::vector<ComputeShader*>& shaders,
                                 std::string& error, bool withMetal = false);
