#pragma once
// The shell's only road into the engine: plain functions the application delegate and the frame pump
// call on the main thread, from process entry to shutdown.

#include <cstdint>

void ZorvaRecordStartupTime();
void ZorvaPrepareRuntime(int argc, char** argv);
void ZorvaStartScriptingRuntime();
void ZorvaStartEngineNoGraphics(const char* bundlePath);
void ZorvaStartEngineGraphics();
void ZorvaLoadFirstScene();
void ZorvaRunPlayerLoopStep();
void ZorvaRunPlayerLoopStepNoPresent();
void ZorvaPlayerLoopStep(bool noPresent);
void ZorvaSetApplicationFocus(bool focused);
void ZorvaReportLowMemory();
void ZorvaPause(int32_t pause);
bool ZorvaIsPausedState();
void ZorvaShutdownEngine();
bool ZorvaIsEngineShutDown();

// What the application delegate does after a quit request: end the application (second quit flag) or
// stop the frame pump and keep the process alive (first flag only). Installed by the host.
struct ZorvaShellHandlers
{
    void (*quitApplication)() = nullptr;
    void (*destroyDisplayLink)() = nullptr;
};
void ZorvaSetShellHandlers(const ZorvaShellHandlers& handlers);
