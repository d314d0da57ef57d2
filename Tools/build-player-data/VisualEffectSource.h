#pragma once
// The sample visual effect of the player data, listed in the resources file by its path: a spawner with a
// constant rate and a burst at start, feeding a particle system that lives on the GPU (initialised in a cone,
// falling, dying into its dead list, sorted by camera distance) drawn as quads with a colour gradient and a size
// curve over the particles' life, beside a mesh system drawing a cube above and to the right of the effect in a flat
// colour, and its rate exposed to scripts as one float. Its kernels come from
// "VFXSparksInit.compute", "VFXSparksUpdate.compute" and "VFXSparksCameraSort.compute", its quads' shader is the
// built-in "VFX-Sparks.shader", the cube's shader is the built-in "Unlit-Color.shader" and the cube a copy of the
// built-in one.

#include "Tools/build-player-data/GameSettingsSource.h"

#include <cstdint>
#include <string>
#include <vector>

class ComputeShader;
class Mesh;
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
constexpr int64_t kCubeShaderFileID = 7005;
// The cube's place, turn (degrees) and size in the effect's space, and its colour.
constexpr float kCubePosition[3] = {0.5f, 0.75f, 0.0f};
constexpr float kCubeAngles[3] = {0.0f, 0.0f, 0.0f};
constexpr float kCubeSize = 0.5f;
constexpr float kCubeColor[4] = {0.2f, 0.9f, 0.3f, 1.0f};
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
    Mesh* cube = nullptr;
    Shader* cubeShader = nullptr;
};

// The three kernels' shaders, made from the shader folder (with Metal, their Metal kernels too), appended to
// `shaders`; false with the reason, the shaders made so far destroyed then.
bool MakeSampleVisualEffectKernels(const std::string& shaderFolder, std::vector<ComputeShader*>& shaders,
                                   std::string& error, bool withMetal = false);
// The processors for the kernels MakeSampleVisualEffectKernels made, the quads' shader, the cube and its shader.
SampleVisualEffectProcessors SampleVisualEffectProcessorsOf(const std::vector<ComputeShader*>& kernels,
                                                            Shader* output, Mesh* cube, Shader* cubeShader);
// A copy of the built-in cube, named for the effect.
Mesh* MakeSampleVisualEffectCube();

VisualEffectAsset* MakeSampleVisualEffectAsset(const SampleVisualEffectProcessors& processors = {});
// Appends the sample effect, listed by its path, and then its kernels' shaders and its cube (unlisted: loaded
// before it, and left to the caller to destroy) to `assets`.
void AppendSampleVisualEffectAsset(std::vector<GameSettingsAsset>& assets,
                                   const SampleVisualEffectProcessors& processors);
