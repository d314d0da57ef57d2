/*
 * Fills the global pass context, copies it into a private one and changes the copy, to show that
 * properties, keywords and plain fields are carried over and then stay independent.
 */
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"
#include "Runtime/Shaders/ShaderPassContext.h"

#include <gtest/gtest.h>

namespace
{
// Gives -1 for a property that is missing, so the tests must not store -1 as a real value.
float FloatOf(const ShaderPassContext& context, int32_t name)
{
    const int32_t index = context.m_Properties.FindPropertyIndex(name, kShaderPropFloat);
    return index < 0 ? -1.0f : context.m_Properties.GetFloat(index);
}

TEST(ShaderPassContextTest, PrivateCopyChangesLeaveTheGlobalContextAlone)
{
    ASSERT_EQ(nullptr, GetGlobalPassContextPtr());
    CreateGlobalPassContext();
    ShaderPassContext& global = GetGlobalPassContext();
    EXPECT_TRUE(global.m_AllowStencilState);
    EXPECT_TRUE(global.m_Keywords.IsEmpty());

    const int32_t glow = GetPropertyID("_PassContextGlow");
    const int32_t fade = GetPropertyID("_PassContextFade");
    global.m_Properties.SetFloat(glow, 2.0f);
    global.m_Keywords.Enable(7);
    global.m_LeadingValue = 11;
    global.m_AllowStencilState = false;

    ShaderPassContext copy;
    // Set before the copy, so that its absence afterwards shows CopyFrom replaces the properties
    // and does not merge them.
    copy.m_Properties.SetFloat(fade, 9.0f);
    copy.CopyFrom(global);
    EXPECT_EQ(11, copy.m_LeadingValue);
    EXPECT_EQ(global.m_Keywords, copy.m_Keywords);
    EXPECT_FALSE(copy.m_AllowStencilState);
    EXPECT_EQ(2.0f, FloatOf(copy, glow));
    // The copy replaced what the private context held.
    EXPECT_EQ(-1.0f, FloatOf(copy, fade));

    copy.m_Properties.SetFloat(glow, 5.0f);
    copy.m_Properties.SetFloat(fade, 1.0f);
    copy.m_Keywords.Enable(300);
    EXPECT_EQ(2.0f, FloatOf(global, glow));
    EXPECT_EQ(-1.0f, FloatOf(global, fade));
    EXPECT_FALSE(global.m_Keywords.IsEnabled(300));

    // The context is global, and the next run of this test expects to start without one.
    DestroyGlobalPassContext();
    EXPECT_EQ(nullptr, GetGlobalPassContextPtr());
}
} // namespace
