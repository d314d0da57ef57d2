#include "ScriptAPI/AI/NavMesh.h"

#include "Tarvik/Registration.h"

namespace ZorvaEngine::AI
{
NavMesh::NavMeshPreUpdateHandler* NavMesh::s_PreUpdateHandler = nullptr;

void NavMesh::Internal_CallOnNavMeshPreUpdate()
{
    if (NavMeshPreUpdateHandler* handler = s_PreUpdateHandler)
        handler->Invoke();
}
} // namespace ZorvaEngine::AI

TARVIK_REGISTER(ZorvaEngine::AI::NavMesh, ZorvaEngine::kAIModuleImage, "ZorvaEngine.AI", "NavMesh")
{
    using ZorvaEngine::AI::NavMesh;
    r.StaticField("s_PreUpdateHandler", &NavMesh::s_PreUpdateHandler);
    r.Method("Internal_CallOnNavMeshPreUpdate", &NavMesh::Internal_CallOnNavMeshPreUpdate);
}
TARVIK_REGISTER_NESTED(ZorvaEngine::AI::NavMesh::NavMeshPreUpdateHandler, ZorvaEngine::AI::NavMesh,
                       ZorvaEngine::kAIModuleImage, "NavMeshPreUpdateHandler")
{
}
