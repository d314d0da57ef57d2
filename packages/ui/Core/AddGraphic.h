#pragma once
// Graphics added from code: a graphic draws through the canvas renderer on its object, so that renderer comes
// first (a graphic without one never rebuilds).

#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/UI/CanvasRenderer.h"

namespace ZorvaEngine::UI
{
template <class G> G* AddGraphic(GameObject* go)
{
    if (!Object::op_Implicit(go->GetComponent<CanvasRenderer>()))
        go->AddComponent<CanvasRenderer>();
    return go->AddComponent<G>();
}
} // namespace ZorvaEngine::UI
