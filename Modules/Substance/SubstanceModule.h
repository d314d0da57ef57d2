#pragma once
// The "Substance" module keeps the classes of the removed procedural-material feature registered, so that old
// assets still load as objects of the right class and base; each loaded one reports that the feature is gone.

#include "Runtime/BaseClasses/Object.h"

// The error every loaded object of the module posts once, carrying the object's source file.
void ReportSubstanceSupportRemoved(const char* sourceFile, int line, InstanceID object);
// Set by the engine's module-initialise event, cleared by its clean-up.
bool IsSubstanceModuleLoaded();
