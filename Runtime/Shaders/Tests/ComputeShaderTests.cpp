// The compute shader asset on a recording device: limits of the kernel tables, constant-buffer values set by
// name or filled from the pass context, validation before a dispatch, the stored form, and compute buffers.

#include "Runtime/GfxDevice/GfxBuffer.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Serialize/SerializationCaching/MemoryCacheReader.h"
#include "Runtime/Serialize/SerializeTransfer.h"
#include "Runtime/Shaders/ComputeBuffer.h"
#include "Runtime/Shaders/ComputeShader.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Shaders/Tests/ComputeShaderTestSupport.h"
#include "Tests/Support/EngineTestHarness.h"
#include "Tests/Support/GLESTestDevice.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/RecordingGfxDevice.h"
#include "Tests/Support/StoredLayout.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

namespace
{
using namespace computetest;

namespace computetests
{
// Makes the recording device current for each test. TearDown deletes every shader in m_Shaders, so
// a test that calls NewComputeShader itself has to add the result there and must not delete it.
class ComputeShaderTest : public EngineTest
{
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        m_Scope = std::make_unique<ComputeDeviceScope>(m_Device);
    }
    void TearDown() override
    {
        // Shaders go while the device that made their programs is still current. The scope then
        // puts the previous devices back before the engine fixture closes.
        for (ComputeShader* shader : m_Shaders)
            DeleteObjectAndUnregister(shader);
        m_Scope.reset();
        EngineTest::TearDown();
    }

    // A shader of one variant for the recording device's renderer, awoken as after loading.
    ComputeShader& Make(const ComputeShaderVariant& variant)
    {
        ComputeShader& shader = MakeComputeShader(variant);
        m_Shaders.push_back(&shader);
        return shader;
    }
    // Declared before the scope, so it is destroyed after it and the scope never refers to a dead
    // device.
    ComputeDevice m_Device;
    std::unique_ptr<ComputeDeviceScope> m_Scope;
    std::vector<ComputeShader*> m_Shaders;
};

TEST_F(ComputeShaderTest, KernelAndVariantListsAreCutToTheTablesWithAnError)
{
    ComputeShaderVariant variant;
    ComputeShaderKernel kernel = Kernel("Wide");
    // Name, list index and bind point share the number i, so the record shows which entries
    // survived the cut: the first 16, in order.
    for (int i = 0; i < 17; ++i)
    {
        const std::string name = "CB" + std::to_string(i);
        ComputeShaderCB cb;
        cb.name = ID(name.c_str());
        cb.byteSize = 16;
        variant.constantBuffers.push_back(cb);
        kernel.cbs.push_back(Resource(name.c_str(), i));
    }
    for (int i = 0; i < 9; ++i)
        kernel.outBuffers.push_back(Resource(("Out" + std::to_string(i)).c_str(), i));
    variant.kernels.push_back(kernel);

    // Starts before the shader is made, because the limits are checked and logged while it awakes.
    LogCapture log;
    ComputeShader& shader = Make(variant);
    EXPECT_EQ(1, log.Count("There are more constant buffers (17) than the maximum supported (16) in ComputeShader "
                           "'Test' kernel 'Wide'."));
    EXPECT_EQ(1, log.Count("There are more uavs (9) than the maximum supported (8) in ComputeShader 'Test' kernel "
                           "'Wide'."));
    // The variant's own constant-buffer list is cut separately from the kernel's, so the same
    // count is reported a second time, for all kernels.
    EXPECT_EQ(1, log.Count("There are more constant buffers (17) than the maximum supported (16) in ComputeShader "
                           "'Test' kernel '(all kernels)'."));
    ASSERT_EQ(16, shader.GetConstantBufferCount());
    const ComputeKernelRecord& record = *shader.GetKernelRecord(0);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(i, record.constantBufferBindPoints[i]);
    EXPECT_EQ(8, record.bindings.randomWriteCount);
    // Only the kept buffers get room in the shared data: sixteen of 16 bytes lie back to back, the
    // last at 240, for 256 bytes in all. The seventeenth would have made it 272.
    EXPECT_EQ(15u * 16u, shader.GetConstantBufferOffset(15));
    EXPECT_EQ(256u, shader.GetConstantBufferData().size());
}

TEST_F(ComputeShaderTest, SetValuesStayAndUnsetOnesComeFromTheContextAtEveryDispatch)
{
    ComputeShader& shader = Make(ParamsVariant());
    ShaderPropertySheet& sheet = GetGlobalPassContext().m_Properties;
    const int32_t kernel = shader.FindKernel(ID("CSMain"));
    ASSERT_EQ(0, kernel);
    // The shader and the context hold different values for _Speed, so the data shows which one
    // wins.
    shader.SetFloat(ID("_Speed"), 2.0f);
    sheet.SetFloat(ID("_Speed"), 9.0f);
    sheet.SetFloat(ID("_Count"), 3.7f);
    sheet.SetFloat(ID("_Other"), 5.0f);
    // The context offers ten weights to an array of four; 1 to 4 are taken and the rest are left
    // out.
    float weights[10];
    for (int i = 0; i < 10; ++i)
        weights[i] = float(i + 1);
    sheet.SetArrayProperty(ID("_Weights"), kShaderPropFloat, weights, 10);
    const float tint[4] = {0.25f, 0.5f, 0.75f, 1.0f};
    sheet.SetVector(ID("_Tint"), tint);

    ASSERT_TRUE(shader.Dispatch(kernel, 1, 1, 1));
    // A reference into the device, which the next dispatch refills; the checks on it have to come
    // before that.
    const std::vector<uint8_t>& data = m_Device.sentData;
    ASSERT_EQ(96u, data.size());
    EXPECT_EQ(2.0f, FloatAt(data, 0)) << "set explicitly";
    EXPECT_EQ(3, IntAt(data, 4)) << "an integer takes the sheet's float truncated";
    EXPECT_EQ(5.0f, FloatAt(data, 8));
    // The weights lie at 16, 32, 48 and 64. The four bytes after each one are padding and must
    // stay zero.
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(float(i + 1), FloatAt(data, 16 + size_t(i) * 16)) << i;
        EXPECT_EQ(0.0f, FloatAt(data, 20 + size_t(i) * 16)) << "each float first in its slot";
    }
    // The third component of _Tint: 80 + 2 * 4.
    EXPECT_EQ(0.75f, FloatAt(data, 88));
    ASSERT_EQ(1u, m_Device.sentBuffers.size());
    // The first value is the kernel's bind point, the second the buffer's size in bytes.
    EXPECT_EQ(3, m_Device.sentBuffers[0].values[0]);
    EXPECT_EQ(96, m_Device.sentBuffers[0].values[1]);
    EXPECT_EQ(1u, m_Device.sentDirty);
    EXPECT_EQ(0u, shader.GetDirtyMask()) << "the dispatch sent the buffer";

    // Both context values change, but only _Other may reach the data; _Speed was set on the shader
    // and keeps its 2.
    sheet.SetFloat(ID("_Other"), 6.0f);
    sheet.SetFloat(ID("_Speed"), 7.0f);
    ASSERT_TRUE(shader.Dispatch(kernel, 1, 1, 1));
    EXPECT_EQ(6.0f, FloatAt(m_Device.sentData, 8)) << "unset: the context's value of this dispatch";
    EXPECT_EQ(2.0f, FloatAt(m_Device.sentData, 0));
    EXPECT_EQ(1u, m_Device.sentDirty);
    // Values are still fetched from the context, but equal ones do not mark the buffer as changed.
    // The dispatch itself goes out all the same, which makes three.
    ASSERT_TRUE(shader.Dispatch(kernel, 1, 1, 1));
    EXPECT_EQ(0u, m_Device.sentDirty) << "nothing changed";
    EXPECT_EQ(3u, m_Device.CountCalls(kGfxOpDispatchComputeProgram));
}

TEST_F(ComputeShaderTest, ValidationNamesTheFirstMissingResource)
{
    ComputeShaderVariant variant;
    ComputeShaderKernel kernel = Kernel("CSMain");
    // The counter buffer stands first, so a validation that did not pass over it would name it
    // instead of Result.
    kernel.outBuffers.push_back(Resource("Append_counterBuf", 1));
    kernel.outBuffers.push_back(Resource("Result", 0));
    variant.kernels.push_back(kernel);
    ComputeShaderKernel broken = Kernel("Broken");
    // The device refuses this code, so kernel 1 exists in the table but has no program.
    broken.code[0] = '!';
    variant.kernels.push_back(broken);
    ComputeShader& shader = Make(variant);

    LogCapture log;
    EXPECT_FALSE(shader.Dispatch(0, 1, 1, 1));
    EXPECT_EQ(1, log.Count("Compute shader (Test): Property (Result) at kernel index (0) is not set"));
    EXPECT_EQ(0, log.Count("Append_counterBuf")) << "a counter buffer may stay unbound";
    EXPECT_EQ(0u, m_Device.CountCalls(kGfxOpUpdateComputeResources)) << "nothing sent after a failed validation";

    shader.SetBuffer(0, ID("Result"), 42);
    // Every resource is set now, so the zero group count alone stops this dispatch.
    EXPECT_FALSE(shader.Dispatch(0, 0, 1, 1));
    EXPECT_EQ(1, log.Count("Thread group size must be above zero"));
    EXPECT_EQ(0u, m_Device.CountCalls(kGfxOpDispatchComputeProgram));
    ASSERT_TRUE(shader.Dispatch(0, 2, 3, 4));
    // The slot is the resource's position in the kernel's list, 1, and not its bind point, 0.
    EXPECT_EQ(42u, m_Device.sentResources.randomWriteBuffers[1]);
    // The flag shares a word with the bind point and tells a texture from a buffer. It has to be
    // clear for a buffer.
    EXPECT_EQ(0u, m_Device.sentResources.randomWriteBindPoints[1] & kComputeBindTextureBit);
    EXPECT_FALSE(shader.Dispatch(1, 1, 1, 1));
    EXPECT_EQ(1, log.Count("Kernel at index (1) is invalid"));
    // The index is checked on setting too, and the call returns false without touching a kernel.
    EXPECT_FALSE(shader.SetBuffer(5, ID("Result"), 1));
    EXPECT_EQ(1, log.Count("Kernel index (5) out of range"));
    // A missing name gives -1 and an error, so check the result before using it as an index.
    EXPECT_EQ(-1, shader.FindKernel(ID("Missing")));
    EXPECT_EQ(1, log.Count("Kernel 'Missing' not found"));

    // The capability is read at each dispatch, so a shader that has just run is refused once the
    // bit is gone. The scope restores it.
    GetGraphicsCaps().shaderCaps &= ~kShaderRequireCompute;
    EXPECT_FALSE(shader.Dispatch(0, 1, 1, 1));
    EXPECT_EQ(1, log.Count("Platform does not support compute shaders"));
}

TEST_F(ComputeShaderTest, ResourcesSetByNameOrTakenFromTheContext)
{
    ComputeShaderVariant variant;
    ComputeShaderKernel kernel = Kernel("CSMain");
    // The last number is the texture dimension the kernel expects. _Output has one as well, which
    // makes it a random-write texture, while _Data has none and takes a buffer.
    kernel.textures.push_back(Resource("_Input", 2, 2));
    kernel.inBuffers.push_back(Resource("_Data", 1));
    kernel.outBuffers.push_back(Resource("_Output", 0, 2));
    variant.kernels.push_back(kernel);
    ComputeShader& shader = Make(variant);
    ShaderPropertySheet& sheet = GetGlobalPassContext().m_Properties;
    // The two inputs are only in the context and the output only on the shader, so one dispatch
    // covers both sources.
    sheet.SetBuffer(ID("_Data"), 7);
    sheet.SetTextureWithID(ID("_Input"), 11, 2, 0);
    EXPECT_TRUE(shader.SetTexture(0, ID("_Output"), 12, 2, 1));

    LogCapture log;
    ASSERT_TRUE(shader.Dispatch(0, 1, 1, 1));
    const ComputeKernelBindings& sent = m_Device.sentResources;
    EXPECT_EQ(7u, sent.buffers[0]);
    EXPECT_EQ(11u, sent.textureIDs[0]);
    EXPECT_EQ(12u, sent.randomWriteTextures[0]);
    // Mip 1 comes from the last argument of SetTexture above.
    EXPECT_EQ(1, sent.randomWriteMips[0]);
    EXPECT_NE(0u, sent.randomWriteBindPoints[0] & kComputeBindTextureBit);

    // The context is read again at the dispatch, so the new texture of dimension 3 meets the
    // expected 2 without any call on the shader.
    sheet.SetTextureWithID(ID("_Input"), 13, 3, 0);
    EXPECT_FALSE(shader.Dispatch(0, 1, 1, 1));
    EXPECT_EQ(1, log.Count("Compute shader (Test): Property (_Input) at kernel index (0) has mismatching texture "
                           "dimension (expected 2, got 3)"));
    // This bind is refused when it is made, with an error that gives the texture ID, and does not
    // wait for a dispatch.
    EXPECT_FALSE(shader.SetTexture(0, ID("_Output"), 12, 2, 0, false, true));
    EXPECT_EQ(1, log.Count("Attempting to bind Texture ID 12 as UAV"));
}

// The stored layout of a shader whose kernel keeps four thread-group sizes, followed by a marker.
struct FourSizeKernelLayout
{
    core::string m_Name;
    // Written only, from local values, in the order the shader reads its fields. Each "size" is
    // the element count in front of a list. A change to the shader's stored form has to be
    // repeated here, or the bytes no longer line up.
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Name, "m_Name");
        int32_t variants = 1, renderer = 4, level = 0, kernels = 1;
        transfer.Transfer(variants, "size");
        transfer.Transfer(renderer, "targetRenderer");
        transfer.Transfer(level, "targetLevel");
        transfer.Transfer(kernels, "size");
        core::string name("Main");
        transfer.Transfer(name, "name");
        int32_t empty = 0;
        // Five empty lists lie between the kernel's name and its code, each stored as a count of
        // 0.
        for (int i = 0; i < 5; ++i)
            transfer.Transfer(empty, "size");
        int32_t codeSize = 4;
        transfer.Transfer(codeSize, "size");
        // Four code bytes in one word keep the next field on a four-byte boundary.
        uint32_t code = 0x64636261;
        transfer.Transfer(code, "code");
        // The fourth size, 99, must be read past and then dropped.
        uint32_t count = 4, sizes[4] = {8, 4, 2, 99};
        transfer.Transfer(count, "size");
        for (uint32_t& size : sizes)
            transfer.Transfer(size, "data");
        int32_t constantBuffers = 0;
        transfer.Transfer(constantBuffers, "size");
        // The marker. If the reader stopped after three sizes, it would take the 99 for the
        // constant-buffer count and never find this 1 in its place.
        uint32_t resolved = 1;
        transfer.Transfer(resolved, "resourcesResolved");
    }
};

TEST_F(ComputeShaderTest, StoredFormRoundTripsAndKeepsThreeThreadGroupSizes)
{
    ComputeShaderVariant variant = ParamsVariant();
    variant.resourcesResolved = true;
    // Refers to the local variant. Make copies it into the shader, so the code compared further
    // down is the original and not the shader's own.
    ComputeShaderKernel& kernel = variant.kernels[0];
    kernel.textures.push_back(Resource("_Input", 2, 2));
    kernel.outBuffers.push_back(Resource("_Output", 0, 2));
    kernel.builtinSamplers.push_back(ComputeShaderBuiltinSampler{5, 1});
    kernel.threadGroupSize[0] = 8;
    kernel.threadGroupSize[1] = 8;
    kernel.threadGroupSize[2] = 1;
    ComputeShader& shader = Make(variant);
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    WriteObjectToArray(shader, bytes);

    ComputeShader* copy = NewComputeShader();
    // Added before reading, so that TearDown deletes the copy even when an assertion ends the test
    // early.
    m_Shaders.push_back(copy);
    MemoryCacheReader cache(bytes);
    // The result is the position where reading stopped. Equal to the size, it shows that no byte
    // was left over or read too far.
    ASSERT_EQ(bytes.size(), ReadObjectFast(*copy, cache, 0, bytes.size()));
    ASSERT_EQ(1u, copy->GetVariants().size());
    const ComputeShaderVariant& read = copy->GetVariants()[0];
    EXPECT_TRUE(read.resourcesResolved);
    ASSERT_EQ(1u, read.kernels.size());
    const ComputeShaderKernel& k = read.kernels[0];
    EXPECT_EQ(ID("CSMain"), k.name);
    ASSERT_EQ(1u, k.textures.size());
    EXPECT_EQ(ID("_Input"), k.textures[0].name);
    EXPECT_EQ(2, k.textures[0].texDimension);
    // Never set by the test, so this is the default coming back through the stored form.
    EXPECT_EQ(-1, k.textures[0].generatedName);
    ASSERT_EQ(1u, k.builtinSamplers.size());
    EXPECT_EQ(5u, k.builtinSamplers[0].sampler);
    EXPECT_EQ(0, std::memcmp(kernel.code.data(), k.code.data(), kernel.code.size()));
    EXPECT_EQ(8u, k.threadGroupSize[0]);
    EXPECT_EQ(1u, k.threadGroupSize[2]);
    ASSERT_EQ(1u, read.constantBuffers.size());
    ASSERT_EQ(5u, read.constantBuffers[0].params.size());
    // _Weights was added fourth, so index 3 also shows that the order of the parameters is kept.
    EXPECT_EQ(ID("_Weights"), read.constantBuffers[0].params[3].name);
    EXPECT_EQ(4, read.constantBuffers[0].params[3].arraySize);

    // Four stored sizes: three are kept and the read ends after the fourth.
    FourSizeKernelLayout stored;
    stored.m_Name = "Four";
    TypeTree tree;
    dynamic_array<uint8_t> four(kMemTempAlloc);
    WriteStoredLayout(stored, "ComputeShader", tree, four);
    ComputeShader* fourSizes = NewComputeShader();
    m_Shaders.push_back(fourSizes);
    MemoryCacheReader fourCache(four);
    // Ending at the full size shows that the surplus thread-group size was consumed as well.
    ASSERT_EQ(four.size(), ReadObjectFast(*fourSizes, fourCache, 0, four.size()));
    const ComputeShaderKernel& fourKernel = fourSizes->GetVariants()[0].kernels[0];
    // The count is cut to 3 together with the values 8, 4 and 2, so it never exceeds the array it
    // describes.
    EXPECT_EQ(3u, fourKernel.threadGroupSizeCount);
    EXPECT_EQ(8u, fourKernel.threadGroupSize[0]);
    EXPECT_EQ(2u, fourKernel.threadGroupSize[2]);
    EXPECT_TRUE(fourSizes->GetVariants()[0].resourcesResolved) << "the fields after the sizes read in place";
}

TEST_F(ComputeShaderTest, AnEmptyShaderGetsAnEmptyVariantForTheDevice)
{
    ComputeShader* shader = NewComputeShader();
    m_Shaders.push_back(shader);
    // With no variant for the device's renderer, awaking appends an empty one, so the shader has
    // an active variant with no kernels.
    shader->AwakeFromLoad(kDidLoadFromDisk);
    ASSERT_EQ(1u, shader->GetVariants().size());
    EXPECT_EQ(4, shader->GetVariants()[0].targetRenderer);
    EXPECT_EQ(0, shader->GetKernelCount());
}

TEST_F(ComputeShaderTest, OpenGLESVariantsFallBackWithinTheirLevelFamily)
{
    ComputeShader* shader = NewComputeShader();
    m_Shaders.push_back(shader);
    // The shader is left unawoken, so the lookups below choose from just these four levels.
    for (int32_t level : {2, 4, 6, 9})
    {
        ComputeShaderVariant& v = shader->GetVariants().emplace_back();
        v.targetRenderer = 11;
        v.targetLevel = level;
    }
    EXPECT_EQ(4, shader->GetActiveVariant(11, 4).targetLevel) << "exact";
    EXPECT_EQ(4u, shader->GetVariants().size());
    // Level 2 is in the list, but the current device is the recording one with renderer 4, so a
    // request for renderer 11 gets a new variant of level 3.
    EXPECT_EQ(3, shader->GetActiveVariant(11, 3).targetLevel) << "no fall-back but for the active device: appended";
    // A lookup can therefore grow the list, so do not keep a reference to a variant across it.
    EXPECT_EQ(5u, shader->GetVariants().size());
}

TEST_F(ComputeShaderTest, ComputeBuffersMapTheirTypesAndForwardOnlyWhatTheyMay)
{
    // Types 2 and 4 add a bit of their own to the 0x10 that types 0 and 16 get: 0x10 + 0x40 is
    // 0x50 and 0x10 + 0x80 is 0x90. Types 1, 8 and 256 map to a single other bit.
    const struct
    {
        uint32_t type;
        uint32_t target;
    } cases[] = {{0, 0x10}, {1, 0x20}, {2, 0x50}, {4, 0x90}, {8, 0x200}, {16, 0x10}, {256, 0x100}};
    for (const auto& c : cases)
        EXPECT_EQ(c.target, ComputeBuffer::GetTargetFlags(c.type)) << c.type;

    {
        // The block ends the lives of both buffers before their deletions are counted below.
        ComputeBuffer structured(4, 4, 16, 0);
        ASSERT_NE(0u, structured.GetID());
        ASSERT_NE(nullptr, structured.GetBuffer());
        // Four elements of four bytes.
        EXPECT_EQ(16u, structured.GetBuffer()->GetSize());
        // The ID that shaders bind by is also stored in the device buffer's description, which
        // ties the two together.
        EXPECT_EQ(structured.GetID(), structured.GetBuffer()->GetDesc().fenceID);
        // Type 16 has no counter, so the value is dropped before it reaches the device; type 2
        // below has one and passes it on.
        structured.SetCounterValue(3);
        EXPECT_EQ(0u, m_Device.CountCalls(kGfxOpSetComputeBufferCounterValue));
        ComputeBuffer append(4, 4, 2, 0);
        append.SetCounterValue(3);
        EXPECT_EQ(1u, m_Device.CountCalls(kGfxOpSetComputeBufferCounterValue));
        LogCapture log;
        // The offset 6 is reported, yet the copy still goes to the device, as the count of 1
        // shows. The error is a message and does not stop the call.
        ComputeBuffer::CopyCount(&append, &structured, 6);
        EXPECT_EQ(1, log.Count("dstOffsetBytes must be a multiple of 4"));
        EXPECT_EQ(1u, m_Device.CountCalls(kGfxOpCopyComputeBufferCount));
        // The first argument is the source. It has no counter, so nothing is sent and the count
        // stays at 1.
        ComputeBuffer::CopyCount(&structured, &append, 0);
        EXPECT_EQ(1u, m_Device.CountCalls(kGfxOpCopyComputeBufferCount)) << "a source without a counter";
    }
    EXPECT_EQ(2u, m_Device.CountCalls(kGfxOpDeleteBuffer));

    GetGraphicsCaps().shaderCaps &= ~kShaderRequireCompute;
    // Clears the record, so that any call made for the buffer below would show up.
    m_Device.ClearCalls();
    // Type 2 forwards its counter when a device buffer exists, so the silence here comes from the
    // missing buffer and not from the type.
    ComputeBuffer none(4, 4, 2, 0);
    EXPECT_EQ(0u, none.GetID());
    EXPECT_EQ(nullptr, none.GetBuffer());
    const float value = 1;
    none.SetData(&value, 4, 0);
    none.SetCounterValue(1);
    EXPECT_EQ(0u, m_Device.GetCalls().size()) << m_Device.Describe();
}

// values[i] = i * _Scale + _Offset, both in a uniform block.
constexpr const char* kBufferKernel = "#version 310 es\n"
                                      "layout(local_size_x = 4) in;\n"
                                      "layout(std140, binding = 0) uniform Params { highp float _Scale; highp float "
                                      "_Offset; };\n"
                                      "layout(std430, binding = 1) buffer Result { highp float values[]; };\n"
                                      "void main() {\n"
                                      "  uint i = gl_GlobalInvocationID.x;\n"
                                      "  values[i] = float(i) * _Scale + _Offset;\n"
                                      "}\n";

// The device made with this 6 has to report a gles.level of 5, so the two numbers are on different
// scales.
int32_t SelectHighestGLESLevel()
{
    return 6;
}

// Uses no recording device: its test makes an OpenGL ES device, so the kernel is really compiled
// and run.
class ComputeShaderGLESTest : public EngineTest
{
};

TEST_F(ComputeShaderGLESTest, AKernelWritesABufferThatReadsBackExactly)
{
    GLESTestDevice gles(8, 8, &SelectHighestGLESLevel);
    ASSERT_TRUE(gles.IsValid());
    ASSERT_EQ(5, GetGraphicsCaps().gles.level);
    ComputeShader* shader = NewComputeShader();
    shader->SetName("Buffers");
    ComputeShaderVariant& variant = shader->GetVariants().emplace_back();
    variant.targetRenderer = int32_t(gles.Device().GetRenderer());
    // Renderer and level match the device exactly, so awaking uses this variant and does not
    // append an empty one.
    variant.targetLevel = 5;
    ComputeShaderKernel& kernel = variant.kernels.emplace_back();
    // No constant buffer or resource is listed, so what the shader knows of Params and Result has
    // to come from the compiled program.
    kernel.name = ID("CSMain");
    kernel.code.assign(reinterpret_cast<const uint8_t*>(kBufferKernel),
                       reinterpret_cast<const uint8_t*>(kBufferKernel) + std::strlen(kBufferKernel));
    shader->AwakeFromLoad(kDidLoadFromDisk);
    {
        // Sixteen floats. The block releases the buffer while the device is still there and before
        // the shader is deleted.
        ComputeBuffer output(16, 4, 16, 0);
        ASSERT_NE(nullptr, output.GetBuffer());
        const int32_t index = shader->FindKernel(ID("CSMain"));
        ASSERT_EQ(0, index);
        ASSERT_EQ(1, shader->GetConstantBufferCount()) << "the reflected uniform block";
        EXPECT_NE(nullptr, shader->GetConstantBufferHandle(0));
        // Filled in from the program too: local_size_x is 4.
        EXPECT_EQ(4u, shader->GetVariants()[0].kernels[0].threadGroupSize[0]);
        // One value is set on the shader and the other comes from the context, so both paths have
        // to reach the same uniform block.
        shader->SetFloat(ID("_Scale"), 2.0f);
        ShaderPropertySheet& sheet = GetGlobalPassContext().m_Properties;
        sheet.SetFloat(ID("_Offset"), 0.5f);
        shader->SetBuffer(index, ID("Result"), output.GetID());
        // Four groups of four invocations write exactly the 16 elements.
        ASSERT_TRUE(shader->Dispatch(index, 4, 1, 1));
        // The kernel never yields -1 here (its smallest result is 0.5), so an element that was not
        // read back stands out.
        std::vector<float> values(16, -1.0f);
        gles.Device().GetComputeBufferData(output.GetBuffer(), values.data(), 64, 0);
        // Every expected value, up to 30.5, is exact in a float, so plain equality holds.
        for (size_t i = 0; i < 16; ++i)
            EXPECT_EQ(float(i) * 2.0f + 0.5f, values[i]) << i;

        sheet.SetFloat(ID("_Offset"), 3.0f);
        ASSERT_TRUE(shader->Dispatch(index, 4, 1, 1));
        gles.Device().GetComputeBufferData(output.GetBuffer(), values.data(), 64, 0);
        EXPECT_EQ(3.0f, values[0]);
        // 15 * 2 + 3: the new offset arrived and the scale set on the shader was kept.
        EXPECT_EQ(33.0f, values[15]);
    }
    // This fixture keeps no list of shaders, so the test deletes its own, while the device still
    // exists. The error check after it then covers the deletion too.
    DeleteObjectAndUnregister(shader);
    EXPECT_TRUE(gles.Device().GetApi().CheckError(nullptr, __FILE__, __LINE__));
}
} // namespace computetests
} // namespace
