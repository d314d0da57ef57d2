#pragma once
// Native end of ZorvaEngine.GUILayer's hit test: the GUI element under a screen point, or null. A missing or
// destroyed layer raises System.NullReferenceException.

#include "Runtime/Scripting/ScriptingTypes.h"

class Vector2f;

typedef ScriptingObjectPtr GUILayer_HitTest_Injected_Function(ScriptingObjectPtr self, const Vector2f* screenPosition);

void Register_ZorvaEngine_GUILayer_HitTest_Injected();
