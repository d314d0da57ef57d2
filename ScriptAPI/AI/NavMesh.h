#pragma once
// ZorvaEngine.AI.NavMesh: the one engine entry point of the navigation module's script side. Before the
// navigation update the engine calls "Internal_CallOnNavMeshPreUpdate", which runs the handler a script set.

#include "Tarvik/ClassOf.h"
#include "Tarvik/Delegate.h"
#include "Tarvik/Object.h"

namespace ZorvaEngine
{
constexpr const char* kAIModuleImage = "ZorvaEngine.AIModule.dll";

namespace AI
{
class NavMesh final : public Tarvik::Object
{
    TARVIK_CLASS(NavMesh, Tarvik::Object)

public:
    class NavMeshPreUpdateHandler;

    // Engine entry point: the handler when one is set, else nothing.
    static void Internal_CallOnNavMeshPreUpdate();

    // Null until a script sets it.
    static NavMeshPreUpdateHandler* s_PreUpdateHandler;
};

class NavMesh::NavMeshPreUpdateHandler final : public Tarvik::Action<>
{
    TARVIK_CLASS(NavMeshPreUpdateHandler, Tarvik::Action<>)

public:
    NavMeshPreUpdateHandler() = default;
};
} // namespace AI
} // namespace ZorvaEngine
