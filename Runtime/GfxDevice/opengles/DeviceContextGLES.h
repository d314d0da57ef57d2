#pragma once
// What the OpenGL ES device lends the objects it creates on its context (GPU programs, blit programs): its
// call layer, its record of bound state and its constant buffers. The device publishes it for its life;
// null while no OpenGL ES device exists.

class ApiGLES;
class DeviceStateGLES;
class ConstantBufferListGLES;

struct DeviceContextGLES
{
    ApiGLES* api;
    DeviceStateGLES* state;
    ConstantBufferListGLES* constantBuffers;
};

void SetDeviceContextGLES(const DeviceContextGLES* context);
const DeviceContextGLES* GetDeviceContextGLES();
