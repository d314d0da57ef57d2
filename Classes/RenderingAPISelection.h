#pragma once
// The application controller's choice of rendering interface at launch: the build settings' graphics
// interfaces in order of preference, the first that works wins. Metal needs the framework bundle and a default
// device (the Metal layer's); OpenGL ES 3 and 2 get a context from the EGL stand-in. The controller keeps the
// chosen objects until the engine is gone.

#include <cstdint>

// Interface values: 0 none, 2 OpenGL ES 2, 3 OpenGL ES 3, 4 Metal.
enum : int32_t
{
    kRenderingAPINone = 0,
    kRenderingAPIOpenGLES2 = 2,
    kRenderingAPIOpenGLES3 = 3,
    kRenderingAPIMetal = 4,
};

// The build settings' interfaces (8, 11, 16 become 2, 3, 4; others are skipped), at most maxCount; a list
// with nothing known is the single entry 2. Answers the count written.
int32_t ZorvaGetRequestedRenderingAPIs(int32_t maxCount, int32_t* apis);
// Makes a context of the API version and keeps it in place of the previous one; false when none was made.
bool ZorvaTryCreateEAGLContext(int32_t api);
// selectRenderingAPI: the first requested interface that works, or 0; answers the selection.
int32_t ZorvaSelectRenderingAPI();
int32_t ZorvaSelectedRenderingAPI();
// After the engine's shutdown: the kept context goes, and with the last context the driver's display.
void ZorvaReleaseRenderingAPI();

namespace ios
{
class EAGLContext;
}
// The context made when the rendering interface was chosen; null when none was made.
ios::EAGLContext* ZorvaGetEAGLContext();
// Hosts and tests that bring their own context (not owned; the choice is not touched).
void ZorvaSetEAGLContext(ios::EAGLContext* context);
// Loads the Metal framework bundle and makes its default device through the framework's entry point; without a
// device the bundle is unloaded and false answered.
bool ZorvaTryCreateMetalDevice();
// The Metal framework bundle (ios::FrameworkBundle) and default device (MTLDevice) the choice kept; null when
// Metal was not chosen.
void* ZorvaGetMetalBundle();
void* ZorvaGetMetalDevice();
