#pragma once
// The player's life on the main thread, in the order the shell drives it: runtime start, engine start
// without graphics from the player-data folder, the graphics part of the start, the first scene, quit and
// the runtime's end. Start steps answer false after printing their failure to the console.

#include <cstdint>

#include "Runtime/Core/Containers/String.h"

class AsyncOperation;

void PlayerInitRuntime();
bool PlayerInitEngineNoGraphics(const core::string& dataFolder, const core::string& applicationContentsPath);
bool PlayerInitEngineGraphics();
// The empty scene that the first scene replaces, and the modules told that it is coming (a VR device loads
// here); once before each first-scene load, which does it itself when it was not done.
void PlayerPrepareFirstScene();
// Async: the first scene's load operation (the caller owns one reference); otherwise the scene is loaded
// before the call returns and the answer is null.
AsyncOperation* PlayerLoadFirstScene(bool async);
// A developer's start: the scene of the build with that name (or path) is loaded at start-up in place of build
// index 0; empty for the first scene. A name the build does not list logs an error and the first scene loads.
void PlayerSetStartSceneName(const core::string& name);
bool PlayerQuit(bool forceQuit);
bool NotifyPlayerQuit(bool forceQuit);
void PlayerCleanupRuntime();
bool IsPlayerRuntimeInitialized();

// Maps the built-in resource names to their files under the application contents.
void RegisterBuiltinResourcePaths(const core::string& applicationContentsPath);
