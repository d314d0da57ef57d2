/*
 * Builds the two built-in compute shaders from their source files and pairs each with its fixed
 * file ID, as an all-or-nothing step.
 */
#include "Tools/build-player-data/BuiltinComputeShadersSource.h"

#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Shaders/ComputeShader.h"
#include "Tools/DataWriters/ComputeShaderAssetWriter.h"

bool MakeBuiltinComputeShaders(const std::string& shaderFolder, std::vector<std::pair<int64_t, Object*>>& out,
                               std::string& error, bool withMetal)
{
    struct Entry
    {
        int64_t fileID;
        const char* name;
    };
    const Entry entries[] = {{300, "Internal-Skinning.compute"}, {301, "Internal-BlendShape.compute"}};
    for (const Entry& entry : entries)
    {
        ComputeShader* shader =
            BuildComputeShaderFromFile(shaderFolder + "/" + entry.name, entry.name, error, kInstanceIDNone, withMetal);
        if (shader == nullptr)
        {
            // This empties the whole list, including entries the caller had put in before, so
            // `out` should hold nothing but compute shaders that may be destroyed here.
            DestroyBuiltinComputeShaders(out);
            return false;
        }
        out.emplace_back(entry.fileID, shader);
    }
    return true;
}

void DestroyBuiltinComputeShaders(std::vector<std::pair<int64_t, Object*>>& shaders)
{
    for (auto& entry : shaders)
        DeleteObjectAndUnregister(entry.second);
    shaders.clear();
}
