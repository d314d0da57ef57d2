#include "ScriptAPI/Core/Scene.h"

#include "ScriptAPI/Core/Object.h"

#include "Tarvik/Registration.h"

TARVIK_REGISTER(ZorvaEngine::SceneManagement::Scene, ZorvaEngine::kCoreModuleImage, "ZorvaEngine.SceneManagement",
                "Scene")
{
    using ZorvaEngine::SceneManagement::Scene;
    r.Field("m_Handle", &Scene::m_Handle);
    r.Method("get_handle", &Scene::get_handle);
    r.Method("op_Equality", &Scene::op_Equality);
}
