#pragma once
// The player data's "Hidden/BlitCopy" (and any other built-in shaders named) built and found through a script
// mapper for one scope; the materials the engine made from them go with them (while the graphics device still
// exists).

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/ShaderImpl/Tests/ShaderTestSupport.h"
#include "Tools/DataWriters/ShaderAssetWriter.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

namespace vrtest
{
class BlitShaderScope
{
public:
    explicit BlitShaderScope(std::initializer_list<const char*> files = {"BlitCopy.shader"})
    {
        m_Mapper = CreateObjectFromCode<ScriptMapper>();
        SetManagerInSlot(ManagerContext::kScriptMapper, m_Mapper);
        for (const char* file : files)
        {
            BuiltShader built;
            std::string error;
            EXPECT_TRUE(BuildShaderFromFile(std::string(ZORVA_SOURCE_DIR) + "/content/player/shaders/" + file,
                                            shadertest::Es3Targets(), built, error))
                << file << ": " << error;
            Shader* shader = shadertest::LoadBuilt(built);
            if (shader == nullptr)
                continue;
            m_Shaders.push_back(shader);
            m_Mapper->AddShader(*shader);
        }
    }
    ~BlitShaderScope()
    {
        dynamic_array<Object*> materials(kMemTempAlloc);
        FindObjectsOfType(TypeOf<Material>(), materials, true);
        for (Object* material : materials)
            DeleteObjectAndUnregister(material);
        for (Shader* shader : m_Shaders)
            DeleteObjectAndUnregister(shader);
        SetManagerInSlot(ManagerContext::kScriptMapper, nullptr);
        DeleteObjectAndUnregister(m_Mapper);
    }
    BlitShaderScope(const BlitShaderScope&) = delete;
    BlitShaderScope& operator=(const BlitShaderScope&) = delete;

private:
    ScriptMapper* m_Mapper = nullptr;
    std::vector<Shader*> m_Shaders;
};
} // namespace vrtest
