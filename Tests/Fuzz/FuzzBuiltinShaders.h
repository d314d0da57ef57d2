#pragma once
// The built-in shaders of content/player/shaders for fuzz targets that draw: stored as the data builder
// stores them (their compiled programs spliced in) and loaded as the loader loads them. Aborts when the
// sources do not build.

#include "Runtime/Serialize/SerializationCaching/MemoryCacheReader.h"
#include "Runtime/Serialize/SerializeTransfer.h"
#include "Runtime/Shaders/Shader.h"
#include "Tools/DataWriters/ShaderAssetWriter.h"
#include "Tools/build-player-data/BuiltinShadersSource.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace fuzzshaders
{
// With `fileIDs`, each shader's file ID in the built-in resources, in the same order.
inline std::vector<Shader*> LoadStoredBuiltinShaders(std::vector<int64_t>* fileIDs = nullptr)
{
    std::vector<BuiltinShaderSource> sources;
    std::string error;
    if (!MakeBuiltinShaders(std::string(ZORVA_SOURCE_DIR) + "/content/player/shaders", sources, error))
        std::abort();
    std::vector<Shader*> shaders;
    for (const BuiltinShaderSource& entry : sources)
    {
        dynamic_array<uint8_t> written(kMemTempAlloc);
        WriteObjectToArray(*entry.built.shader, written);
        const std::vector<uint8_t> stored = SpliceShaderBlobSection(
            *entry.built.shader, std::vector<uint8_t>(written.begin(), written.end()), entry.built.blobs);
        dynamic_array<uint8_t> bytes(kMemTempAlloc);
        bytes.assign(stored.data(), stored.data() + stored.size());
        Shader* shader = static_cast<Shader*>(
            Object::Produce(TypeOf<Shader>(), TypeOf<Shader>(), kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
        MemoryCacheReader cache(bytes);
        ReadObjectFast(*shader, cache, 0, bytes.size());
        shader->PostRead();
        shader->AwakeFromLoad(kDidLoadFromDisk);
        shaders.push_back(shader);
        if (fileIDs != nullptr)
            fileIDs->push_back(entry.fileID);
    }
    DestroyBuiltinShaders(sources);
    return shaders;
}

// The one built-in shader of that name; the others are destroyed. Aborts when it is missing.
inline Shader* LoadStoredBuiltinShader(const char* name)
{
    Shader* kept = nullptr;
    for (Shader* shader : LoadStoredBuiltinShaders())
    {
        if (kept == nullptr && std::strcmp(shader->GetName(), name) == 0)
            kept = shader;
        else
            DeleteObjectAndUnregister(shader);
    }
    if (kept == nullptr)
        std::abort();
    return kept;
}
} // namespace fuzzshaders
