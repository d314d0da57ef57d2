/*
 * Checks how shader property names turn into integer ids and back. Ordinary names get consecutive
 * numbers on first use and keep them, while built-in names get an id made of a table tag and an
 * index. The name table is shared by the whole process, so the tests use names of their own and
 * compare ids relative to each other. Lookup by hash finds only names that were stored before.
 */
#include <gtest/gtest.h>

#include "Runtime/GfxDevice/BuiltinShaderParamNames.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace
{
// Initialised during static start-up, before the name table exists.
FastPropertyName s_StaticName("_ZorvaStaticallyDeclaredName");

TEST(FastPropertyNameTest, EmptyAndStaticNamesAreNumberedAtStartUp)
{
    EXPECT_EQ(0, GetPropertyID(""));
    // Other static names may be numbered earlier, as start-up order across source files is
    // unspecified, so only a lower bound can be checked. 0 belongs to the empty name.
    EXPECT_GE(s_StaticName.index, 1);
    EXPECT_STREQ("_ZorvaStaticallyDeclaredName", s_StaticName.GetName());
    EXPECT_FALSE(s_StaticName.IsBuiltin());
}

// The top two bits choose the table: 0x4 for vectors, 0x8 for matrices and 0xC for textures. The
// remaining bits are the index in it, and GetName gives the table's own spelling, even for an
// alias.
TEST(FastPropertyNameTest, BuiltinNamesTakeTaggedIds)
{
    struct Case
    {
        const char* name;
        uint32_t id;
        const char* canonical;
    };
    // Indices are looked up so that most cases survive a reordered table; the two light colour
    // cases do expect index 0.
    int32_t time = -1, shadow = -1, white = -1;
    ASSERT_TRUE(FindBuiltinVectorParam("_Time", time));
    ASSERT_TRUE(FindBuiltinMatrixParam("zorva_WorldToShadow0", shadow));
    ASSERT_TRUE(FindBuiltinTexEnvParam("white", white));
    const Case cases[] = {
        {"_Time", 0x40000000u + (uint32_t)time, "_Time"},
        {"glstate_light0_diffuse", 0x40000000u, "zorva_LightColor0"}, // legacy alias
        {"zorva_LightColor", 0x40000000u, "zorva_LightColor0"},       // array name
        {"_World2Shadow", 0x80000000u + (uint32_t)shadow, "zorva_WorldToShadow0"},
        {"white", 0xC0000000u + (uint32_t)white, "white"},
    };
    for (const Case& c : cases)
    {
        FastPropertyName property(c.name);
        EXPECT_EQ(c.id, (uint32_t)property.index) << c.name;
        EXPECT_TRUE(property.IsBuiltin());
        EXPECT_STREQ(c.canonical, property.GetName()) << c.name;
    }
    // The per-draw table is not one of the tagged ones.
    EXPECT_FALSE(FastPropertyName("zorva_ObjectToWorld").IsBuiltin());
}

TEST(FastPropertyNameTest, UnknownIdsReadAsNoName)
{
    FastPropertyName none("<noninit>");
    EXPECT_EQ(-1, none.index);
    EXPECT_STREQ("<noninit>", none.GetName());
    // The tagged ids carry indices their tables do not hold, and 0x3FFFFFFF is the highest
    // untagged id, far beyond the names stored.
    for (uint32_t id : {0x40000000u + 121u, 0x80000000u + 21u, 0xC0000000u + 25u, 0x3FFFFFFFu})
    {
        FastPropertyName property;
        property.index = (int32_t)id;
        EXPECT_STREQ("<noninit>", property.GetName()) << std::hex << id;
    }
}

TEST(FastPropertyNameTest, NamesKeepOneIdAcrossThreads)
{
    // Ids from here on are consecutive: first, first + 1, then the 200 shared names at first + 2
    // to first + 201. The final check therefore expects first + 202, and would fail if another
    // thread stored a name meanwhile.
    const int first = GetPropertyID("_FirstNameOfThisTest");
    EXPECT_EQ(first, GetPropertyID("_FirstNameOfThisTest"));
    EXPECT_EQ(first + 1, GetPropertyID("_SecondNameOfThisTest"));

    constexpr int kThreads = 4, kNames = 200;
    std::vector<std::vector<int32_t>> ids(kThreads, std::vector<int32_t>(kNames));
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back(
            [&ids, t]
            {
                // All threads race to store the same names, but each writes only its own row of
                // ids, so the results need no lock.
                for (int i = 0; i < kNames; ++i)
                    ids[t][i] = GetPropertyID(("_Shared" + std::to_string(i)).c_str());
            });
    for (std::thread& thread : threads)
        thread.join();
    for (int i = 0; i < kNames; ++i)
    {
        for (int t = 1; t < kThreads; ++t)
            ASSERT_EQ(ids[0][i], ids[t][i]) << i;
        FastPropertyName property;
        property.index = ids[0][i];
        ASSERT_EQ("_Shared" + std::to_string(i), property.GetName());
    }
    // No id was handed out twice or lost: the next new name follows the shared ones directly.
    EXPECT_EQ(first + 2 + kNames, GetPropertyID("_NameAfterTheSharedOnes"));
}

TEST(FastPropertyNameTest, NameHashFindsTheStoredName)
{
    // 0xCBF43926 is the standard CRC-32 check value for this input. The hash keeps its low 28
    // bits, here 0x0BF43926.
    EXPECT_EQ(0xCBF43926u & 0x0FFFFFFFu, ComputePropertyNameHash("123456789"));
    const int32_t id = GetPropertyID("_HashedColor");
    EXPECT_EQ(id, FindPropertyByNameHash(ComputePropertyNameHash("_HashedColor")));
    // Computing a hash does not store the name, so the lookup finds nothing.
    EXPECT_EQ(-1, FindPropertyByNameHash(ComputePropertyNameHash("_NeverStoredName")));
}
} // namespace
