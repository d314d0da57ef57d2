#pragma once
// The ordered steps that bring the engine's services up and down: InitializeEngine when the player starts
// without graphics, InitializeEngineGraphics once the graphics device exists, CleanupEngine at quit. Later
// steps use what earlier steps made; the clean-up destroys objects before the services they need.

#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Utilities/dynamic_array.h"

bool InitializeEngine();
// A second call prints nothing and changes nothing.
bool InitializeEngineGraphics();
void CleanupEngine();
// Ends the process with the status once the threads the start-up began are stopped (job workers, the
// batch-delete thread, the asynchronous reader): the exit handlers destroy state those threads read. For
// every exit after start-up began; never from a job worker.
[[noreturn]] void ExitProcessAfterStartup(int status);
bool IsEngineGraphicsInitialized();

// Scene objects first, then script components, then every object in a fixed order; managers last.
void DestroyAllObjectsAtShutdown();
// Deletes a batch of objects (the registry lock held by the caller), whatever their order in it.
void DeleteObjects(dynamic_array<Object*>& objects);
// Appends the IDs of the game objects that are neither persistent nor marked to survive a scene load.
void CollectSceneGameObjectIDs(dynamic_array<InstanceID>& ids);
