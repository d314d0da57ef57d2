/*
 * Checks which texture and sampler calls reach the render encoder and what the binding tables hold
 * afterwards. A case sets bindings through Bind or directly through Textures().SetTexture, and
 * CallsAtNextDraw then flushes them and returns the recorded calls as text. A flush uses up the
 * pending changes, so a second flush in the same case shows only what changed since the first.
 * Textures 5 and 6 and an open render encoder come from SetUp, and stage 2 is the fragment stage.
 */
#include "Runtime/GfxDevice/metal/Tests/MetalTextureTestFixture.h"

#include "Runtime/GfxDevice/GpuProgramParameters.h"

#include <string>

namespace
{
// The encoder calls of texture and sampler binding.
MTLRecordingFilter BindingCalls()
{
    // Calls outside this list are left out of the recording, so an empty result means that no
    // binding was sent, not that the encoder was idle.
    return MTLRecorder::Selectors(
        {"setFragmentTexture:atIndex:", "setFragmentTextures:withRange:", "setVertexTexture:atIndex:",
         "setVertexTextures:withRange:", "setFragmentSamplerState:atIndex:", "setFragmentSamplerStates:withRange:",
         "setVertexSamplerState:atIndex:", "setVertexSamplerStates:withRange:"});
}

// Gives one line per call: the selector, a space and the last argument. In the listed selectors
// that argument is the index or the range, so the text shows where something was bound but not
// which object.
std::string Joined(const std::vector<MTLRecordedCall>& calls)
{
    std::string text;
    for (const MTLRecordedCall& call : calls)
        text += call.selector + " " + (call.arguments.empty() ? "" : call.arguments.back().ToString()) + "\n";
    return text;
}
} // namespace

class MetalTextureBindingTest : public MetalTextureTest
{
protected:
    void SetUp() override
    {
        // Has to run first: it creates m_Env, which Device() and Context() dereference.
        MetalTextureTest::SetUp();
        UploadFilled(5, 0x10);
        UploadFilled(6, 0x20);
        // Opening an encoder can itself send bindings, so it happens here, ahead of the recordings
        // the cases make.
        Context().EnsureRenderEncoder();
    }
    // A samplerIndex of -1 binds the texture without a sampler, so no sampler call follows.
    void Bind(int32_t stage, int32_t textureIndex, int32_t samplerIndex, TextureID id)
    {
        const GfxTextureBinding binding = {textureIndex, samplerIndex, 0, id};
        Device().SetTextures(stage, 1, &binding);
    }
    // What the device hands the encoder before a draw.
    std::string CallsAtNextDraw()
    {
        // Covers the flush alone. The calls are turned into text while the recording is still
        // alive.
        MetalRecording recording(BindingCalls());
        Metal().FlushDrawBindings();
        return Joined(MTLRecorder::Calls());
    }
};

TEST_F(MetalTextureBindingTest, AnUnchangedBindingReachesTheEncoderOnce)
{
    Bind(2, 0, 0, 5);
    EXPECT_EQ("setFragmentTexture:atIndex: 0\nsetFragmentSamplerState:atIndex: 0\n", CallsAtNextDraw());
    // Same index, same sampler index, same ID: nothing is pending, and the next flush sends no
    // call.
    Bind(2, 0, 0, 5);
    EXPECT_EQ("", CallsAtNextDraw());
}

TEST_F(MetalTextureBindingTest, NewSamplerSettingsApplyWhenTheTextureIsBoundAgain)
{
    Bind(2, 0, 0, 5);
    CallsAtNextDraw();
    MTLSamplerState* before = Textures().GetBoundSampler(2, 0);
    // Changes the settings of texture 5 but not its binding, so the sampler already bound stays in
    // place until the next SetTextures.
    Device().SetTextureParams(5, 2, 1, 1, 1, 1, 0, 0.0f);
    EXPECT_EQ("", CallsAtNextDraw());
    EXPECT_EQ(before, Textures().GetBoundSampler(2, 0));
    // Binding again looks the sampler up anew. The texture itself is unchanged, so only the
    // sampler call goes out.
    Bind(2, 0, 0, 5);
    EXPECT_EQ("setFragmentSamplerState:atIndex: 0\n", CallsAtNextDraw());
    EXPECT_NE(before, Textures().GetBoundSampler(2, 0));
}

TEST_F(MetalTextureBindingTest, TwoIndicesGoOutAsOneRangeAndANewEncoderGetsThemAgain)
{
    Bind(2, 3, -1, 5);
    Bind(2, 7, -1, 6);
    // The range runs from the lowest to the highest index set: 3 to 7 is 7 - 3 + 1 = 5 entries,
    // with the unset indices 4 to 6 sent as null.
    EXPECT_EQ("setFragmentTextures:withRange: {3, 5}\n", CallsAtNextDraw());

    // The next encoder is filled from everything set since the last reset, without a new SetTextures.
    Context().EndRenderEncoder();
    {
        // Recording starts before the encoder opens because the bindings are sent during the
        // opening, not at a later flush.
        MetalRecording recording(BindingCalls());
        Context().EnsureRenderEncoder();
        EXPECT_EQ("setFragmentTextures:withRange: {3, 5}\n", Joined(MTLRecorder::Calls()));
    }
    const MTLStageBindings& fragment = Context().GetRenderEncoder()->FragmentBindings();
    EXPECT_EQ(Textures().GetTexture(5), fragment.textures[3].get());
    EXPECT_EQ(Textures().GetTexture(6), fragment.textures[7].get());
    EXPECT_EQ(nullptr, fragment.textures[4].get());
    // Opening the encoder already sent everything, so nothing is left for the draw.
    EXPECT_EQ("", CallsAtNextDraw());
}

TEST_F(MetalTextureBindingTest, TheMipFlagKeepsEqualSamplersApartInTheCache)
{
    // The full chain of a 4 x 4 texture with 4 bytes per pixel: (16 + 4 + 1) * 4 = 84 bytes.
    std::vector<uint8_t> chain(size_t(GetMipChainSize(4, 4, 4)), 0);
    Upload2D(7, 4, chain.data(), 4, 4, 3);
    // Both textures get the same settings, which leaves having mips as the only difference between
    // their samplers.
    for (TextureID id : {TextureID(5), TextureID(7)})
        Device().SetTextureParams(id, 2, 1, 0, 0, 0, 0, 0.0f);
    Bind(2, 0, 0, 5);
    Bind(2, 1, 1, 7);
    EXPECT_EQ(2u, Textures().GetSamplerCacheSize());
    MTLSamplerState* flat = Textures().GetBoundSampler(2, 0);
    MTLSamplerState* mipped = Textures().GetBoundSampler(2, 1);
    ASSERT_NE(flat, mipped);
    // The two states agree in label and filters, so the cache must tell them apart by the key and
    // not by these descriptor fields.
    for (MTLSamplerState* state : {flat, mipped})
    {
        EXPECT_EQ("Sampler_flt1_wrap000", state->Descriptor().label());
        EXPECT_EQ(MTLSamplerMinMagFilterLinear, state->Descriptor().minFilter());
        EXPECT_EQ(MTLSamplerMipFilterNearest, state->Descriptor().mipFilter());
    }
}

TEST_F(MetalTextureBindingTest, SamplerKeysBecomeTheirDescriptors)
{
    struct Case
    {
        MetalSamplerKey key;
        MTLSamplerMinMagFilter minMag;
        MTLSamplerMipFilter mip;
        MTLSamplerAddressMode s, t, r;
        NSUInteger anisotropy;
        const char* label;
    };
    // The first key number picks the filters: 0 is nearest throughout, 1 is linear with nearest
    // mips, 2 is linear throughout. The next three are the wrap modes, where 2 and 3 both give
    // mirror repeat. The fifth is the anisotropy, held to 1..16: 0 becomes 1, 40 becomes 16 and 4
    // stays 4.
    const Case cases[] = {
        {{0, 0, 1, 2, 0, 0}, MTLSamplerMinMagFilterNearest, MTLSamplerMipFilterNearest, MTLSamplerAddressModeRepeat,
         MTLSamplerAddressModeClampToEdge, MTLSamplerAddressModeMirrorRepeat, 1, "Sampler_flt0_wrap012"},
        {{2, 3, 3, 3, 40, 0}, MTLSamplerMinMagFilterLinear, MTLSamplerMipFilterLinear,
         MTLSamplerAddressModeMirrorRepeat, MTLSamplerAddressModeMirrorRepeat, MTLSamplerAddressModeMirrorRepeat, 16,
         "Sampler_flt2_wrap333"},
        {{1, 1, 1, 1, 4, 0}, MTLSamplerMinMagFilterLinear, MTLSamplerMipFilterNearest,
         MTLSamplerAddressModeClampToEdge, MTLSamplerAddressModeClampToEdge, MTLSamplerAddressModeClampToEdge, 4,
         "Sampler_flt1_wrap111"},
    };
    for (const Case& c : cases)
    {
        MTLSamplerState* state = Textures().GetSamplerState(c.key);
        ASSERT_NE(nullptr, state) << c.label;
        const MTLSamplerDescriptor& d = state->Descriptor();
        EXPECT_EQ(c.minMag, d.minFilter()) << c.label;
        EXPECT_EQ(c.minMag, d.magFilter()) << c.label;
        EXPECT_EQ(c.mip, d.mipFilter()) << c.label;
        EXPECT_EQ(c.s, d.sAddressMode()) << c.label;
        EXPECT_EQ(c.t, d.tAddressMode()) << c.label;
        EXPECT_EQ(c.r, d.rAddressMode()) << c.label;
        EXPECT_EQ(c.anisotropy, d.maxAnisotropy()) << c.label;
        EXPECT_EQ(c.label, d.label());
        // A second lookup with an equal key returns the cached object, not a new one.
        EXPECT_EQ(state, Textures().GetSamplerState(c.key));
    }
}

TEST_F(MetalTextureBindingTest, SamplersGoOneCallPerIndexOnNVIDIA)
{
    for (const bool nvidia : {false, true})
    {
        MTLDeviceFacts facts;
        if (nvidia)
            facts.name = "NVIDIA Stand-in";
        // Replaces the device made in SetUp, so the texture and the encoder have to be made again.
        // The device name is all that differs between the two rounds.
        Start(facts);
        UploadFilled(5, 0x10);
        Context().EnsureRenderEncoder();
        Bind(2, 0, 0, 5);
        Bind(2, 1, 1, 5);
        Bind(2, 2, 2, 5);
        // Only the samplers are split into single calls; the textures go out as one range on both
        // devices.
        EXPECT_EQ(nvidia ? "setFragmentTextures:withRange: {0, 3}\nsetFragmentSamplerState:atIndex: 0\n"
                           "setFragmentSamplerState:atIndex: 1\nsetFragmentSamplerState:atIndex: 2\n"
                         : "setFragmentTextures:withRange: {0, 3}\nsetFragmentSamplerStates:withRange: {0, 3}\n",
                  CallsAtNextDraw())
            << nvidia;
    }
}

TEST_F(MetalTextureBindingTest, ARandomWriteAtAMipBindsAOneLevelViewOfAWritableTexture)
{
    MTLTextureDescriptor* descriptor =
        MTLTextureDescriptor::texture2DDescriptorWithPixelFormat(MTLPixelFormatRGBA8Unorm, 16, 16, true);
    descriptor->setUsage(MTLTextureUsage(MTLTextureUsageShaderRead | MTLTextureUsageShaderWrite));
    // The new texture is already owned by the caller, so the reference is adopted without another
    // retain.
    StrongRef<MTLTexture> writable = StrongRef<MTLTexture>::Adopt(m_Env->layer().device()->newTextureWithDescriptor(descriptor));
    Device().RegisterNativeTexture(8, writable.get());

    // The arguments are stage, texture index, sampler index, mip and ID. Mip 2 of the 16 x 16
    // texture is its 4 x 4 level.
    ASSERT_TRUE(Textures().SetTexture(0, 0, -1, 2, 8));
    MTLTexture* view = Textures().GetBoundTexture(0, 0);
    ASSERT_NE(nullptr, view);
    EXPECT_EQ(writable.get(), view->parentTexture());
    EXPECT_EQ(2u, view->parentRelativeLevel());
    EXPECT_EQ(1u, view->mipmapLevelCount());

    // Without shader-write usage the whole texture is bound.
    ASSERT_TRUE(Textures().SetTexture(0, 1, -1, 2, 5));
    EXPECT_EQ(Textures().GetTexture(5), Textures().GetBoundTexture(0, 1));
    // Clears the bindings of stage 0, the view among them, while `writable` still holds the parent
    // texture.
    Textures().ResetStages(0, 0);
    Device().UnregisterNativeTexture(8);
}

TEST_F(MetalTextureBindingTest, MissingTexturesBindNothingForIDZeroAndTheDefaultOtherwise)
{
    // ID 0 means no texture: the call returns false and the slot stays empty. An unknown ID such
    // as 99 below returns true and binds the default.
    EXPECT_FALSE(Textures().SetTexture(2, 0, 0, -1, 0));
    EXPECT_EQ(nullptr, Textures().GetBoundTexture(2, 0));
    EXPECT_EQ("", CallsAtNextDraw());

    EXPECT_TRUE(Textures().SetTexture(2, 0, 0, -1, 99));
    MTLTexture* fallback = Textures().GetBoundTexture(2, 0);
    ASSERT_NE(nullptr, fallback);
    EXPECT_EQ(MTLPixelFormatRGBA8Unorm, fallback->pixelFormat());
    EXPECT_EQ(4u, fallback->width());
    EXPECT_EQ(4u, fallback->height());
    // 4 * 4 * 4 = 64 zero bytes, so the default reads as transparent black.
    EXPECT_EQ(std::vector<uint8_t>(64, 0), Bytes(fallback));
    // Clamped point sampling.
    const MTLSamplerDescriptor& sampler = Textures().GetBoundSampler(2, 0)->Descriptor();
    EXPECT_EQ(MTLSamplerMinMagFilterNearest, sampler.minFilter());
    EXPECT_EQ(MTLSamplerAddressModeClampToEdge, sampler.sAddressMode());

    LogCapture log;
    EXPECT_TRUE(Textures().SetTexture(2, 1, -1, -1, 0x100000));
    EXPECT_EQ(1, log.Count("Resource ID out of range in GetResource"));
    // The ID out of range gets the very object that ID 99 got: the default texture is shared.
    EXPECT_EQ(fallback, Textures().GetBoundTexture(2, 1));
}

TEST_F(MetalTextureBindingTest, IndicesPastTheTablesAreRefused)
{
    LogCapture log;
    // Texture indices run from 0 to 63 and sampler indices from 0 to 31. 64 and 32 are the first
    // values refused, and 63 with 31 is accepted below.
    EXPECT_FALSE(Textures().SetTexture(2, 64, -1, -1, 5));
    // A bad sampler index refuses the whole binding, so texture index 0 of stage 1 stays empty
    // although it is valid.
    EXPECT_FALSE(Textures().SetTexture(1, 0, 32, -1, 5));
    EXPECT_EQ(2, log.Count("Metal: texture binding out of range"));
    EXPECT_EQ(nullptr, Textures().GetBoundTexture(1, 0));
    EXPECT_TRUE(Textures().SetTexture(2, 63, 31, -1, 5));
    EXPECT_EQ(Textures().GetTexture(5), Textures().GetBoundTexture(2, 63));
    Textures().ResetStages(2, 2);
}
