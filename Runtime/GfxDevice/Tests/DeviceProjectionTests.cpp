/*
 * Checks the conversion of a -1..1 clip-space projection into the one the device needs, first row
 * by row on a numbered matrix, then by the depths a real perspective gives. The conversion reads
 * the reversed-depth flag from the global capabilities, so each test sets it first and the fixture
 * puts it back.
 */
#include <gtest/gtest.h>

#include "Runtime/GfxDevice/DeviceProjection.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Shaders/GraphicsCaps.h"

namespace
{
// Element (row, column) = 10 x row + column + 1, so every changed element is visible.
Matrix4x4f Numbered()
{
    Matrix4x4f m;
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            m.Get(row, column) = 10.0f * row + column + 1.0f;
    return m;
}

class DeviceProjectionTest : public ::testing::Test
{
protected:
    void TearDown() override { GetGraphicsCaps().usesReverseZ = m_SavedReverseZ; }
    // Initialised when the fixture is constructed, before the test body changes the flag.
    bool m_SavedReverseZ = GetGraphicsCaps().usesReverseZ;
};

TEST_F(DeviceProjectionTest, ThreeBranches)
{
    struct Case
    {
        bool minusOneToOne, invertY, reversed;
    };
    for (const Case& c :
         {Case{true, true, false}, Case{true, false, true}, Case{false, true, false}, Case{false, false, true}})
    {
        GetGraphicsCaps().usesReverseZ = c.reversed;
        Matrix4x4f m = Numbered();
        CalculateDeviceProjectionMatrix(m, c.minusOneToOne, c.invertY);
        // The conversion works in place, so a fresh copy serves as the input to compare with.
        const Matrix4x4f in = Numbered();
        for (int column = 0; column < 4; ++column)
        {
            SCOPED_TRACE(column);
            EXPECT_EQ(in.Get(0, column), m.Get(0, column));
            EXPECT_EQ(in.Get(3, column), m.Get(3, column));
            if (c.minusOneToOne)
            {
                // Only a reversed depth buffer changes a -1..1 clip space, and never y.
                EXPECT_EQ(in.Get(1, column), m.Get(1, column));
                EXPECT_EQ(c.reversed ? -in.Get(2, column) : in.Get(2, column), m.Get(2, column));
                continue;
            }
            EXPECT_EQ(c.invertY ? -in.Get(1, column) : in.Get(1, column), m.Get(1, column));
            // Column 0 holds 21 in row 2 and 31 in row 3: normal depth gives 10.5 + 15.5 = 26,
            // reversed depth -10.5 + 15.5 = 5.
            const float k = c.reversed ? -0.5f : 0.5f;
            EXPECT_FLOAT_EQ(k * in.Get(2, column) + 0.5f * in.Get(3, column), m.Get(2, column));
        }
    }
}

TEST_F(DeviceProjectionTest, PerspectiveDepthLandsInZeroToOne)
{
    GetGraphicsCaps().usesReverseZ = false;
    // A -1..1 perspective with near 1 and far 3.
    Matrix4x4f m = {};
    m.Get(0, 0) = 1.0f;
    m.Get(1, 1) = 1.0f;
    m.Get(2, 2) = -2.0f;
    m.Get(2, 3) = -3.0f;
    m.Get(3, 2) = -1.0f;
    CalculateDeviceProjectionMatrix(m, false, false);
    // The divisor leaves out element (3, 3), which is 0 here. The view looks down negative z: the
    // converted row 2 holds -1.5 and -1.5, so z = -1 gives 0 / 1 and z = -3 gives 3 / 3.
    auto depthAt = [&m](float z) { return (m.Get(2, 2) * z + m.Get(2, 3)) / (m.Get(3, 2) * z); };
    EXPECT_FLOAT_EQ(0.0f, depthAt(-1.0f));
    EXPECT_FLOAT_EQ(1.0f, depthAt(-3.0f));
}
} // namespace
