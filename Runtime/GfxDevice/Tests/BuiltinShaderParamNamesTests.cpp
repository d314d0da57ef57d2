/*
 * Checks the built-in shader parameter tables in both directions: names and aliases to indices,
 * and indices back to names. Vectors, matrices, draw matrices and texture environments are
 * numbered separately, so one name can have a different index in each table. The last loops tie
 * the directions together by looking up the name of each vector and matrix index.
 */
#include <gtest/gtest.h>

#include "Runtime/GfxDevice/BuiltinShaderParamNames.h"

#include <cstring>

namespace
{
TEST(BuiltinShaderParamNamesTest, ArrayNamesAndAliasesFindTheirEntries)
{
    struct Case
    {
        // The four lookups share this signature, so one loop can run them all.
        bool (*find)(const char*, int32_t&);
        const char* name;
        int32_t index;
    };
    // An array's bare name and the name ending in 0 both mean its first element, and later
    // elements follow on: zorva_LightColor and zorva_LightColor0 give 0, zorva_LightColor1 gives
    // 1.
    const Case cases[] = {
        {&FindBuiltinVectorParam, "zorva_LightColor", 0},
        {&FindBuiltinVectorParam, "zorva_LightColor0", 0},
        {&FindBuiltinVectorParam, "zorva_LightColor1", 1},
        {&FindBuiltinVectorParam, "_Time", 75},
        {&FindBuiltinVectorParam, "glstate_light3_spotDirection", 19},
        {&FindBuiltinVectorParam, "zorva_HalfStereoSeparation", 120},
        {&FindBuiltinMatrixParam, "_World2Shadow", 6},
        {&FindBuiltinMatrixParam, "zorva_World2Shadow0", 6},
        {&FindBuiltinMatrixParam, "_LightMatrix0", 15},
        {&FindBuiltinMatrixParam, "zorva_MatrixPreviousMI", 20},
        {&FindBuiltinDrawMatrix, "_Object2World", 0},
        {&FindBuiltinDrawMatrix, "zorva_MatrixVP", 5},
        {&FindBuiltinTexEnvParam, "zorva_ProbeVolumeSH", 24},
        {&FindBuiltinTexEnvParam, "grey", 4},
    };
    for (const Case& c : cases)
    {
        // No entry has index -7, so a lookup that reports success without writing its result fails
        // the second check.
        int32_t index = -7;
        EXPECT_TRUE(c.find(c.name, index)) << c.name;
        EXPECT_EQ(c.index, index) << c.name;
    }

    // Shared by the three misses below: a failed lookup must leave the caller's value alone.
    int32_t untouched = -7;
    EXPECT_FALSE(FindBuiltinMatrixParam("zorva_ObjectToWorld", untouched));
    // The array has 8 elements, suffixes 0 to 7, so 8 is one past its end.
    EXPECT_FALSE(FindBuiltinVectorParam("zorva_LightColor8", untouched));
    EXPECT_FALSE(FindBuiltinTexEnvParam("", untouched));
    EXPECT_EQ(-7, untouched);

    EXPECT_EQ(8, GetBuiltinVectorArraySize(0));
    // Index 1 lies inside the array that starts at 0; the size is reported at the first element
    // only.
    EXPECT_EQ(1, GetBuiltinVectorArraySize(1));
    EXPECT_EQ(6, GetBuiltinVectorArraySize(90));
    EXPECT_EQ(4, GetBuiltinMatrixArraySize(6));
    EXPECT_EQ(1, GetBuiltinMatrixArraySize(7));
}

TEST(BuiltinShaderParamNamesTest, NamesByIndex)
{
    EXPECT_STREQ("<noninit>", GetBuiltinMatrixParamName(21));
    EXPECT_STREQ("<noninit>", GetBuiltinMatrixParamName(-1));
    EXPECT_STREQ("glstate_matrix_projection", GetBuiltinMatrixParamName(0));
    EXPECT_STREQ("zorva_HalfStereoSeparation", GetBuiltinVectorParamName(120));
    EXPECT_STREQ("<noninit>", GetBuiltinVectorParamName(121));
    EXPECT_STREQ("zorva_ProbeVolumeSH", GetBuiltinTexEnvName(24));
    // The same name is index 0 among the matrix parameters above.
    EXPECT_STREQ("glstate_matrix_projection", GetBuiltinDrawMatrixName(4));
    EXPECT_STREQ("<noninit>", GetBuiltinDrawMatrixName(6));

    // Every canonical name finds its own index.
    for (int32_t i = 0; i < kBuiltinVectorParamCount; ++i)
    {
        int32_t index = -1;
        // Two entries sharing a name would fail here, as the lookup can answer only one index for
        // it.
        ASSERT_TRUE(FindBuiltinVectorParam(GetBuiltinVectorParamName(i), index));
        ASSERT_EQ(i, index);
    }
    for (int32_t i = 0; i < kBuiltinMatrixParamCount; ++i)
    {
        int32_t index = -1;
        ASSERT_TRUE(FindBuiltinMatrixParam(GetBuiltinMatrixParamName(i), index));
        ASSERT_EQ(i, index);
    }
}
} // namespace
