#pragma once
// Native ends of the internal calls of ZorvaEngine.CharacterController: a move and the grounded state. A missing
// or destroyed controller raises System.NullReferenceException.

#include "Runtime/Scripting/ScriptingTypes.h"

#include <cstdint>

class Vector3f;

typedef int32_t CharacterController_Move_Injected_Function(ScriptingObjectPtr self, const Vector3f* motion);
typedef bool CharacterController_get_isGrounded_Function(ScriptingObjectPtr self);

CharacterController_Move_Injected_Function CharacterController_CUSTOM_Move_Injected;
CharacterController_get_isGrounded_Function CharacterController_CUSTOM_get_isGrounded;

void RegisterCharacterControllerInternalCalls();
