#pragma once
// The Metal classes the back end makes its descriptor objects from, looked up by name on the Metal framework
// bundle once when the device is made. A class the framework lacks stays null, and the objects made from it are
// nil: every maker of descriptors checks for nil instead of naming a class directly.

#include "Metal/NSObject.h"

namespace ios
{
class FrameworkBundle;
}

struct MetalClassTable
{
    const ObjCClass* depthStencilDescriptor = nullptr;
    const ObjCClass* stencilDescriptor = nullptr;
    const ObjCClass* renderPipelineDescriptor = nullptr;
    const ObjCClass* computePipelineDescriptor = nullptr;
    const ObjCClass* renderPipelineColorAttachmentDescriptor = nullptr;
    const ObjCClass* renderPassDescriptor = nullptr;
    const ObjCClass* renderPassAttachmentDescriptor = nullptr;
    const ObjCClass* renderPassColorAttachmentDescriptor = nullptr;
    const ObjCClass* renderPassDepthAttachmentDescriptor = nullptr;
    const ObjCClass* renderPassStencilAttachmentDescriptor = nullptr;
    const ObjCClass* samplerDescriptor = nullptr;
    const ObjCClass* vertexDescriptor = nullptr;
    const ObjCClass* vertexAttributeDescriptor = nullptr;
    const ObjCClass* vertexBufferLayoutDescriptor = nullptr;
    const ObjCClass* textureDescriptor = nullptr;
    const ObjCClass* compileOptions = nullptr;
    const ObjCClass* stageInputOutputDescriptor = nullptr;
    const ObjCClass* heapDescriptor = nullptr;
    const ObjCClass* bufferLayoutDescriptor = nullptr;
    const ObjCClass* attributeDescriptor = nullptr;
};

// Fills the table with classNamed: on the bundle (every entry null without one).
void LoadMetalClassTable(ios::FrameworkBundle* metalBundle);
const MetalClassTable& GetMetalClassTable();

// new on a class of the table: one reference, or nil for a null class (or one of another kind).
template <class T> T* MetalNew(const ObjCClass* cls)
{
    NSObject* object = cls != nullptr ? cls->newObject() : nullptr;
    T* typed = dynamic_cast<T*>(object);
    if (typed == nullptr && object != nullptr)
        object->release();
    return typed;
}
