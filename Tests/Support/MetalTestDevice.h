#pragma once
// A Metal device of the layer's of chosen facts, for one test: it opens an autorelease pool, puts the layer's
// class tables, protocols, frameworks, recording and device facts back when it ends, and fails the test when
// the layer kept a validation error the test did not take (TakeViolations).

#include "Metal/Metal.h"

#include <string>
#include <vector>

class MetalTestDevice
{
public:
    explicit MetalTestDevice(const MTLDeviceFacts& facts = MTLDeviceFacts());
    ~MetalTestDevice();
    MetalTestDevice(const MetalTestDevice&) = delete;
    MetalTestDevice& operator=(const MetalTestDevice&) = delete;

    MTLDevice* device() const { return m_Device.get(); }
    MTLCommandQueue* queue() const { return m_Queue.get(); }

    // The violations kept since the start or the last take; the end-of-test check no longer sees them.
    std::vector<MTLViolation> TakeViolations();
    // The rules of the violations taken, in order.
    std::vector<MTLValidationRule> TakeViolationRules();

    // A shared buffer holding the bytes, and a 2D texture (one reference each, released with the device).
    MTLBuffer* MakeBuffer(const void* bytes, NSUInteger length, NSUInteger options = MTLResourceStorageModeShared);
    MTLTexture* MakeTexture(MTLPixelFormat format, NSUInteger width, NSUInteger height, NSUInteger usage,
                            MTLStorageMode storage = MTLStorageModeShared, NSUInteger sampleCount = 1);

private:
    NSAutoreleasePool m_Pool;
    StrongRef<MTLDevice> m_Device;
    StrongRef<MTLCommandQueue> m_Queue;
    std::vector<StrongRef<NSObject>> m_Made;
};

// Fails the current test with every violation the layer kept, then forgets them.
void ExpectNoMetalValidationErrors();

// Records while it lives, keeping the calls the filter keeps (every call without one).
class MetalRecording
{
public:
    explicit MetalRecording(MTLRecordingFilter filter = MTLRecordingFilter());
    ~MetalRecording();
    MetalRecording(const MetalRecording&) = delete;
    MetalRecording& operator=(const MetalRecording&) = delete;
};
