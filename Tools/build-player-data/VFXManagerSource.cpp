/*
 * Builds the kernel shaders one after another and creates the manager once all of them exist, so a
 * source that fails leaves neither a manager nor new shaders behind.
 */
#include "Tools/build-player-data/VFXManagerSource.h"

#include "Modules/VFX/Public/VFXManager.h"
#include "Runtime/Shaders/ComputeShader.h"
#include "Tools/DataWriters/ComputeShaderAssetWriter.h"

VFXManager* MakeVFXManagerRecord(const std::string& shaderFolder, std::vector<ComputeShader*>& shaders,
                                 std::string& error, bool withMetal)
{
    // The list may already hold entries: with two there, the new shaders take indices 2 to 4, and
    // a failure removes just those.
    const size_t first = shaders.size();
    for (const char* file : vfx_manager_source::kShaderFiles)
    {
        ComputeShader* shader =
            BuildComputeShaderFromFile(shaderFolder + "/" + file, file, error, kInstanceIDNone, withMetal);
        if (shader == nullptr)
        {
            for (size_t i = first; i < shaders.size(); ++i)
                DeleteObjectAndUnregister(shaders[i]);
            shaders.resize(first);
            return nullptr;
        }
        shaders.push_back(shader);
    }
    VFXManager* manager = CreateObjectFromCode<VFXManager>();
    // The arguments follow the order of kShaderFiles.
    manager->SetKernelShaders(shaders[first], shaders[first + 1], shaders[first + 2]);
    return manager;
}
