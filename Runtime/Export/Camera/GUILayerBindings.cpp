/*
 * Answers a script's GUI hit test by asking the native layer for the element under the point and
 * returning that element's script wrapper.
 */
#include "Runtime/Export/Camera/GUILayerBindings.h"

#include "Runtime/Camera/RenderLayers/GUITexture.h"
#include "Runtime/Export/Scripting/InternalCallFrame.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Scripting/ScriptingWrapper.h"

ScriptingObjectPtr GUILayer_CUSTOM_HitTest_Injected(ScriptingObjectPtr self, const Vector2f* screenPosition)
{
    return RunCheckedInternalCall<GUILayer, ScriptingObjectPtr>(
        self,
        [&](GUILayer& layer, ScriptingExceptionPtr&) -> ScriptingObjectPtr
        {
            GUIElement* element = layer.HitTest(*screenPosition);
            // A miss returns null directly, so a wrapper is requested only for an element.
            return element != nullptr ? GetOrCreateScriptingWrapper(element) : nullptr;
        });
}

DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(GUILayer, HitTest_Injected)
