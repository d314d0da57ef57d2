#pragma once
// The player data's "Hidden/BlitCopy" built and found through a script mapper for one scope; the blit
// materials the engine caches from it go with it (while the graphics device still exists).

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/ShaderImpl/Tests/ShaderTestSupport.h"
#include "Tools/DataWriters/ShaderAssetWriter.h"

#include <gtest/gtest.h>

#include <string>

namespace vrtest
{
class BlitShaderScope
{
public:
    BlitShaderScope()
    {
        m_Mapper = CreateObjectFromCode<ScriptMapper>();
        SetManagerInSlot(ManagerContext::kScriptMapper, m_Mapper);
        BuiltShader built;
        std::string error;
        EXPECT_TRUE(BuildShaderFromFile(std::string(ZORVA_SOURCE_DIR) + "/content/player/shaders/BlitCopy.shader",
                                        shadertest::Es3Targets(), built, error))
            << error;
        m_Shader = shadertest::LoadBuilt(built);
        if (m_Shader != nullptr)
            m_Mapper->AddShader(*m_Shader);
    }
    ~BlitShaderScope()
    {
        dynamic_array<Object*> materials(kMemTempAlloc);
        FindObjectsOfType(TypeOf<Material>(), materials, true);
        for (Object* material : materials)
            DeleteObjectAndUnregister(material);
        DeleteObjectAndUnregister(m_Shader);
        SetManagerInSlot(ManagerContext::kScriptMapper, nullptr);
        DeleteObjectAndUnregister(m_Mapper);
    }
    BlitShaderScope(const BlitShaderScope&) = delete;
    BlitShaderScope& operator=(const BlitShaderScope&) = delete;

private:
    ScriptMapper* m_Mapper = nullptr;
    Shader* m_Shader = nullptr;
};
} // namespace vrtest
