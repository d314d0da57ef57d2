#pragma once
// ZorvaEngine.UI.RaycastResult: one hit of one raycaster, copied by value. The empty result is all zero;
// Clear leaves the display index as it was and points the normal up.

#include "packages/ui/Core/UIBehaviour.h"

#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/Vector2.h"
#include "ScriptAPI/Core/Vector3.h"

#include "Tarvik/String.h"

#include <cstdint>

namespace ZorvaEngine::UI
{
class BaseRaycaster;

struct RaycastResult
{
    TARVIK_STRUCT(RaycastResult)

    GameObject* m_GameObject;
    BaseRaycaster* module;
    float distance;
    float index;
    int32_t depth;
    int32_t sortingLayer;
    int32_t sortingOrder;
    Vector3 worldPosition;
    Vector3 worldNormal;
    Vector2 screenPosition;
    int32_t displayIndex;

    GameObject* get_gameObject() const { return m_GameObject; }
    void set_gameObject(GameObject* value) { m_GameObject = value; }
    // A module and an object, both still there.
    bool get_isValid() const;
    void Clear();
    Tarvik::String* ToString() const;
};
} // namespace ZorvaEngine::UI
