/*
 * Checks the Objective-C side that the Metal objects stand on: reference counts and autorelease
 * pools, the tables of selectors, protocol methods and properties, the call recorder, framework
 * bundles, and the device found through its C entry point. Several tests first see an answer,
 * withdraw the thing behind it and look again, then restore it. These tables are reached by name
 * and not through the test's device object, so the order of withdrawing, checking and restoring
 * matters within a test.
 */
#include "Platform/Metal/Tests/MetalLayerTestEnv.h"

#include "iOS/Bundle.h"

#include <dlfcn.h>

namespace
{
TEST(MetalObjects, ReferencesAndAutoreleasePoolsDecideWhenObjectsGo)
{
    MetalTestDevice env;
    // Counted after the device is made, so its own objects are part of the baseline and the
    // differences below come from this block.
    const uint64_t before = NSObject::LiveObjectCount();
    {
        NSAutoreleasePool pool;
        MTLTextureDescriptor* descriptor =
            MTLTextureDescriptor::texture2DDescriptorWithPixelFormat(MTLPixelFormatRGBA8Unorm, 8, 8, true);
        // 8x8 halves to 4x4, 2x2 and 1x1: four levels.
        EXPECT_EQ(4u, descriptor->mipmapLevelCount());
        MTLTexture* texture = env.device()->newTextureWithDescriptor(descriptor);
        ASSERT_NE(nullptr, texture);
        EXPECT_EQ(1u, texture->retainCount());
        texture->retain();
        // Autorelease hands one reference to the pool without lowering the count yet: 1 from new,
        // 2 after retain, still 2 here, 1 after the release, and 0 when the pool drains.
        texture->autorelease();
        EXPECT_EQ(2u, texture->retainCount());
        texture->release();
        // The descriptor (autoreleased) and the texture (its pool's reference) are still here.
        EXPECT_EQ(before + 2, NSObject::LiveObjectCount());
    }
    EXPECT_EQ(before, NSObject::LiveObjectCount());
    EXPECT_EQ(0u, env.device()->currentAllocatedSize());
}

TEST(MetalObjects, ClassTablesAndProtocolsAnswerUntilTestsNarrowThem)
{
    MetalTestDevice env;
    MTLCommandBuffer* commandBuffer = env.queue()->commandBuffer();
    EXPECT_TRUE(commandBuffer->respondsToSelector("presentDrawable:afterMinimumDuration:"));
    EXPECT_TRUE(commandBuffer->respondsToSelector("GPUStartTime"));
    EXPECT_FALSE(commandBuffer->respondsToSelector("presentDrawable:atTime:"));
    // The withdrawal works on the class table, so a command buffer that already exists changes its
    // answer too. The shorter presentDrawable: stays, as selectors are matched whole.
    ObjCClass::Named("MTLCommandBuffer")->withdrawSelector("presentDrawable:afterMinimumDuration:");
    EXPECT_FALSE(commandBuffer->respondsToSelector("presentDrawable:afterMinimumDuration:"));
    EXPECT_TRUE(commandBuffer->respondsToSelector("presentDrawable:"));

    // Encoders answer what every encoder answers through their superclass.
    MTLBlitCommandEncoder* blit = commandBuffer->blitCommandEncoder();
    EXPECT_TRUE(blit->respondsToSelector("endEncoding"));
    EXPECT_TRUE(blit->isKindOfClass(MTLCommandEncoder::Class()));
    blit->endEncoding();

    Protocol* function = objc_getProtocol("MTLFunction");
    ASSERT_NE(nullptr, function);
    // The last two flags ask for a required and an instance method. With required set to false the
    // lookup finds nothing, and a failed lookup shows as a null name.
    EXPECT_STREQ("setLabel:", protocol_getMethodDescription(function, "setLabel:", true, true).name);
    EXPECT_EQ(nullptr, protocol_getMethodDescription(function, "setLabel:", false, true).name);
    function->withdrawMethod("setLabel:");
    EXPECT_EQ(nullptr, protocol_getMethodDescription(function, "setLabel:", true, true).name);
    EXPECT_EQ(nullptr, objc_getProtocol("MTLNoSuchProtocol"));

    ObjCClass::Named("MTLHeapDescriptor")->withdrawProperty("storageMode");
    EXPECT_FALSE(ObjCClass::Named("MTLHeapDescriptor")->hasProperty("storageMode"));
    EXPECT_TRUE(ObjCClass::Named("MTLHeapDescriptor")->hasProperty("size"));
    // One call puts back the selector, the protocol method and the property, and the pointers
    // obtained before it see the change.
    ObjCClass::RestoreAll();
    EXPECT_TRUE(commandBuffer->respondsToSelector("presentDrawable:afterMinimumDuration:"));
    EXPECT_NE(nullptr, protocol_getMethodDescription(function, "setLabel:", true, true).name);
    EXPECT_TRUE(ObjCClass::Named("MTLHeapDescriptor")->hasProperty("storageMode"));
}

TEST(MetalObjectsDeathTest, AMessageTheClassDoesNotAnswerEndsTheProcess)
{
    // This style runs the binary again for the child instead of only forking, which matters in a
    // process that can have other threads. The withdrawal happens in the child, so the parent's
    // class table keeps the selector.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            MetalTestDevice env;
            ObjCClass::Named("MTLCommandBuffer")->withdrawSelector("presentDrawable:afterMinimumDuration:");
            env.queue()->commandBuffer()->presentDrawable(nullptr, 0.1);
        },
        "presentDrawable:afterMinimumDuration:\\]: unrecognized selector sent to instance");
}

TEST(MetalObjects, TheRecorderKeepsWhatItsFilterKeepsWithReceiversAndArguments)
{
    MetalLayerEnv env;
    MetalRecording recording(MTLRecorder::Selectors({"setVertexBuffer:offset:atIndex:", "commit"}));
    MTLCommandBuffer* commandBuffer = env.queue()->commandBuffer();
    MTLRenderCommandEncoder* encoder = env.BoundEncoder(commandBuffer, env.Target(), 256);
    encoder->drawPrimitives(MTLPrimitiveTypeTriangle, 0, 3);
    encoder->endEncoding();
    commandBuffer->commit();
    commandBuffer->waitUntilCompleted();

    const std::vector<MTLRecordedCall> calls = MTLRecorder::Calls();
    // BoundEncoder binds the vertices at index 0 and the uniforms at index 1, then commit follows:
    // three calls. The draw, the fragment bytes and endEncoding are outside the filter.
    ASSERT_EQ(3u, calls.size());
    EXPECT_EQ("setVertexBuffer:offset:atIndex:", calls[1].selector);
    EXPECT_EQ("MTLRenderCommandEncoder", calls[1].receiverClass);
    EXPECT_EQ(encoder->objectNumber(), calls[1].receiver);
    ASSERT_EQ(3u, calls[1].arguments.size());
    EXPECT_EQ(MTLRecordedValue::kObject, calls[1].arguments[0].kind);
    EXPECT_EQ(int64_t(env.Uniforms()->objectNumber()), calls[1].arguments[0].integer);
    EXPECT_EQ(256, calls[1].arguments[1].integer);
    EXPECT_EQ(1, calls[1].arguments[2].integer);
    EXPECT_EQ("commit", calls[2].selector);
    EXPECT_EQ(commandBuffer->objectNumber(), calls[2].receiver);
    EXPECT_LT(calls[1].serial, calls[2].serial);
    EXPECT_EQ("MTLRenderCommandEncoder#" + std::to_string(encoder->objectNumber()) +
                  " setVertexBuffer:offset:atIndex: (MTLBuffer#" + std::to_string(env.Uniforms()->objectNumber()) +
                  ", 256, 1)",
              calls[1].ToString());
}

TEST(MetalObjects, TheMetalBundleAnswersForItsClassesUntilTestsWithdrawThem)
{
    MetalTestDevice env;
    ios::FrameworkBundle* metal = ios::LoadFrameworkBundle(kMTLFrameworkPath);
    ASSERT_NE(nullptr, metal);
    EXPECT_TRUE(metal->isLoaded());
    const ObjCClass* textureDescriptor = dynamic_cast<const ObjCClass*>(metal->classNamed("MTLTextureDescriptor"));
    ASSERT_NE(nullptr, textureDescriptor);
    NSObject* made = textureDescriptor->newObject();
    EXPECT_NE(nullptr, dynamic_cast<MTLTextureDescriptor*>(made));
    Release(made);
    EXPECT_EQ(nullptr, metal->classNamed("NSError"));
    EXPECT_EQ(nullptr, metal->classNamed("GCController"));

    ios::WithdrawFrameworkClass(kMTLFrameworkPath, "MTLTextureDescriptor");
    EXPECT_EQ(nullptr, metal->classNamed("MTLTextureDescriptor"));
    EXPECT_NE(nullptr, metal->classNamed("MTLSamplerDescriptor"));
    ios::WithdrawFramework(kMTLFrameworkPath);
    EXPECT_EQ(nullptr, ios::LoadFrameworkBundle(kMTLFrameworkPath));
    ios::RestoreFrameworks();
    // After the restore the load returns the same bundle object as before, not a new one.
    EXPECT_EQ(metal, ios::LoadFrameworkBundle(kMTLFrameworkPath));

    ios::FrameworkBundle* controllers = ios::LoadFrameworkBundle("/System/Library/Frameworks/GameController.framework");
    ASSERT_NE(nullptr, controllers);
    EXPECT_NE(nullptr, controllers->classNamed("GCController"));
    EXPECT_EQ(nullptr, controllers->classNamed("MTLTextureDescriptor"));
    EXPECT_EQ(nullptr, ios::LoadFrameworkBundle("/System/Library/Frameworks/NoSuch.framework"));
}

TEST(MetalObjects, TheDefaultDeviceIsFoundByNameInTheProcessAndHasTheTestsFacts)
{
    MTLDeviceFacts facts;
    facts.name = "Apple A9 GPU";
    facts.featureSets = {0, 1, 5};
    facts.sampleCounts = {1, 4};
    // 1 MiB. 512 KiB fits, 768 KiB on top would make 1280 KiB and is refused, and the same 768 KiB
    // succeeds once the first buffer is released.
    facts.memory = 1 << 20;
    MetalTestDevice env(facts);
    void* process = dlopen(nullptr, RTLD_LAZY | RTLD_LOCAL);
    ASSERT_NE(nullptr, process);
    typedef MTLDevice* (*CreateDevice)();
    const auto create = reinterpret_cast<CreateDevice>(dlsym(process, "MTLCreateSystemDefaultDevice"));
    // The handle is for the running program itself, which stays loaded, so the function pointer
    // remains usable after the close.
    dlclose(process);
    ASSERT_NE(nullptr, create);
    MTLDevice* device = create();
    ASSERT_NE(nullptr, device);
    EXPECT_EQ("Apple A9 GPU", device->name());
    EXPECT_TRUE(device->supportsFeatureSet(MTLFeatureSet_iOS_GPUFamily2_v1));
    EXPECT_FALSE(device->supportsFeatureSet(MTLFeatureSet_iOS_GPUFamily3_v1));
    EXPECT_TRUE(device->supportsTextureSampleCount(4));
    EXPECT_FALSE(device->supportsTextureSampleCount(2));
    // Past its memory the device makes nothing.
    MTLBuffer* half = device->newBufferWithLength(512 << 10, 0);
    EXPECT_NE(nullptr, half);
    EXPECT_EQ(nullptr, device->newBufferWithLength(768 << 10, 0));
    Release(half);
    EXPECT_NE(nullptr, Autorelease(device->newBufferWithLength(768 << 10, 0)));
    device->release();

    // The facts are replaced while env lives, and the next create call reads the new ones: with no
    // device present it returns null.
    facts.present = false;
    MTLSetDeviceFacts(facts);
    EXPECT_EQ(nullptr, create());
}
} // namespace
