#pragma once
// The sample visual effect of the player data, listed in the resources file by its path: a spawner with a
// constant rate and a burst at start, feeding a particle system that lives on the GPU (initialised in a cone,
// falling, dying into its dead list, sorted by camera distance) drawn as quads with a colour gradient and a size
// curve over the particles' life, and its rate exposed to scripts as one float. Its kernels come from
// "VFXSparksInit.compute", "VFXSparksUpdate.compute" and "VFXSparksCameraSort.compute", its quads' shader is the
// built-in "VFX-Sparks.shader".

#include "Tools/build-player-data/GameSettingsSource.h"

#include <cstdint>
#include <string>
#include <vector>

class ComputeShader;
class Shader;
class VisualEffectAsset;

namespace sample_vfx
{
constexpr const char* kAsset = "VFX/Samples/Sparks";
// The exposed float and its value.
constexpr const char* kExposedRate = "Rate";
constexpr float kRate = 16.0f;
constexpr float kBurstCount = 8.0f;
constexpr uint32_t kParticleCapacity = 1024;
constexpr float kLifetime = 1.5f;
// The built-in resources' file ID of the quads' shader.
constexpr int64_t kOutputShaderFileID = 8970;
constexpr const char* kKernelFiles[3] = {"VFXSparksInit.compute", "VFXSparksUpdate.compute",
                                         "VFXSparksCameraSort.compute"};
} // namespace sample_vfx

// What runs the sample's tasks; a task without one makes the particle system fail validation, so the effect
// then has its spawner only.
struct SampleVisualEffectProcessors
{
    ComputeShader* initialize = nullptr;
    ComputeShader* update = nullptr;
    ComputeShader* cameraSort = nullptr;
    Shader* output = nullptr;
};

// The three kernels' shaders, made from the shader folder, appended to `shaders`; false with the reason, the
// shaders made so far destroyed then.
bool MakeSampleVisualEffectKernels(const std::string& shaderFolder, std::vector<ComputeShader*>& shaders,
                                   std::string& error);
// The processors for the kernels MakeSampleVisualEffectKernels made and the quads' shader.
SampleVisualEffectProcessors SampleVisualEffectProcessorsOf(const std::vector<ComputeShader*>& kernels,
                                                            Shader* output);

VisualEffectAsset* MakeSampleVisualEffectAsset(const SampleVisualEffectProcessors& processors = {});
// Appends the sample effect, listed by its path, and then its kernels' shaders (unlisted: loaded before it, and
// left to the caller to destroy) to `assets`.
void AppendSampleVisualEffectAsset(std::vector<GameSettingsAsset>& assets,
                                   const SampleVisualEffectProcessors& processors);
