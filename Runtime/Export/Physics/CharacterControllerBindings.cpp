/*
 * Passes a script's move and its grounded query to the native CharacterController.
 * RunCheckedInternalCall finds the controller behind the script object and hands it to the lambda,
 * whose result goes back to the script.
 */
#include "Runtime/Export/Physics/CharacterControllerBindings.h"

#include "Modules/Physics/CharacterController.h"
#include "Runtime/Export/Scripting/InternalCallFrame.h"
#include "Runtime/Math/Vector3.h"

// The motion is read through its pointer inside the lambda, so only once the controller has been
// found. The number from Move is returned unchanged.
int32_t CharacterController_CUSTOM_Move_Injected(ScriptingObjectPtr self, const Vector3f* motion)
{
    return RunCheckedInternalCall<CharacterController, int32_t>(
        self, [&](CharacterController& controller, ScriptingExceptionPtr&) { return controller.Move(*motion); });
}

bool CharacterController_CUSTOM_get_isGrounded(ScriptingObjectPtr self)
{
    return RunCheckedInternalCall<CharacterController, bool>(
        self, [](CharacterController& controller, ScriptingExceptionPtr&) { return controller.IsGrounded(); });
}

namespace
{
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(CharacterController, Move_Injected)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(CharacterController, get_isGrounded)
} // namespace

// A new call needs its macro line above and its own line here.
void RegisterCharacterControllerInternalCalls()
{
    Register_ZorvaEngine_CharacterController_Move_Injected();
    Register_ZorvaEngine_CharacterController_get_isGrounded();
}
