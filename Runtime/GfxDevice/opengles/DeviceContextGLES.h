#pragma once
// What the OpenGL ES device lends the objects it creates on its context (GPU programs, blit programs): its
// call layer, its record of bound state, its constant buffers and the device itself, which binds the storage
// buffers a program reads (null where no device binds them). The device publishes it for its life; null while
// no OpenGL ES device exists.

class ApiGLES;
class DeviceStateGLES;
class ConstantBufferListGLES;
class GfxDeviceGLES;

struct DeviceContextGLES
{
    ApiGLES* api;
    DeviceStateGLES* state;
    ConstantBufferListGLES* constantBuffers;
    GfxDeviceGLES* device = nullptr;
};

void SetDeviceContextGLES(const DeviceContextGLES* context);
const DeviceContextGLES* GetDeviceContextGLES();
