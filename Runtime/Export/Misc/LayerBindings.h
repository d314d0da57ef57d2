#pragma once
// Native ends of the internal calls of ZorvaEngine.LayerMask and ZorvaEngine.SortingLayer: lookups in the
// tag manager's layer names and sorting layers. Unknown names give -1 and unknown sorting-layer IDs 0;
// neither raises. Each call's function type is declared once: the native end is registered under it and the
// script side calls through it.

#include "Runtime/Scripting/ScriptingTypes.h"

#include <cstdint>

typedef int32_t LayerMask_NameToLayer_Function(ScriptingStringPtr layerName);
typedef int32_t SortingLayer_GetLayerValueFromID_Function(int32_t id);

LayerMask_NameToLayer_Function LayerMask_CUSTOM_NameToLayer;
SortingLayer_GetLayerValueFromID_Function SortingLayer_CUSTOM_GetLayerValueFromID;

void Register_ZorvaEngine_LayerMask_NameToLayer();
void Register_ZorvaEngine_SortingLayer_GetLayerValueFromID();
