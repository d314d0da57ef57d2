// The Metal interface of native plug-ins: both identifiers, the command buffer and encoder it hands out, and
// the textures behind render surfaces.

#include "Runtime/GfxDevice/metal/Tests/MetalDrawTestFixture.h"

#include "Runtime/GfxDevice/metal/GfxDeviceMetal.h"
#include "Runtime/GfxDevice/metal/MetalPluginInterface.h"
#include "Runtime/GfxDevice/metal/RenderSurfaceMetal.h"
#include "Runtime/Misc/PlatformShell.h"

#include <cstring>

namespace
{
// Looks the interface up by identifier, as a plug-in does, and compares its answers with the
// device context and the surfaces behind the handles. The platform's drawable callback is a plain
// function pointer and cannot reach a fixture object, so the texture it hands out and its call
// count are static. A test sets both before installing the callback and restores the saved
// platform shell afterwards, since the shell is global. Command buffer, encoder and pass
// descriptor are checked in the order a frame creates them.
class MetalPluginInterfaceTest : public MetalDrawTest
{
protected:
    // Null when there is no interface table; callers assert on the result before they call through
    // it.
    static const MetalPluginInterface* Find(const PluginInterfaceID& id)
    {
        const PluginInterfaceTable* registry = GetPluginInterfaceTable();
        return registry != nullptr ? static_cast<const MetalPluginInterface*>(registry->FindInterface(id)) : nullptr;
    }
    // Borrowed from a surface of the running test; no reference is held here.
    static MTLTexture* s_Drawable;
    static int s_Acquired;
    // Counting the calls lets the test tell a fresh acquisition from an answer taken from the
    // surface.
    static MTLTexture* AcquireDrawable(void*)
    {
        ++s_Acquired;
        return s_Drawable;
    }
};
MTLTexture* MetalPluginInterfaceTest::s_Drawable = nullptr;
int MetalPluginInterfaceTest::s_Acquired = 0;

TEST_F(MetalPluginInterfaceTest, BothIdentifiersAnswerTablesOfTheSameTenFunctions)
{
    const MetalPluginInterface* first = Find(kPluginMetalInterfaceID);
    const MetalPluginInterface* second = Find(kPluginMetalInterfaceV2ID);
    ASSERT_NE(nullptr, first);
    ASSERT_NE(nullptr, second);
    // With exactly ten pointers and no padding, the byte comparison and the walk over the table as
    // an array below are valid.
    static_assert(sizeof(MetalPluginInterface) == 10 * sizeof(void*));
    // Compares the contents; the two identifiers may well answer different addresses.
    EXPECT_EQ(0, std::memcmp(first, second, sizeof(MetalPluginInterface)));
    const void* const* functions = reinterpret_cast<const void* const*>(first);
    for (int i = 0; i < 10; ++i)
        EXPECT_NE(nullptr, functions[i]) << i;
    EXPECT_EQ(Metal().GetMTLDevice(), first->GetMetalDevice());
    EXPECT_NE(nullptr, first->GetMetalBundle());
}

TEST_F(MetalPluginInterfaceTest, TheCommandBufferAskedForWhenThereIsNoneIsTheOneTheNextDrawUses)
{
    const MetalPluginInterface* metal = Find(kPluginMetalInterfaceID);
    ASSERT_NE(nullptr, metal);
    // Ends the current frame, so the context has no command buffer and the interface must create
    // one. Passing false to the context only looks and creates nothing.
    RunFrame();
    ASSERT_EQ(nullptr, Context().GetCommandBuffer(false));
    MTLCommandBuffer* handed = metal->GetCurrentCommandBuffer();
    ASSERT_NE(nullptr, handed);
    // Asking for the command buffer opens no encoder, so there is no pass to describe yet either.
    EXPECT_EQ(nullptr, metal->GetCurrentRenderEncoder());
    EXPECT_EQ(nullptr, metal->CopyCurrentRenderPassDescriptor());
    SetDrawPrograms({1, 1, 1, 1}, {1, 1, 1, 1});
    Draw(Triangle());
    // Had the draw made its own command buffer, a plug-in's commands would land in a different one
    // from the device's.
    EXPECT_EQ(handed, Context().GetCommandBuffer(false));
    MTLRenderCommandEncoder* encoder = metal->GetCurrentRenderEncoder();
    EXPECT_EQ(Context().GetRenderEncoder(), encoder);
    MTLRenderPassDescriptor* copy = metal->CopyCurrentRenderPassDescriptor();
    ASSERT_NE(nullptr, copy);
    // The plug-in gets a copy, so changing it cannot alter the device's own pass. The caller owns
    // the copy and has to release it.
    EXPECT_NE(Context().GetRenderPassDescriptor(), copy);
    EXPECT_EQ(m_Target->mainTexture, copy->colorAttachments()->objectAtIndexedSubscript(0)->texture());
    ::Release(copy);
    // Ending the encoder ends the pass and makes the back buffer the target.
    metal->EndCurrentRenderEncoder();
    EXPECT_FALSE(Context().IsRenderEncoderOpen());
    EXPECT_NE(static_cast<RenderSurfaceBase*>(m_Target), Context().GetSetup().color[0]);
    // Runs the frame to its end, so the handed-out command buffer is also shown to be submitted
    // properly.
    RunFrame();
}

TEST_F(MetalPluginInterfaceTest, SurfaceTexturesAcquireAPendingDrawableAndAnswerNilForTheOtherKind)
{
    const MetalPluginInterface* metal = Find(kPluginMetalInterfaceID);
    ASSERT_NE(nullptr, metal);
    PlatformShell shell = GetPlatformShell();
    const PlatformShell saved = shell;
    shell.metalAcquireDrawable = &AcquireDrawable;
    SetPlatformShell(shell);
    // Exists only to supply a real texture that the callback can hand out as the drawable.
    RenderSurfaceMetal* drawableSource = m_Env->MakeColorSurface(MTLPixelFormatBGRA8Unorm, 4, 4);
    s_Drawable = drawableSource->mainTexture;
    s_Acquired = 0;

    // A single-sample back buffer whose drawable is pending: it becomes the main texture; nothing is resolved.
    RenderSurfaceMetal* color = m_Env->MakeColorSurface(MTLPixelFormatBGRA8Unorm, 4, 4);
    color->colorSurface = 1;
    int displaySurface = 0;
    // A non-null display surface makes the drawable pending; acquiring sets it back to null, which
    // is why it happens once.
    color->displaySurface = &displaySurface;
    // The answer is null as nothing is resolved, yet the query itself already acquires the
    // drawable.
    EXPECT_EQ(nullptr, metal->GetRenderSurfaceResolvedTexture(metal->GetRenderSurfaceFromHandle(color)));
    EXPECT_EQ(1, s_Acquired);
    EXPECT_EQ(nullptr, color->displaySurface);
    EXPECT_EQ(s_Drawable, color->mainTexture);
    EXPECT_EQ(s_Drawable, metal->GetRenderSurfaceTexture(color));
    // The texture query in between found the drawable already in place and did not call the
    // platform again.
    EXPECT_EQ(1, s_Acquired);
    EXPECT_EQ(nullptr, metal->GetRenderSurfaceStencilTexture(color));

    RenderSurfaceMetalDepth* depth = m_Env->MakeDepthSurface(4, 4, MTLPixelFormatDepth32Float_Stencil8);
    EXPECT_EQ(nullptr, metal->GetRenderSurfaceResolvedTexture(depth));
    MTLTexture* stencil = metal->GetRenderSurfaceStencilTexture(depth);
    ASSERT_NE(nullptr, stencil);
    // Depth and stencil share one texture in this combined format.
    EXPECT_EQ(metal->GetRenderSurfaceTexture(depth), stencil);
    // Restored before the static texture is cleared, so the callback cannot be reached while it
    // has nothing to hand out.
    SetPlatformShell(saved);
    s_Drawable = nullptr;
}
} // namespace
