#pragma once
// The "VFX" module's record in the engine's module list.

// Set by the engine's module-initialise event, cleared by its clean-up.
bool IsVFXModuleLoaded();
