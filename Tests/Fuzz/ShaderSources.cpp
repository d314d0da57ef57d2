// Fuzzes the preprocessing of GLSL program sources from shader data: the stage split of every stage name in
// the order the OpenGL ES back end runs it, the source patches, the instancing-size rewrite and the parsing
// of uniform names as struct members and arrays. An empty corpus is seeded with the built-in shaders' programs.

#include "Runtime/GfxDevice/GfxUtilities.h"
#include "Runtime/GfxDevice/opengles/GlslGpuProgramGLES.h"
#include "Tests/Fuzz/FuzzCorpus.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace
{
void WriteSeeds(const std::string& folder)
{
    const std::string shaders = std::string(ZORVA_SOURCE_DIR) + "/content/player/shaders";
    DIR* dir = opendir(shaders.c_str());
    if (dir == nullptr)
        return;
    while (dirent* entry = readdir(dir))
    {
        const std::string name = entry->d_name;
        if (name.size() > 5 && name.compare(name.size() - 5, 5, ".glsl") == 0)
            fuzzcorpus::WriteSeed(folder, name, fuzzcorpus::SourceFile("content/player/shaders/" + name));
    }
    closedir(dir);
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzzcorpus::SeedIfEmpty(*argc, *argv, &WriteSeeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    core::string remaining(reinterpret_cast<const char*>(data), size);
    size_t total = 0;
    for (const char* stage : {"VERTEX", "FRAGMENT", "GEOMETRY", "HULL", "DOMAIN"})
    {
        core::string rest;
        core::string text = ExtractShaderStageSource(stage, remaining, &rest);
        // Stage bodies and the remainder never hold more than the source.
        total += text.size();
        if (rest.size() > remaining.size() || text.size() > remaining.size())
            __builtin_trap();
        DisableShaderDefine(text, "#define HLSLCC_ENABLE_UNIFORM_BUFFERS 1");
        RaiseShaderVersion(text, 3, 2);
        std::vector<uint32_t> positions;
        const char* begin = text.c_str();
        for (const char* p = begin; (p = std::strstr(p, "ZORVA_RUNTIME_INSTANCING_ARRAY_SIZE")) != nullptr; ++p)
            positions.push_back(uint32_t(p - begin));
        WriteInstancingArraySize(text, positions, 128);
        remaining = rest;
    }
    if (total > size)
        __builtin_trap();

    // Every line as a uniform name.
    const std::string source(reinterpret_cast<const char*>(data), size);
    size_t start = 0;
    while (start <= source.size())
    {
        size_t end = source.find('\n', start);
        if (end == std::string::npos)
            end = source.size();
        const std::string name = source.substr(start, end - start);
        core::string base, member, error;
        int32_t index = 0;
        ParseStructArrayParameter(name.c_str(), base, member, index, error);
        bool zero = false;
        IsArrayParameter(name.c_str(), std::strlen(name.c_str()), 1, zero);
        start = end + 1;
    }
    return 0;
}
