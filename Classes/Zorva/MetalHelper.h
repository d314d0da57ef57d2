#pragma once
// The Metal side of a display's surface: the Metal layer's set-up, three proxy textures that stand in for the
// drawable until the engine really renders into the back buffer, the optional target at the rendering size with
// its multisample companion, the shared depth-stencil texture and the engine surfaces that wrap them; the
// drawable is acquired lazily, presented on the frame's last command buffer paced to the target frame rate,
// and secondary displays present on command buffers of their own. Main thread (the render thread in the
// threaded mode, which the device lends the shell).

#include <cstdint>

struct ZorvaDisplaySurfaceMTL;
class MTLTexture;
class ObjCClass;

// Graphics are ready with Metal: multisampling is supported.
void InitRenderingMTL();
// The heap-descriptor class gets empty setStorageMode: and setSize: where its properties are missing.
void PatchHeapDescriptorClassMTL(ObjCClass* heapDescriptorClass);
// 80 or 81 (BGRA8 unorm, sRGB), 554 or 555 (extended-range BGR10) with wide colour the display can show.
uint32_t ChooseColorFormatMTL(const ZorvaDisplaySurfaceMTL* surface);

void BuildDrawableBufferMTL(ZorvaDisplaySurfaceMTL* surface);
void ReleaseDrawableBufferMTL(ZorvaDisplaySurfaceMTL* surface);
void BuildTargetBufferMTL(ZorvaDisplaySurfaceMTL* surface);
void ReleaseTargetBufferMTL(ZorvaDisplaySurfaceMTL* surface);
void BuildDepthBufferMTL(ZorvaDisplaySurfaceMTL* surface);
void ReleaseDepthBufferMTL(ZorvaDisplaySurfaceMTL* surface);
void BuildEngineSurfacesMTL(ZorvaDisplaySurfaceMTL* surface);
void ReleaseEngineSurfacesMTL(ZorvaDisplaySurfaceMTL* surface);
void StartFrameRenderingMTL(ZorvaDisplaySurfaceMTL* surface);
// The drawable's texture, acquired once a frame; null for a null surface or without a drawable.
MTLTexture* AcquireDrawableMTL(ZorvaDisplaySurfaceMTL* surface);
void PreparePresentMTL(ZorvaDisplaySurfaceMTL* surface);
// Schedules the held drawable's present on the engine's current command buffer.
void PresentMTL(ZorvaDisplaySurfaceMTL* surface);
// The presents PresentMTL scheduled since the start.
uint32_t GetMetalPresentCount();
// A secondary display: its drawable's present on a command buffer of its own queue.
void SchedulePresentMTL(ZorvaDisplaySurfaceMTL* surface);
void EndFrameRenderingMTL(ZorvaDisplaySurfaceMTL* surface);
// The surface's objects go (connection end).
void ReleaseSurfaceObjectsMTL(ZorvaDisplaySurfaceMTL* surface);
