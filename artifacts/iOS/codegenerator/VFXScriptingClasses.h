/*
 * Lists the visual-effect module's script classes and methods in one macro and makes a table type
 * from it, so that native code can reach them as named fields.
 */
#pragma once
// The table of the visual-effect module ("ZorvaEngine.VFXModule.dll"). The script spawner support reads the spawner-
// state and expression-value factories and SetWrapValue.

#include "Runtime/Scripting/ModuleScriptingClasses.h"

// VisualEffectAsset is the one entry flagged false, so it is optional and its field has to be
// tested before use; the others are required. The two factories and SetWrapValue repeat their
// namespace and class in full, because a METHOD entry does not refer to the CLASS entry beside it.
#define ZORVA_VFX_SCRIPTING_CLASSES(CLASS, METHOD)                                                                     \
    CLASS(vfxEventAttribute, true, "ZorvaEngine.Experimental.VFX", "VFXEventAttribute")                                \
    CLASS(vfxExpressionNoise, true, "ZorvaEngine.Experimental.VFX", "VFXExpressionNoise")                              \
    CLASS(vfxExpressionValues, true, "ZorvaEngine.Experimental.VFX", "VFXExpressionValues")                            \
    METHOD(vfxExpressionValues_CreateExpressionValuesWrapper, true, "ZorvaEngine.Experimental.VFX", "VFXExpressionValues",\
           "CreateExpressionValuesWrapper")                                                                            \
    CLASS(vfxManager, true, "ZorvaEngine.Experimental.VFX", "VFXManager")                                              \
    CLASS(vfxSpawnerCallbacks, true, "ZorvaEngine.Experimental.VFX", "VFXSpawnerCallbacks")                            \
    CLASS(vfxSpawnerState, true, "ZorvaEngine.Experimental.VFX", "VFXSpawnerState")                                    \
    METHOD(vfxSpawnerState_SetWrapValue, true, "ZorvaEngine.Experimental.VFX", "VFXSpawnerState", "SetWrapValue")      \
    METHOD(vfxSpawnerState_CreateSpawnerStateWrapper, true, "ZorvaEngine.Experimental.VFX", "VFXSpawnerState",         \
           "CreateSpawnerStateWrapper")                                                                                \
    CLASS(visualEffectAsset, false, "ZorvaEngine.Experimental.VFX", "VisualEffectAsset")

// The fields come from the list above, so a new script class or method is added there and not in
// this body.
struct VFXScriptingClasses : ModuleScriptingClasses<VFXScriptingClasses>
{
    ZORVA_MODULE_SCRIPTING_TABLE(ZORVA_VFX_SCRIPTING_CLASSES, "ZorvaEngine.VFXModule.dll",
                                 "artifacts/iOS/codegenerator/VFXScriptingClasses")
};
