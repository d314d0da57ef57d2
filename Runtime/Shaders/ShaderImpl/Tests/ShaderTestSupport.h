#pragma once
// Shaders for the shader tests: made from source text with GLSL written into a temporary folder, stored the
// way the data builder stores them (with their compiled programs) and read back as the loader reads them.

#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Serialize/Tests/TransferTestHelpers.h"
#include "Runtime/Shaders/SerializedShader.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderImpl/ShaderImpl.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"
#include "Runtime/Shaders/ShaderImpl/ShaderPass.h"
#include "Tests/Support/TemporaryFolder.h"
#include "Tools/DataWriters/ShaderAssetWriter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace shadertest
{
inline int32_t ID(const char* name)
{
    return GetPropertyID(name);
}

// OpenGL ES 3 GLSL only: the test device is renderer 11 (platform 9).
inline std::vector<ShaderPlatformTarget> Es3Targets()
{
    return {{9, 4}};
}

// A solid colour: GLSL that places the unit quad over the target (with the world matrix) and writes rgba.
inline std::string SolidGlsl(const char* rgba)
{
    return std::string("#ifdef VERTEX\n"
                       "ZORVA_VERTEX_INPUT highp vec4 in_POSITION0;\n"
                       "void main() { gl_Position = zorva_MatrixVP * (zorva_ObjectToWorld * in_POSITION0); }\n"
                       "#endif\n"
                       "#ifdef FRAGMENT\n"
                       "ZORVA_FRAGMENT_OUTPUT\n"
                       "void main() { ZORVA_FRAG_COLOR = vec4(") +
           rgba + "); }\n#endif\n";
}

inline const char* CommonGlsl()
{
    return "precision highp float;\n"
           "uniform highp mat4 zorva_ObjectToWorld;\n"
           "uniform highp mat4 zorva_MatrixVP;\n";
}

// Builds shaders from source lines; GLSL files go to its folder first.
class ShaderSourceFolder
{
public:
    ShaderSourceFolder() { m_Folder.WriteFile("common.glsl", CommonGlsl()); }
    void Glsl(const std::string& name, const std::string& text) { m_Folder.WriteFile(name, text); }
    BuiltShader Build(const std::string& source, const std::vector<ShaderPlatformTarget>& targets = Es3Targets())
    {
        BuiltShader built;
        std::string error;
        EXPECT_TRUE(BuildShaderFromSource("common common.glsl\n" + source, m_Folder.Path(), targets, built, error))
            << error;
        return built;
    }
    const TemporaryFolder& Folder() const { return m_Folder; }

private:
    TemporaryFolder m_Folder;
};

inline Shader* ProduceShader(ObjectCreationMode mode = kCreateObjectDefault)
{
    return static_cast<Shader*>(
        Object::Produce(TypeOf<Shader>(), TypeOf<Shader>(), kInstanceIDNone, kMemBaseObject, mode));
}

// The shader's stored bytes with its compiled programs. A written shader is baked (it looks shaders up in its
// dependency list only); unbaked bytes make it look them up by name.
inline std::vector<uint8_t> StoredBytes(BuiltShader& built, bool baked = true)
{
    std::vector<uint8_t> bytes =
        SpliceShaderBlobSection(*built.shader, transfertest::WriteFast(*built.shader), built.blobs);
    if (!baked)
        bytes[bytes.size() - 4] = 0;
    return bytes;
}

// A new shader read from stored bytes by the fast reader, then awoken as the loader awakes it.
inline Shader* LoadShader(const std::vector<uint8_t>& bytes, bool awake = true)
{
    Shader* shader = ProduceShader();
    transfertest::ReadFast(*shader, bytes);
    shader->PostRead();
    if (awake)
        shader->AwakeFromLoad(kDidLoadFromDisk);
    return shader;
}

// Builds, stores and loads; the built source shader is destroyed.
inline Shader* LoadBuilt(BuiltShader built, bool baked = true)
{
    const std::vector<uint8_t> bytes = StoredBytes(built, baked);
    DeleteObjectAndUnregister(built.shader);
    return LoadShader(bytes);
}
} // namespace shadertest
