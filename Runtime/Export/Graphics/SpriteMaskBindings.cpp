/*
 * Lets scripts read and change the sprite of a sprite mask, translating between script objects and
 * the instance IDs the native mask works with.
 */
#include "Runtime/Export/Graphics/SpriteMaskBindings.h"

#include "Modules/SpriteMask/Private/SpriteMask.h"
#include "Runtime/Export/Scripting/InternalCallFrame.h"
#include "Runtime/Scripting/ScriptingWrapper.h"

ScriptingObjectPtr SpriteMask_CUSTOM_get_sprite(ScriptingObjectPtr self)
{
    return RunCheckedInternalCall<SpriteMask, ScriptingObjectPtr>(
        self,
        [](SpriteMask& mask, ScriptingExceptionPtr&) { return GetScriptingWrapperForInstanceID(mask.GetSpriteID()); });
}

void SpriteMask_CUSTOM_set_sprite(ScriptingObjectPtr self, ScriptingObjectPtr sprite)
{
    // The sprite is translated inside the lambda, so this happens only after the mask itself has
    // passed the check.
    RunCheckedInternalCall<SpriteMask, void>(self, [&](SpriteMask& mask, ScriptingExceptionPtr&)
                                             { mask.SetSprite(GetInstanceIDFromScriptingWrapper(sprite)); });
}

DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(SpriteMask, get_sprite)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(SpriteMask, set_sprite)
