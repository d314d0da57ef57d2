#pragma once
// Materials for the material tests: shaders made from source and loaded as the loader loads them, the
// engine's error shader from a built-in resources file, a script mapper to find shaders by name, and every
// material, shader and texture a test makes destroyed after it.

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Misc/ResourceManager.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"
#include "Runtime/Shaders/ShaderImpl/Tests/ShaderTestSupport.h"
#include "Tests/Support/LoadingEngineTest.h"
#include "Tools/DataWriters/ObjectFileWriter.h"

#include <string>
#include <vector>

namespace materialtest
{
using namespace shadertest;

// Writes _Color; the keyword variant writes _Other instead.
inline std::string ColorGlsl(const char* uniform = "_Color")
{
    return std::string("#ifdef VERTEX\n"
                       "ZORVA_VERTEX_INPUT highp vec4 in_POSITION0;\n"
                       "void main() { gl_Position = zorva_MatrixVP * (zorva_ObjectToWorld * in_POSITION0); }\n"
                       "#endif\n"
                       "#ifdef FRAGMENT\n"
                       "uniform highp vec4 ") +
           uniform + ";\nZORVA_FRAGMENT_OUTPUT\nvoid main() { ZORVA_FRAG_COLOR = " + uniform + "; }\n#endif\n";
}

// A colour shader with a float, a texture and a keyword variant.
inline const char* ColorShaderSource()
{
    return "shader Test/Color\n"
           "property _Color color 1 1 1 1\n"
           "property _Other color 0 1 0 1\n"
           "property _Cutoff range 0.5\n"
           "property _MainTex texture white\n"
           "subshader\npass\ncull 0\nvariant color.glsl\nvariant other.glsl KEY_OTHER\n";
}

class MaterialTest : public LoadingEngineTest
{
protected:
    void SetUp() override
    {
        LoadingEngineTest::SetUp();
        m_Sources.Glsl("color.glsl", ColorGlsl());
        m_Sources.Glsl("other.glsl", ColorGlsl("_Other"));
        m_Mapper = CreateObjectFromCode<ScriptMapper>();
        SetManagerInSlot(ManagerContext::kScriptMapper, m_Mapper);
    }
    void TearDown() override
    {
        DestroyMaterialsAndShaders();
        DeleteObjectAndUnregister(m_Mapper);
        SetManagerInSlot(ManagerContext::kScriptMapper, nullptr);
        SetIsWorldPlaying(true);
        LoadingEngineTest::TearDown();
    }

    // Every material of the test (the engine's cached ones and renderer instances included), the test's
    // objects and shaders, and the built-in shaders. Tests that draw call it while their device still exists.
    void DestroyMaterialsAndShaders()
    {
        dynamic_array<Object*> materials(kMemTempAlloc);
        FindObjectsOfType(TypeOf<Material>(), materials, true);
        for (Object* material : materials)
            DeleteObjectAndUnregister(material);
        for (Object* object : m_Objects)
            DeleteObjectAndUnregister(object);
        m_Objects.clear();
        for (Shader* shader : m_Shaders)
            DeleteObjectAndUnregister(shader);
        m_Shaders.clear();
        Shader::UnloadBuiltinShaders();
        GetBuiltinResourceStore().UnloadAll();
    }

    // The built-in shader of the player data, stored and loaded as the data builder and the loader do.
    Shader* LoadPlayerDataShader(const char* file)
    {
        BuiltShader built;
        std::string error;
        EXPECT_TRUE(BuildShaderFromFile(std::string(ZORVA_SOURCE_DIR) + "/content/player/shaders/" + file, Es3Targets(),
                                        built, error))
            << error;
        Shader* shader = LoadBuilt(built);
        m_Shaders.push_back(shader);
        return shader;
    }

    // A shader loaded from source and listed with the script mapper under its name.
    Shader* Load(const std::string& source)
    {
        Shader* shader = LoadBuilt(m_Sources.Build(source));
        m_Shaders.push_back(shader);
        m_Mapper->AddShader(*shader);
        return shader;
    }
    // The engine's own error shader, from a built-in resources file holding it under file ID 17.
    void LoadErrorShader()
    {
        BuiltShader built;
        std::string error;
        ASSERT_TRUE(
            BuildShaderFromFile(std::string(ZORVA_SOURCE_DIR) + "/content/player/shaders/Internal-ErrorShader.shader",
                                Es3Targets(), built, error))
            << error;
        ObjectFileWriter writer({{17, built.shader}});
        writer.objects[0].bytes = SpliceShaderBlobSection(*built.shader, writer.objects[0].bytes, built.blobs);
        const std::vector<uint8_t> file = writer.Write();
        DeleteObjectAndUnregister(built.shader);
        m_Folder.MakeFolder("Library");
        m_Folder.WriteFile("Library/zorva default resources", std::string(file.begin(), file.end()));
        InitBuiltinResources();
        ASSERT_NE(nullptr, Shader::GetErrorShader());
    }
    Material* New(Shader* shader) { return Material::CreateMaterial(shader, 0); }
    Texture2D* NewTexture()
    {
        Texture2D* texture = CreateObjectFromCode<Texture2D>();
        texture->InitTexture(4, 4, 4, 0);
        m_Objects.push_back(texture);
        return texture;
    }

    ShaderSourceFolder m_Sources;
    ScriptMapper* m_Mapper = nullptr;
    std::vector<Shader*> m_Shaders;
    std::vector<Object*> m_Objects;
};
} // namespace materialtest
