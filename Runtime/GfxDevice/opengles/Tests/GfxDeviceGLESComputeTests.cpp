// Compute on Mesa's OpenGL ES: kernels that write images and storage buffers, the barriers issued before
// the uses that read them (counted at the driver's entry point), constant buffers, loose uniforms, counters
// in the shared counter buffer.

#include "Runtime/GfxDevice/opengles/Tests/GfxDevicePixelTestGLES.h"
#include "Runtime/Graphics/TextureSettings.h"
#include "Runtime/Shaders/ComputeShader.h"

#include <cmath>
#include <string>

namespace
{
namespace computegles
{
// Every glMemoryBarrier the device makes, with its bits.
std::vector<uint32_t> s_Barriers;
// SetUp saves the device's own entry point here and TearDown puts it back. It and the barrier list
// sit at file level because the replacement is a plain GL function and gets no object to keep
// state in.
PFNGLMEMORYBARRIERPROC s_RealMemoryBarrier = nullptr;
// Stands in for the driver's entry point, so signature and calling convention must match it. The
// call is passed on after recording; without that the draws could sample the image before the
// kernel's writes are visible.
void GL_APIENTRY RecordMemoryBarrier(GLbitfield bits)
{
    s_Barriers.push_back(bits);
    s_RealMemoryBarrier(bits);
}

// Writes (x / 8, y / 8, 0.5, 1) into every texel of an 8 x 8 image.
constexpr const char* kImageKernel = "#version 310 es\n"
                                     "layout(local_size_x = 8, local_size_y = 8) in;\n"
                                     "layout(rgba8, binding = 0) writeonly uniform highp image2D Result;\n"
                                     "void main() {\n"
                                     "  ivec2 p = ivec2(gl_GlobalInvocationID.xy);\n"
                                     "  imageStore(Result, p, vec4(float(p.x) / 8.0, float(p.y) / 8.0, 0.5, 1.0));\n"
                                     "}\n";
// Copies a loose uniform array into the buffer.
constexpr const char* kUniformKernel = "#version 310 es\n"
                                       "layout(local_size_x = 4) in;\n"
                                       "uniform highp vec4 _Values[4];\n"
                                       "layout(std430, binding = 0) buffer Result { highp vec4 values[]; };\n"
                                       "void main() { values[gl_GlobalInvocationID.x] = "
                                       "_Values[gl_GlobalInvocationID.x]; }\n";
// Appends n + 100 at the counter's value n.
constexpr const char* kCounterKernel = "#version 310 es\n"
                                       "layout(local_size_x = 4) in;\n"
                                       "layout(binding = 0, offset = 8) uniform atomic_uint Data_counter;\n"
                                       "layout(std430, binding = 0) buffer Data { highp uint items[]; };\n"
                                       "void main() { uint n = atomicCounterIncrement(Data_counter); items[n] = n + "
                                       "100u; }\n";

// Samples its texture 0.4 across (between the centres of its two texels) into the buffer.
constexpr const char* kSampleKernel = "#version 310 es\n"
                                      "layout(local_size_x = 1) in;\n"
                                      "uniform highp sampler2D _Source;\n"
                                      "layout(std430, binding = 0) buffer Result { highp vec4 values[]; };\n"
                                      "void main() { values[0] = textureLod(_Source, vec2(0.4, 0.5), 0.0); }\n";

// Any interface beyond 2 to 5 asks for the highest OpenGL ES level.
int32_t SelectHighestLevel()
{
    return 6;
}

uint8_t Unorm(float value)
{
    return uint8_t(std::lround(value * 255.0f));
}

// Runs each test on a device with compute support, with the barrier entry point replaced by the
// recorder. Programs and buffers made through the helpers are released in TearDown, so a test that
// stops at a failed ASSERT leaves none behind.
class ComputeGLESTest : public GfxDeviceGLESPixelTest
{
protected:
    void SetUp() override
    {
        // Set before the base SetUp, because the device and its level exist once that returns.
        m_SelectInterface = &SelectHighestLevel;
        GfxDeviceGLESPixelTest::SetUp();
        ASSERT_NE(0u, GetGraphicsCaps().shaderCaps & kShaderRequireCompute) << "level " << GetGraphicsCaps().gles.level;
        // The list outlives a single test, so what an earlier one recorded has to go.
        s_Barriers.clear();
        // Saved before the pointer is replaced; the other way round the recorder would call itself
        // without end.
        s_RealMemoryBarrier = m_Device->GetApi().gl.glMemoryBarrier;
        m_Device->GetApi().gl.glMemoryBarrier = &RecordMemoryBarrier;
    }
    // Programs and buffers go while the device still exists, so the base TearDown comes last. The
    // null check covers a SetUp that ended without a device.
    void TearDown() override
    {
        if (m_Device != nullptr)
        {
            m_Device->GetApi().gl.glMemoryBarrier = s_RealMemoryBarrier;
            for (void*& program : m_Programs)
                m_Device->DestroyComputeProgram(program);
            for (GfxBuffer* buffer : m_Buffers)
                m_Device->DeleteBuffer(buffer);
        }
        GfxDeviceGLESPixelTest::TearDown();
    }
    // Compiles a kernel, notes it for TearDown and fills kernel with the bind points and group
    // size the device finds in it. Loose uniforms are listed only when the caller passes an array
    // for them.
    void* Program(const char* source, ComputeShaderKernel& kernel,
                  dynamic_array<ComputeLooseUniform>* uniforms = nullptr)
    {
        void* program = m_Device->CreateComputeProgram(reinterpret_cast<const uint8_t*>(source), std::strlen(source));
        m_Programs.push_back(program);
        // The resolve call wants a place for constant buffers too; the kernels here declare none,
        // so the list is dropped on return.
        dynamic_array<ComputeShaderCB> buffers(kMemTempAlloc);
        m_Device->ResolveComputeProgramResources(program, &kernel, &buffers, uniforms, false);
        return program;
    }
    // A compute buffer registered under id (as ComputeBuffer makes them).
    GfxBuffer* Buffer(uint32_t id, uint32_t size, uint32_t target = 0x10)
    {
        GfxBufferDesc desc;
        desc.size = size;
        desc.target = target;
        desc.stride = 4;
        // This number is what a test later writes into ComputeKernelBindings::buffers, and
        // FindComputeBuffer looks buffers up by it.
        desc.fenceID = id;
        GfxBuffer* buffer = m_Device->CreateBuffer(desc);
        // No contents are given here; a test that depends on the starting bytes uploads them
        // itself.
        m_Device->InitializeBuffer(buffer, nullptr, 0);
        m_Buffers.push_back(buffer);
        return buffer;
    }
    // Takes the count in floats and asks for four times as many bytes. The values start at -1,
    // which no test expects, so a readback that wrote nothing fails the comparison.
    std::vector<float> Floats(GfxBuffer* buffer, size_t count)
    {
        std::vector<float> values(count, -1.0f);
        m_Device->GetComputeBufferData(buffer, values.data(), count * 4, 0);
        return values;
    }
    // Looks for the bit inside each mask, so a barrier that carries further bits counts as well.
    int TextureFetchBarriers() const
    {
        int count = 0;
        for (uint32_t bits : s_Barriers)
            count += (bits & GL_TEXTURE_FETCH_BARRIER_BIT) != 0 ? 1 : 0;
        return count;
    }

    std::vector<void*> m_Programs;
    std::vector<GfxBuffer*> m_Buffers;
};

// A dispatch alone issues no barrier. The first draw that samples the image does, and the second
// draw finds the image already synchronised.
TEST_F(ComputeGLESTest, AnImageADispatchWroteIsSampledByTwoDrawsAfterOneBarrier)
{
    // The selection function answers 6, yet the level in use is 5.
    EXPECT_EQ(5, GetGraphicsCaps().gles.level);
    // The texture starts out black and transparent, so the colours checked below can only come
    // from the kernel.
    std::vector<uint8_t> zero(8 * 8 * 4, 0);
    const TextureID image = Upload(8, 8, kFormatRGBA8_UNorm, zero.data());
    ComputeShaderKernel kernel;
    void* program = Program(kImageKernel, kernel);
    ASSERT_NE(nullptr, program);
    ASSERT_EQ(1u, kernel.outBuffers.size());
    EXPECT_EQ(GetPropertyID("Result"), kernel.outBuffers[0].name);
    EXPECT_EQ(8u, kernel.threadGroupSize[0]);

    ComputeKernelBindings bindings;
    bindings.randomWriteCount = 1;
    bindings.randomWriteTextures[0] = image;
    // The slot comes from the kernel's own resources; the added bit marks this random write entry
    // as a texture.
    bindings.randomWriteBindPoints[0] = uint32_t(kernel.outBuffers[0].bindPoint) | kComputeBindTextureBit;
    bindings.randomWriteMips[0] = 0;
    m_Device->UpdateComputeResources(&bindings);
    // One group of 8 x 8 invocations covers the whole 8 x 8 image.
    m_Device->DispatchComputeProgram(program, 1, 1, 1);
    EXPECT_TRUE(s_Barriers.empty()) << "nothing read yet";

    SetBackBuffer();
    Clear(0, 0, 0, 1);
    DrawTexture(image, 8);
    DrawTexture(image, 8);
    ASSERT_EQ(1u, s_Barriers.size());
    // Compared for equality, so a barrier with more bits than the texture fetch needs fails too.
    EXPECT_EQ(uint32_t(GL_TEXTURE_FETCH_BARRIER_BIT), s_Barriers[0]);
    // Samples columns and rows 0, 3 and 6. At (3, 6) red is 3/8 * 255 = 95.6, so 96, green is 6/8
    // * 255 = 191.25, so 191, and blue is 128.
    for (int32_t y = 0; y < 8; y += 3)
        for (int32_t x = 0; x < 8; x += 3)
        {
            const Pixel expected = {Unorm(float(x) / 8.0f), Unorm(float(y) / 8.0f), Unorm(0.5f), 255};
            EXPECT_EQ(expected, Capture(x, y)) << x << ", " << y;
        }

    // A second dispatch writes again: the next draw needs its own barrier, once.
    m_Device->UpdateComputeResources(&bindings);
    m_Device->DispatchComputeProgram(program, 1, 1, 1);
    DrawTexture(image, 8);
    DrawTexture(image, 8);
    // The list was not cleared in between: one barrier belongs to the first pair of draws and one
    // to this pair.
    EXPECT_EQ(2, TextureFetchBarriers());
    EXPECT_TRUE(NoGLError());
}

TEST_F(ComputeGLESTest, ConstantBuffersProgramsAndCopies)
{
    const uint32_t sizes[2] = {16, 64};
    void* ids[2] = {};
    m_Device->CreateComputeConstantBuffers(2, sizes, ids);
    EXPECT_NE(nullptr, ids[0]);
    EXPECT_NE(nullptr, ids[1]);
    EXPECT_NE(ids[0], ids[1]);
    m_Device->DestroyComputeConstantBuffers(2, ids);
    // Destroying also writes null back into the caller's array.
    EXPECT_EQ(nullptr, ids[0]);

    {
        LogCapture log;
        // A compute shader has to declare its local size before a program can link. This one does
        // not, so creation returns null and logs the error once.
        const char* unlinked = "#version 310 es\nvoid main() {}\n";
        EXPECT_EQ(nullptr,
                  m_Device->CreateComputeProgram(reinterpret_cast<const uint8_t*>(unlinked), std::strlen(unlinked)));
        EXPECT_EQ(1, log.Count("ERROR: Unable to link compute shader!"));
    }

    // Sizes are in bytes: 16 hold four floats and 32 hold eight.
    GfxBuffer* small = Buffer(901, 16);
    GfxBuffer* large = Buffer(902, 32);
    GfxBuffer* same = Buffer(903, 16);
    const float a[4] = {1, 2, 3, 4}, b[8] = {9, 9, 9, 9, 9, 9, 9, 9};
    m_Device->SetComputeBufferData(small, a, 16, 0);
    m_Device->SetComputeBufferData(large, b, 32, 0);
    m_Device->SetComputeBufferData(same, b, 16, 0);
    m_Device->CopyBuffer(small, large);
    EXPECT_EQ(9.0f, Floats(large, 8)[0]) << "sizes differ: nothing copied";
    // With equal sizes the copy goes through, and 1 to 4 replace the nines.
    m_Device->CopyBuffer(small, same);
    EXPECT_EQ((std::vector<float>{1, 2, 3, 4}), Floats(same, 4));
    EXPECT_EQ(small, m_Device->FindComputeBuffer(901));
    EXPECT_TRUE(NoGLError());
}

// SetComputeUniform takes a size in bytes and compares it in floats: the array of four vec4 wants
// 16. With more, the first 16 are used and the rest is dropped; with fewer, the call changes
// nothing. Both cases log a message.
TEST_F(ComputeGLESTest, LooseUniformsTakeTheExpectedCountOnly)
{
    ComputeShaderKernel kernel;
    dynamic_array<ComputeLooseUniform> uniforms(kMemTempAlloc);
    void* program = Program(kUniformKernel, kernel, &uniforms);
    ASSERT_NE(nullptr, program);
    // Points into the uniforms array, which therefore must stay alive and unchanged while values
    // is in use.
    const ComputeLooseUniform* values = nullptr;
    for (const ComputeLooseUniform& u : uniforms)
        if (u.name == GetPropertyID("_Values"))
            values = &u;
    ASSERT_NE(nullptr, values);
    // Counts vec4 elements, not floats.
    EXPECT_EQ(4, values->arrayCount);
    // 64 bytes take four vec4, one from each of the four invocations in the group.
    GfxBuffer* output = Buffer(911, 64);
    ComputeKernelBindings bindings;
    bindings.bufferCount = 1;
    bindings.buffers[0] = 911;
    // Falls back to 0, the binding written in the kernel's source.
    bindings.bufferBindPoints[0] = kernel.inBuffers.empty() ? 0 : kernel.inBuffers[0].bindPoint;

    float twenty[20];
    for (int i = 0; i < 20; ++i)
        twenty[i] = float(i);
    LogCapture log;
    // 80 bytes are 20 floats; 0 to 15 fit and 16 to 19 are discarded.
    m_Device->SetComputeUniform(program, values, sizeof(twenty), twenty);
    EXPECT_EQ(1, log.Count("ComputeShader: Trying to set uniform with 20 elements whereas only 16 were expected. The "
                           "excess data is being discarded."));
    m_Device->UpdateComputeResources(&bindings);
    m_Device->DispatchComputeProgram(program, 1, 1, 1);
    std::vector<float> read = Floats(output, 16);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(float(i), read[size_t(i)]) << i;

    const float twelve[12] = {50, 50, 50, 50, 50, 50, 50, 50, 50, 50, 50, 50};
    // 48 bytes are 12 floats, four short of the array.
    m_Device->SetComputeUniform(program, values, sizeof(twelve), twelve);
    EXPECT_EQ(1, log.Count("ComputeShader: Trying to set uniform with 12 elements whereas 16 were expected. Could not "
                           "set uniform."));
    m_Device->UpdateComputeResources(&bindings);
    m_Device->DispatchComputeProgram(program, 1, 1, 1);
    EXPECT_EQ(15.0f, Floats(output, 16)[15]) << "the earlier values stay";
    EXPECT_TRUE(NoGLError());
}

// The kernel samples at 0.4 of a width of two texels, which is position 0.8. Between the centres
// at 0.5 and 1.5 that is 30 % of the way, so bilinear filtering gives 0.7 red and 0.3 blue, while
// point filtering picks the first texel alone.
TEST_F(ComputeGLESTest, ATextureIsSampledThroughTheSamplerTheKernelNames)
{
    // Red and blue texels, filtered bilinearly by their own settings.
    const uint8_t texels[8] = {255, 0, 0, 255, 0, 0, 255, 255};
    const TextureID texture = Upload(2, 1, kFormatRGBA8_UNorm, texels);
    // Bilinear here and point in the built-in sampler: the result shows which of the two was used.
    m_Device->SetTextureParams(texture, 2, kTexFilterBilinear, kTexWrapClamp, kTexWrapClamp, kTexWrapClamp, 1, 0.0f);
    ComputeShaderKernel kernel;
    void* program = Program(kSampleKernel, kernel);
    ASSERT_NE(nullptr, program);
    ASSERT_EQ(1u, kernel.textures.size());
    GfxBuffer* output = Buffer(921, 16);

    ComputeKernelBindings bindings;
    bindings.textureCount = 1;
    bindings.textureIDs[0] = texture;
    bindings.textureDimensions[0] = 2;
    bindings.textureBindPoints[0] = kernel.textures[0].bindPoint;
    // A built-in sampler applies only when it names this same slot, which the cases below match or
    // miss on purpose.
    bindings.samplerBindPoints[0] = kernel.textures[0].samplerBindPoint;
    bindings.bufferCount = 1;
    bindings.buffers[0] = 921;
    bindings.bufferBindPoints[0] = kernel.inBuffers.empty() ? 0 : kernel.inBuffers[0].bindPoint;
    // Point filtering, clamped on every axis: filter in bits 0-1, the wrap modes in 2-3, 4-5 and 6-7.
    const uint32_t pointClamp = kTexFilterNearest | kTexWrapClamp << 2 | kTexWrapClamp << 4 | kTexWrapClamp << 6;
    struct Case
    {
        int32_t samplers;
        int32_t samplerBindPoint;
        float red, blue;
    };
    // Through the named sampler: the first texel. Without one, or naming another slot: the texture's own
    // filtering mixes 70 % of the first with 30 % of the second.
    const Case cases[] = {{1, kernel.textures[0].samplerBindPoint, 1.0f, 0.0f},
                          {0, kernel.textures[0].samplerBindPoint, 0.7f, 0.3f},
                          {1, kernel.textures[0].samplerBindPoint + 1, 0.7f, 0.3f},
                          {1, kernel.textures[0].samplerBindPoint, 1.0f, 0.0f}};
    // The last case repeats the first, after two that use the texture's own filtering, so a
    // sampler or its absence must not carry over from one dispatch to the next.
    for (const Case& c : cases)
    {
        // The sampler entry is filled in for every case; with a count of 0 it must be ignored.
        bindings.builtinSamplerCount = c.samplers;
        bindings.builtinSamplers[0] = ComputeShaderBuiltinSampler{pointClamp, c.samplerBindPoint};
        m_Device->UpdateComputeResources(&bindings);
        m_Device->DispatchComputeProgram(program, 1, 1, 1);
        const std::vector<float> read = Floats(output, 4);
        // The tolerance allows for the rounding of the filter weights and stays far below the 0.3
        // that separates the two outcomes.
        EXPECT_NEAR(c.red, read[0], 0.02f) << c.samplers << " " << c.samplerBindPoint;
        EXPECT_NEAR(c.blue, read[2], 0.02f) << c.samplers << " " << c.samplerBindPoint;
    }
    EXPECT_TRUE(NoGLError());
}

// Starting at 3, the four invocations draw 3, 4, 5 and 6 from the counter in some order. They
// write 103 to 106 at those indices and leave the counter at 7.
TEST_F(ComputeGLESTest, ACounterBoundInTheSharedBufferIsCopiedFromThere)
{
    ComputeShaderKernel kernel;
    void* program = Program(kCounterKernel, kernel);
    ASSERT_NE(nullptr, program);
    ASSERT_EQ(1u, kernel.inBuffers.size());
    EXPECT_EQ(0, kernel.inBuffers[0].resourceWords[0]) << "counter binding";
    EXPECT_EQ(8, kernel.inBuffers[0].resourceWords[1]) << "counter offset";
    GfxBuffer* data = Buffer(921, 64, 0x50);
    GfxBuffer* count = Buffer(922, 16);
    // Set before the buffer is bound, so the bind has to carry this value into the shared buffer.
    m_Device->SetComputeBufferCounterValue(data, 3);

    ComputeKernelBindings bindings;
    bindings.bufferCount = 1;
    bindings.buffers[0] = 921;
    bindings.bufferBindPoints[0] = kernel.inBuffers[0].bindPoint;
    // The counter's byte offset goes into the upper 32 bits and its binding into the lower, the
    // same 8 and 0 the kernel reports above.
    bindings.bufferWords[0] = int64_t((uint64_t(8) << 32) | 0);
    m_Device->UpdateComputeResources(&bindings);
    ASSERT_NE(nullptr, m_Device->GetSharedCounterBuffer());
    // Counters take four bytes each, so offset 8 is slot 2.
    EXPECT_EQ(data, m_Device->GetCounterSlot(2));
    m_Device->DispatchComputeProgram(program, 1, 1, 1);

    const uint32_t zero[4] = {};
    m_Device->SetComputeBufferData(count, zero, 16, 0);
    // The 4 is a byte offset into the destination, so the count arrives in its second word.
    m_Device->CopyComputeBufferCount(data, count, 4);
    std::vector<uint32_t> counted(4, 0);
    m_Device->GetComputeBufferData(count, counted.data(), 16, 0);
    EXPECT_EQ(7u, counted[1]) << "3 before, four increments in the shared buffer";
    std::vector<uint32_t> items(16, 0);
    m_Device->GetComputeBufferData(data, items.data(), 64, 0);
    for (uint32_t n = 3; n < 7; ++n)
        EXPECT_EQ(n + 100, items[n]) << n;

    // An offset past the shared buffer is refused.
    LogCapture log;
    // Only the offset changes, from 8 to 1024; the binding in the lower half stays 0.
    bindings.bufferWords[0] = int64_t((uint64_t(1024) << 32) | 0);
    m_Device->UpdateComputeResources(&bindings);
    EXPECT_EQ(1, log.Count("outside the shared counter buffer"));
    EXPECT_TRUE(NoGLError());
}

// OpenGL ES has no sRGB format among those an image unit accepts, so the texture is bound through
// a view with a linear format. The view is made at the first bind and used again by the second.
TEST_F(ComputeGLESTest, AnSRGBTextureIsBoundAsImageThroughOneLinearView)
{
    std::vector<uint8_t> zero(4 * 4 * 4, 0);
    const TextureID srgb = Upload(4, 4, kFormatRGBA8_SRGB, zero.data());
    // Created after the upload, so only the calls of the two binds are counted.
    GLCallCounter calls(m_Device->GetApi());
    m_Device->BindTextureAsImage(srgb, 0, 0);
    m_Device->BindTextureAsImage(srgb, 0, 0);
    EXPECT_EQ(1, calls.Count("glTextureView"));
    EXPECT_EQ(2, calls.Count("glBindImageTexture"));

    // A reference to the caps the device itself consults, so the change below takes effect at once
    // and has to be undone.
    GraphicsCaps& caps = GetGraphicsCaps();
    const bool saved = caps.gles.hasTextureView;
    caps.gles.hasTextureView = false;
    // The first texture already owns a view; a new one is needed to reach the path without view
    // support.
    const TextureID other = Upload(4, 4, kFormatRGBA8_SRGB, zero.data());
    calls.Reset();
    m_Device->BindTextureAsImage(other, 0, 0);
    caps.gles.hasTextureView = saved;
    EXPECT_EQ(0, calls.Count("glTextureView"));
    // Without views the bind is left out altogether; the sRGB format is not handed to the driver.
    EXPECT_EQ(0, calls.Count("glBindImageTexture"));
    EXPECT_TRUE(NoGLError());
}
} // namespace computegles
} // namespace
