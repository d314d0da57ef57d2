/*
 * Gives one test its own Metal device and queue over layer state that is global, and puts that
 * state back afterwards. The constructor empties what an earlier test may have left and sets the
 * device facts before it creates the device. The destructor drains the queue, reports violations,
 * and only then releases and resets. A test that expects a violation has to take it first, or the
 * closing check fails it.
 */
#include "Tests/Support/MetalTestDevice.h"

#include "iOS/Bundle.h"

#include <gtest/gtest.h>

MetalTestDevice::MetalTestDevice(const MTLDeviceFacts& facts)
{
    MTLValidation::Clear();
    MTLExecution::ClearDigests();
    MTLSetDeviceFacts(facts);
    m_Device = StrongRef<MTLDevice>::Adopt(MTLCreateSystemDefaultDevice());
    if (m_Device)
        m_Queue = StrongRef<MTLCommandQueue>::Adopt(m_Device->newCommandQueue());
}

MetalTestDevice::~MetalTestDevice()
{
    // Command buffers still queued would outlive the test.
    MTLExecution::WaitUntilIdle();
    // Runs once the layer is idle, since command buffers still running could add violations.
    ExpectNoMetalValidationErrors();
    m_Made.clear();
    m_Queue = StrongRef<MTLCommandQueue>();
    m_Device = StrongRef<MTLDevice>();
    MTLRecorder::Stop();
    MTLResetDeviceFacts();
    ObjCClass::RestoreAll();
    ios::RestoreFrameworks();
}

std::vector<MTLViolation> MetalTestDevice::TakeViolations()
{
    // Copied before the clear; a second take right after this one returns nothing.
    std::vector<MTLViolation> violations = MTLValidation::Violations();
    MTLValidation::Clear();
    return violations;
}

std::vector<MTLValidationRule> MetalTestDevice::TakeViolationRules()
{
    std::vector<MTLValidationRule> rules;
    for (const MTLViolation& violation : TakeViolations())
        rules.push_back(violation.rule);
    return rules;
}

MTLBuffer* MetalTestDevice::MakeBuffer(const void* bytes, NSUInteger length, NSUInteger options)
{
    MTLBuffer* buffer = bytes != nullptr ? m_Device->newBufferWithBytes(bytes, length, options)
                                         : m_Device->newBufferWithLength(length, options);
    // Adopt takes over the reference that the new call returned, so the caller gets a borrowed
    // pointer and must not release it.
    m_Made.push_back(StrongRef<NSObject>::Adopt(buffer));
    return buffer;
}

MTLTexture* MetalTestDevice::MakeTexture(MTLPixelFormat format, NSUInteger width, NSUInteger height, NSUInteger usage,
                                         MTLStorageMode storage, NSUInteger sampleCount)
{
    MTLTextureDescriptor* descriptor =
        MTLTextureDescriptor::texture2DDescriptorWithPixelFormat(format, width, height, false);
    descriptor->setUsage(MTLTextureUsage(usage));
    descriptor->setStorageMode(storage);
    if (sampleCount > 1)
    {
        // A texture with more than one sample needs the multisample type; the descriptor starts as
        // plain 2D.
        descriptor->setTextureType(MTLTextureType2DMultisample);
        descriptor->setSampleCount(sampleCount);
    }
    MTLTexture* texture = m_Device->newTextureWithDescriptor(descriptor);
    m_Made.push_back(StrongRef<NSObject>::Adopt(texture));
    return texture;
}

void ExpectNoMetalValidationErrors()
{
    const std::string violations = MTLValidation::Describe();
    EXPECT_TRUE(violations.empty()) << "Metal validation errors:\n" << violations;
    MTLValidation::Clear();
}

MetalRecording::MetalRecording(MTLRecordingFilter filter)
{
    MTLRecorder::Start(std::move(filter));
}

MetalRecording::~MetalRecording()
{
    MTLRecorder::Stop();
}
