// Class proxies resolve on their first read after scripting start: what a read finds must be what resolving
// every proxy at start would have made.
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/Tests/TestCoreModule.h"
#include "Runtime/ScriptingBackend/Tarvik/ScriptingApi_Tarvik.h"
#include "artifacts/iOS/codegenerator/CoreScriptingClassProxies.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace
{
class ClassProxyFirstReadTest : public ScriptingBridgeTest
{
};

TEST_F(ClassProxyFirstReadTest, EveryProxyReadAfterStartHoldsItsClassAndOneEmptyArrayUntilShutdown)
{
    CommonScriptingClasses& common = m_Manager->GetCommonClasses();
    CommonScriptingClasses::Initialize(common);
    const int count = GetScriptingClassProxyCount();
    std::vector<uint64_t> handles(static_cast<size_t>(count));
    int found = 0;
    for (int i = 0; i < count; ++i)
    {
        const ScriptingClassProxyState& proxy = GetScriptingClassProxy(i);
        ScriptingClassPtr expected = ScriptingClassLookupNested(proxy.assembly, proxy.nameSpace, proxy.className);
        EXPECT_EQ(expected, proxy.klass) << proxy.name;
        handles[static_cast<size_t>(i)] = proxy.emptyArray.GetRawHandle();
        if (expected == nullptr)
        {
            EXPECT_TRUE(proxy.emptyArray.IsEmpty()) << proxy.name;
            continue;
        }
        ++found;
        ScriptingArrayPtr empty = proxy.emptyArray.Resolve();
        ASSERT_NE(nullptr, empty) << proxy.name;
        EXPECT_EQ(0, ScriptingArrayLength(empty)) << proxy.name;
        EXPECT_EQ(ScriptingClassGetArrayClass(expected, 1), ScriptingObjectGetClass(empty)) << proxy.name;
    }
    EXPECT_GT(found, 100) << "the core module's classes are there";
    // A second read keeps what the first made.
    for (int i = 0; i < count; ++i)
        EXPECT_EQ(handles[static_cast<size_t>(i)], GetScriptingClassProxy(i).emptyArray.GetRawHandle())
            << GetScriptingClassProxy(i).name;
    EXPECT_EQ(16, GetZorvaObjectCachedPtrField().offset);

    CommonScriptingClasses::Cleanup(common);
    // Scripting is down: reads resolve nothing.
    for (int i = 0; i < count; ++i)
    {
        EXPECT_EQ(nullptr, GetScriptingClassProxy(i).klass) << GetScriptingClassProxy(i).name;
        EXPECT_TRUE(GetScriptingClassProxy(i).emptyArray.IsEmpty()) << GetScriptingClassProxy(i).name;
    }
    EXPECT_EQ(-1, GetZorvaObjectCachedPtrField().offset);
}

TEST_F(ClassProxyFirstReadTest, TheFieldRecordsResolveOnTheirOwnFirstRead)
{
    // Nothing has read the ZorvaEngine.Object proxy itself: its field record still finds the field.
    CommonScriptingClasses& common = m_Manager->GetCommonClasses();
    CommonScriptingClasses::Initialize(common);
    EXPECT_EQ(16, GetZorvaObjectCachedPtrField().offset);
    EXPECT_NE(nullptr, GetZorvaObjectCachedPtrField().field);
    CommonScriptingClasses::Cleanup(common);
    EXPECT_EQ(-1, GetZorvaObjectCachedPtrField().offset);
    EXPECT_EQ(nullptr, GetZorvaObjectCachedPtrField().field);
}
} // namespace
