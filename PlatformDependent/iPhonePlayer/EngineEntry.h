#pragma once
// The shell's only road into the engine: plain functions the application delegate and the frame pump
// call on the main thread, from process entry to shutdown.

#include <cstdint>

void ZorvaRecordStartupTime();
void ZorvaPrepareRuntime(int argc, char** argv);
// Starts the script runtime from "<bundle>/Data/Managed"; a refusal ends the process with status 1.
void ZorvaStartScriptingRuntime(const char* bundlePath);
void ZorvaStartEngineNoGraphics(const char* bundlePath);
void ZorvaStartEngineGraphics();
void ZorvaLoadFirstScene();
void ZorvaSendDisplayListToScripts();
void ZorvaNotifyDisplaysChanged();
void ZorvaRunPlayerLoopStep();
void ZorvaRunPlayerLoopStepNoPresent();
void ZorvaPlayerLoopStep(bool noPresent);
// Hands the input collected since the last frame to the engine; before every rendered step.
void ZorvaUpdateInputForFrame();
void ZorvaSetApplicationFocus(bool focused);
void ZorvaReportLowMemory();
void ZorvaPause(int32_t pause);
bool ZorvaIsPausedState();
// Queue the pause (resume) message of a resignation (activation) for the next step, so that the ZorvaPause
// that follows does not send it itself.
void ZorvaBeforeResignActive();
void ZorvaAfterBecomeActive();
// The shell requests scripts queued since the last repaint, in request order.
void ZorvaProcessDeferredShellRequests();
void ZorvaShutdownEngine();
bool ZorvaIsEngineShutDown();
// Frames that took input since the engine started: none while the splash screen plays (its fade included, over
// which the first scene already runs) or the player is paused; the first one resets the input state. A host's
// frame limit and scripted input count these frames alike.
int64_t ZorvaGetInputFrameCount();
// The exit code the scripts' quit request carried (Application.Quit), once a step has acted on it; 0 before.
int32_t ZorvaGetQuitExitCode();
// Called in each frame that takes input, with that frame's number (from 1), after the first frame's reset
// and before the touches are taken: a host's test tool injects its scripted input there. Null for none.
void ZorvaSetFrameInputHook(void (*hook)(int64_t inputFrame));
// A host's test tool: every frame the shell runs moves the engine's clocks on by exactly `seconds` (the frame
// time, the real time scripts read, the splash screen's clock and the script runtime's task delays), whatever the
// wall clock did. Before the engine starts; without it the clocks are the wall clock's.
void ZorvaUseFixedFrameStep(double seconds);

// What the application delegate does after a quit request: end the application (second quit flag) or
// stop the frame pump and keep the process alive (first flag only). Installed by the host.
struct ZorvaShellHandlers
{
    void (*quitApplication)() = nullptr;
    void (*destroyDisplayLink)() = nullptr;
    // The rendering interface the shell chose (0 none, 2 OpenGL ES 2, 3 OpenGL ES 3, 4 Metal), and the
    // notice that the graphics device is ready. Without a choice no device can be made.
    int32_t (*renderingAPI)() = nullptr;
    void (*graphicsInitialized)() = nullptr;
};
void ZorvaSetShellHandlers(const ZorvaShellHandlers& handlers);
