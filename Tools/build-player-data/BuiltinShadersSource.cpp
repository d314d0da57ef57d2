/*
 * Compiles the shaders listed in shaders.txt, links them to each other and writes them with other
 * objects into one resource file. MakeBuiltinShaders fills the list that the other functions work
 * on, and that list owns the shaders until DestroyBuiltinShaders. The compiled programs travel
 * beside each shader in its entry and join the object's bytes only in WriteBuiltinResources.
 */
#include "Tools/build-player-data/BuiltinShadersSource.h"

#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Shaders/SerializedShader.h"
#include "Runtime/Shaders/Shader.h"
#include "Tools/DataWriters/ObjectFileWriter.h"

#include "Runtime/Utilities/LogAssert.h"

#include <fstream>
#include <set>
#include <sstream>

bool MakeBuiltinShaders(const std::string& shaderFolder, std::vector<BuiltinShaderSource>& shaders, std::string& error,
                        bool withMetal)
{
    std::vector<ShaderPlatformTarget> targets = DefaultShaderPlatformTargets();
    if (withMetal)
        targets.push_back(MetalShaderPlatformTarget());
    std::ifstream list(shaderFolder + "/shaders.txt");
    if (!list)
    {
        error = "cannot read " + shaderFolder + "/shaders.txt";
        return false;
    }
    std::string line;
    while (std::getline(list, line))
    {
        // Skipping "\r" as well lets a blank line with Windows line ends count as blank.
        const size_t start = line.find_first_not_of(" \t\r");
        if (start == std::string::npos || line[start] == '#')
            continue;
        std::istringstream fields(line.substr(start));
        std::string source, resource;
        BuiltinShaderSource entry;
        // A line needs three fields, the last a file ID above zero. One bad line fails the whole
        // build and destroys the shaders made so far.
        if (!(fields >> source >> resource >> entry.fileID) || entry.fileID <= 0)
        {
            error = "bad line in shaders.txt: " + line;
            DestroyBuiltinShaders(shaders);
            return false;
        }
        if (!BuildShaderFromFile(shaderFolder + "/" + source, targets, entry.built, error))
        {
            error = source + ": " + error;
            DestroyBuiltinShaders(shaders);
            return false;
        }
        shaders.push_back(entry);
    }
    // A stored shader names its dependencies by reference: each name is resolved among the built-in shaders.
    for (BuiltinShaderSource& entry : shaders)
    {
        // This pass waits until the full list is built, because a shader may depend on one listed
        // after it. A name that matches no built-in shader adds no reference and raises no error.
        const SerializedShader* parsed = entry.built.shader->GetParsedForm();
        if (parsed == nullptr)
            continue;
        for (const SerializedShaderDependency& dependency : parsed->m_Dependencies)
            for (const BuiltinShaderSource& other : shaders)
                if (other.built.shader->GetParsedForm() != nullptr &&
                    other.built.shader->GetParsedForm()->m_Name == dependency.to)
                    entry.built.shader->GetDependencies().push_back(PPtr<Shader>(other.built.shader));
    }
    return true;
}

// The pairs carry the same pointers as the list, which keeps ownership; they must not be used
// after DestroyBuiltinShaders.
std::vector<std::pair<int64_t, Object*>> NumberBuiltinShaders(const std::vector<BuiltinShaderSource>& shaders)
{
    std::vector<std::pair<int64_t, Object*>> numbered;
    for (const BuiltinShaderSource& entry : shaders)
        numbered.emplace_back(entry.fileID, entry.built.shader);
    return numbered;
}

bool WriteBuiltinResources(const std::vector<BuiltinShaderSource>& shaders,
                           const std::vector<std::pair<int64_t, Object*>>& others, const std::string& path)
{
    std::vector<std::pair<int64_t, Object*>> objects = NumberBuiltinShaders(shaders);
    objects.insert(objects.end(), others.begin(), others.end());
    // Two objects under one file ID make a file the player reads as corrupted.
    std::set<int64_t> fileIDs;
    // The check comes before the file is opened, so on a clash an existing file at that path keeps
    // its contents.
    for (const auto& [fileID, object] : objects)
        if (!fileIDs.insert(fileID).second)
        {
            ErrorStringMsg("Two built-in resources share the file ID %lld; %s is not written.", (long long)fileID,
                           path.c_str());
            return false;
        }
    ObjectFileWriter writer(objects);
    // Each shader carries its compiled programs, which its own transfer never writes.
    for (SerializedFileWriter::Object& object : writer.objects)
        for (const BuiltinShaderSource& entry : shaders)
            if (entry.fileID == object.localIdentifier)
                object.bytes = SpliceShaderBlobSection(*entry.built.shader, object.bytes, entry.built.blobs);
    const std::vector<uint8_t> data = writer.Write();
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
    // A failed open makes the write fail too, so this one test covers both.
    return static_cast<bool>(out);
}

void DestroyBuiltinShaders(std::vector<BuiltinShaderSource>& shaders)
{
    for (BuiltinShaderSource& entry : shaders)
        DeleteObjectAndUnregister(entry.built.shader);
    shaders.clear();
}

// Returns a pointer still owned by the list, or null for an unknown ID, which callers such as
// MakeBoardView test for.
Shader* FindBuiltinShader(const std::vector<BuiltinShaderSource>& shaders, int64_t fileID)
{
    for (const BuiltinShaderSource& source : shaders)
        if (source.fileID == fileID)
            return source.built.shader;
    return nullptr;
}
