// Compute kernels found through the script class: the index of a kernel, and the exception for a name no
// kernel has.

#include "Runtime/Export/Graphics/ComputeShaderBindings.h"
#include "Runtime/Export/Graphics/Tests/ScriptGraphicsTestSupport.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "Runtime/Shaders/ComputeShader.h"
#include "ScriptAPI/Core/ComputeShader.h"

#include <gtest/gtest.h>

namespace
{
// Adds nothing to the shared fixture; it gives these tests their own suite name.
class ComputeShaderScriptApiTest : public scriptgraphics::ScriptGraphicsTest
{
};

TEST_F(ComputeShaderScriptApiTest, FindKernelAnswersTheIndexOrRaisesForAMissingName)
{
    // The shader is produced directly as a native object, without a source, so its kernels are
    // filled in by hand below.
    auto* native = static_cast<::ComputeShader*>(Object::Produce(
        TypeOf<::ComputeShader>(), TypeOf<::ComputeShader>(), kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
    for (const char* name : {"First", "Second"})
    {
        ComputeShaderVariant& variant = native->GetActiveVariant();
        // A kernel's index is its position in this vector: "First" is appended before "Second",
        // which gives the expected answer 1.
        variant.kernels.emplace_back().name = GetPropertyID(name);
    }
    // The static casts check no types, so the assertion that follows catches a null wrapper only.
    auto* script =
        static_cast<ZorvaEngine::ComputeShader*>(reinterpret_cast<Tarvik::Object*>(ScriptingWrapperFor(native)));
    ASSERT_NE(nullptr, script);
    Kept(script);
    EXPECT_EQ(1, script->FindKernel(Text("Second")));
    const std::pair<std::string, std::string> missing = Raised([&] { script->FindKernel(Text("Missing")); });
    EXPECT_EQ("ArgumentException", missing.first);
    EXPECT_EQ("Kernel 'Missing' not found.", missing.second);
    // The failure is logged as well as raised. The count is read before the null-name call, which
    // therefore cannot change it.
    EXPECT_EQ(1, m_Log->Count("Kernel 'Missing' not found"));
    EXPECT_EQ("ArgumentException", Raised([&] { script->FindKernel(nullptr); }).first);
}
} // namespace
