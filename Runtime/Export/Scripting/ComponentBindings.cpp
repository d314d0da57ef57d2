/*
 * Serves script calls on components and behaviours by turning the script object into its native
 * peer and forwarding to the engine. Every body runs inside RunCheckedInternalCall, so a null
 * self, or one whose peer is gone, skips the body and raises a NullReferenceException afterwards.
 * Bodies report their own failures by storing an exception in the slot and returning normally; the
 * frame raises it once their holders have ended. Component searches start from the component's
 * game object and share the fast-path writer with the GameObject bindings.
 */
#include "Runtime/Export/Scripting/ComponentBindings.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Export/Scripting/GameObjectBindings.h"
#include "Runtime/Export/Scripting/InternalCallFrame.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/Scripting/GetComponent.h"
#include "Runtime/Transform/Transform.h"

ScriptingObjectPtr Component_CUSTOM_get_transform(ScriptingObjectPtr self)
{
    return RunCheckedInternalCall<Component, ScriptingObjectPtr>(
        self,
        [](Component& component, ScriptingExceptionPtr& exception)
        {
            GameObject* gameObject = component.GetGameObjectPtr();
            // Storing the exception does not leave the body, so a null result is returned
            // explicitly. The frame drops that value when it raises.
            if (gameObject == nullptr)
            {
                exception = CreateZorvaException("The component is not attached to any game object!");
                return ScriptingObjectPtr();
            }
            return ScriptingWrapperFor(gameObject->GetTransformPtr());
        });
}

ScriptingObjectPtr Component_CUSTOM_get_gameObject(ScriptingObjectPtr self)
{
    // Unlike get_transform, a component without a game object raises nothing here: the null
    // pointer becomes a null wrapper.
    return RunCheckedInternalCall<Component, ScriptingObjectPtr>(
        self,
        [](Component& component, ScriptingExceptionPtr&) { return ScriptingWrapperFor(component.GetGameObjectPtr()); });
}

void Component_CUSTOM_GetComponentFastPath(ScriptingObjectPtr self, ScriptingObjectPtr type, void* resultEnd)
{
    RunCheckedInternalCall<Component>(self,
                                      [&](Component& component, ScriptingExceptionPtr& exception)
                                      {
                                          GameObject* gameObject = component.GetGameObjectPtr();
                                          // A detached component fails just like a dead self, and
                                          // the caller's result cell stays unwritten in both
                                          // cases.
                                          if (gameObject == nullptr)
                                              exception = CreateNullReferenceException();
                                          else
                                              WriteComponentFastPathResult(*gameObject, type, resultEnd);
                                      });
}

void Component_CUSTOM_GetComponentsForListInternal(ScriptingObjectPtr self, ScriptingObjectPtr type,
                                                   ScriptingObjectPtr resultList_)
{
    RunCheckedInternalCall<Component>(self,
                                      [&](Component& component, ScriptingExceptionPtr& exception)
                                      {
                                          // The slot keeps the list referenced while the search
                                          // runs. The return value of the search is dropped below,
                                          // so matches reach the script only through this list.
                                          ScriptingReferenceSlot resultList(resultList_);
                                          ScriptingGetComponentsArgs query;
                                          query.gameObject = component.GetGameObjectPtr();
                                          query.systemType = type;
                                          query.resultList = resultList.Get();
                                          query.includeInactive = true;
                                          GetComponentsOfType(query, &exception);
                                      });
}

uint8_t Behaviour_CUSTOM_get_enabled(ScriptingObjectPtr self)
{
    return RunCheckedInternalCall<Behaviour, uint8_t>(
        self, [](Behaviour& behaviour, ScriptingExceptionPtr&) -> uint8_t { return behaviour.GetEnabled() ? 1 : 0; });
}

void Behaviour_CUSTOM_set_enabled(ScriptingObjectPtr self, uint8_t value)
{
    // Any nonzero byte enables: 1 and 2 both arrive as true.
    RunCheckedInternalCall<Behaviour>(self, [&](Behaviour& behaviour, ScriptingExceptionPtr&)
                                      { behaviour.SetEnabled(value != 0); });
}

uint8_t Behaviour_CUSTOM_get_isActiveAndEnabled(ScriptingObjectPtr self)
{
    return RunCheckedInternalCall<Behaviour, uint8_t>(self,
                                                      [](Behaviour& behaviour, ScriptingExceptionPtr&) -> uint8_t
                                                      { return behaviour.IsActiveAndEnabled() ? 1 : 0; });
}

// The macro pastes names, so (Component, get_transform) defines
// Register_ZorvaEngine_Component_get_transform, which enters Component_CUSTOM_get_transform as
// "ZorvaEngine.Component::get_transform". Renaming a function or its type without the other breaks
// the build.
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(Component, get_transform)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(Component, get_gameObject)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(Component, GetComponentFastPath)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(Component, GetComponentsForListInternal)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(Behaviour, get_enabled)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(Behaviour, set_enabled)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(Behaviour, get_isActiveAndEnabled)
