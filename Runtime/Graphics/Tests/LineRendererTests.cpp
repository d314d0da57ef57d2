// Line renderers: vertex counts, parameters read from older stored versions and repaired, colours into the
// gradient, the vertex limit, copy on write of shared parameters and positions, bounds in world and local
// space, and the conditioned inverse of the transform-facing frame.

#include "Runtime/Camera/WillRenderCameraInfo.h"
#include "Runtime/Graphics/LineParameters.h"
#include "Runtime/Graphics/LineRenderer.h"
#include "Runtime/Graphics/RendererUpdateManager.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Serialize/TransferBuiltinTypes.h"
#include "Runtime/Transform/Transform.h"
#include "Tests/Support/EngineTestHarness.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/StoredLayout.h"

#include <cmath>
#include <cstring>
#include <vector>

namespace
{
// The tests put a LineRenderer on a fresh game object, change it through its setters or its
// writable parameters, and read back counts, parameters, bounds or the draw record. Bounds are
// refreshed by the renderer update manager, so those tests call UpdateAll after a change and
// before reading. Stored data takes another path: small structs write an old layout, the renderer
// reads it, and CheckConsistency runs before the values are compared. The vertex limit and the
// matrix inverse are also tested directly through LineRendering.
class LineRendererTest : public EngineTest
{
protected:
    LineRenderer& NewLine(GameObject& gameObject) { return AddComponent<LineRenderer>(gameObject); }
};

TEST_F(LineRendererTest, VertexCountsFollowPositionsCornersCapsAndLoops)
{
    struct Case
    {
        int positions;
        int corners;
        int caps;
        bool loop;
        // The number of points handed to the builder: positions plus one closing point for a loop,
        // and 0 when there are fewer than two positions.
        int32_t points;
        uint32_t vertices;
    };
    const Case cases[] = {
        {2, 0, 0, false, 2, 4}, {2, 0, 3, false, 2, 24}, {3, 2, 0, false, 3, 10}, {3, 2, 0, true, 4, 20},
        {2, 0, 0, true, 3, 6},  {3, 0, 5, true, 4, 8},   {1, 4, 4, false, 0, 0},  {0, 0, 0, true, 0, 0},
    };
    GameObject& go = NewGameObject("Line");
    LineRenderer& line = NewLine(go);
    // One renderer serves all cases, so each round sets all four properties; one left out would
    // carry over from the case before.
    for (const Case& c : cases)
    {
        line.SetPositionCount(c.positions);
        line.SetLoop(c.loop);
        line.GetWritableParameters().numCornerVertices = c.corners;
        line.GetWritableParameters().numCapVertices = c.caps;
        // Starting values that no case expects: if GetVertexCounts returned early without writing,
        // the cases expecting 0 would fail instead of passing by chance.
        int32_t points = -1;
        uint32_t vertices = 1;
        line.GetVertexCounts(points, vertices);
        EXPECT_EQ(c.points, points) << c.positions << " positions, loop " << c.loop;
        EXPECT_EQ(c.vertices, vertices) << c.positions << " positions, " << c.corners << " corners, " << c.caps
                                        << " caps, loop " << c.loop;
    }
    DestroyGameObject(go);
}

TEST_F(LineRendererTest, ANewLineHasTwoPointsInWorldSpaceAndTheDefaultParameters)
{
    GameObject& go = NewGameObject("Line");
    LineRenderer& line = NewLine(go);
    ASSERT_EQ(2u, line.GetPositionCount());
    // The second default point is one unit along z, so a new line already has a length and can be
    // drawn.
    EXPECT_EQ(Vector3f(0, 0, 1), line.GetPositions()[1]);
    EXPECT_TRUE(line.GetUseWorldSpace());
    const LineParameters& parameters = line.GetParameters();
    EXPECT_EQ(1.0f, parameters.widthMultiplier);
    ASSERT_EQ(1, parameters.widthCurve.GetKeyCount());
    EXPECT_EQ(1.0f, parameters.widthCurve.GetKey(0).value);
    // A new line starts with 0.5, whereas parameters read from the first stored version end up
    // with 0.
    EXPECT_EQ(0.5f, parameters.shadowBias);
    EXPECT_EQ(0u, line.GetMotionVectorGenerationMode());
    EXPECT_EQ(0u, line.GetLightProbeUsage());
    DestroyGameObject(go);
}

// Parameters as the first stored version has them: two widths and two colours.
struct StoredParametersVersion1
{
    // The two widths become one multiplier and a two-key curve: multiplier 2 with keys 1 and 0.25
    // gives back 2 x 1 = 2 and 2 x 0.25 = 0.5.
    float startWidth = 2.0f;
    float endWidth = 0.5f;
    ColorRGBA32 startColor = ColorRGBA32(255, 0, 0, 255);
    // Alpha 51 of 255 is 0.2, which shows that alpha comes through the conversion along with the
    // colour.
    ColorRGBA32 endColor = ColorRGBA32(0, 0, 255, 51);
    // Both counts lie outside the accepted range on purpose: 120 has to come back as 90 and -4 as
    // 0.
    int32_t numCornerVertices = 120;
    int32_t numCapVertices = -4;
    // A value is stored although the reader must ignore it at this version; reading back 0 shows
    // that it was dropped.
    float shadowBias = 0.75f;
    static const char* GetTypeString() { return "LineParameters"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        // The version stored with the data decides which conversions the reader applies, so it has
        // to be set for these old fields to be understood.
        transfer.SetVersion(1);
        transfer.Transfer(startWidth, "startWidth");
        transfer.Transfer(endWidth, "endWidth");
        transfer.Transfer(startColor, "m_StartColor");
        transfer.Transfer(endColor, "m_EndColor");
        transfer.Transfer(numCornerVertices, "numCornerVertices");
        transfer.Transfer(numCapVertices, "numCapVertices");
        transfer.Transfer(shadowBias, "shadowBias");
    }
};

// A line whose space flag still has its old name.
struct StoredLineVersion1
{
    // Three positions, where a new line has two, so the count shows that the stored array replaced
    // the default one.
    std::vector<Vector3f> positions = {Vector3f(1, 2, 3), Vector3f(4, 5, 6), Vector3f(7, 8, 9)};
    StoredParametersVersion1 parameters;
    // A new line has this flag on. Storing false means that a reader that missed the old name
    // would leave true behind and fail the test.
    bool worldSpace = false;
    bool loop = true;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(positions, "m_Positions");
        transfer.Align();
        transfer.Transfer(parameters, "m_Parameters");
        transfer.Transfer(worldSpace, "m_WorldSpace");
        transfer.Transfer(loop, "m_Loop");
        // The transfer order and the alignment after the array and after the two flags form the
        // stored layout; changing them shifts whatever follows.
        transfer.Align();
    }
};

TEST_F(LineRendererTest, AFirstVersionFileConvertsItsWidthsColoursAndNames)
{
    GameObject& go = NewGameObject("Line");
    LineRenderer& line = NewLine(go);
    StoredLineVersion1 stored;
    ReadFromStoredLayout(stored, line, "LineRenderer");
    // The limits on the corner and cap counts are expected to hold once this call has run after
    // the read.
    line.CheckConsistency();
    ASSERT_EQ(3u, line.GetPositionCount());
    EXPECT_EQ(Vector3f(7, 8, 9), line.GetPositions()[2]);
    EXPECT_FALSE(line.GetUseWorldSpace()) << "read from \"m_WorldSpace\"";
    EXPECT_TRUE(line.GetLoop());
    const LineParameters& parameters = line.GetParameters();
    EXPECT_EQ(2.0f, parameters.widthMultiplier);
    ASSERT_EQ(2, parameters.widthCurve.GetKeyCount());
    EXPECT_EQ(0.0f, parameters.widthCurve.GetKey(0).time);
    EXPECT_EQ(1.0f, parameters.widthCurve.GetKey(0).value);
    EXPECT_EQ(1.0f, parameters.widthCurve.GetKey(1).time);
    EXPECT_EQ(0.25f, parameters.widthCurve.GetKey(1).value);
    const Gradient& gradient = parameters.colorGradient;
    EXPECT_EQ(2, gradient.m_NumColorKeys);
    EXPECT_EQ(1.0f, gradient.m_Keys[0].r);
    EXPECT_EQ(1.0f, gradient.m_Keys[1].b);
    // Gradient times are 16-bit integers, with 65535 at the end of the line, so the end colour
    // sits on the very last position.
    EXPECT_EQ(65535, gradient.m_ColorTimes[1]);
    EXPECT_NEAR(0.2f, gradient.m_Keys[1].a, 1e-6f);
    EXPECT_EQ(0.0f, parameters.shadowBias) << "versions before 3 have no shadow bias";
    EXPECT_EQ(90, parameters.numCornerVertices);
    EXPECT_EQ(0, parameters.numCapVertices);
    DestroyGameObject(go);
}

TEST_F(LineRendererTest, ConsistencySendsNegativeAndNaNValuesToZero)
{
    GameObject& go = NewGameObject("Line");
    LineRenderer& line = NewLine(go);
    line.GetWritableParameters().widthMultiplier = -3.0f;
    // NaN compares false with everything, so a plain test for value < 0 would let it through; it
    // needs handling that also sends it to 0.
    line.GetWritableParameters().shadowBias = std::nanf("");
    line.CheckConsistency();
    EXPECT_EQ(0.0f, line.GetParameters().widthMultiplier);
    EXPECT_EQ(0.0f, line.GetParameters().shadowBias);
    DestroyGameObject(go);
}

TEST_F(LineRendererTest, ColoursGoIntoTheFirstAndLastKeys)
{
    GameObject& go = NewGameObject("Line");
    LineRenderer& line = NewLine(go);
    Gradient& gradient = line.GetWritableParameters().colorGradient;
    // With a single key there is no separate last key. SetEndColor must add a second colour key
    // and a second alpha key at the end, or it would overwrite the start.
    gradient.m_NumColorKeys = 1;
    gradient.m_NumAlphaKeys = 1;
    // Blue 2.0 is clamped to 1. Alpha 0.5 becomes 127.5 in 8 bits and rounds up to 128, hence 128
    // / 255 in the gradient.
    line.SetEndColor(ColorRGBAf(0.0f, 1.0f, 2.0f, 0.5f));
    const Gradient& result = line.GetParameters().colorGradient;
    EXPECT_EQ(2, result.m_NumColorKeys);
    EXPECT_EQ(2, result.m_NumAlphaKeys);
    EXPECT_EQ(65535, result.m_ColorTimes[1]);
    EXPECT_EQ(65535, result.m_AlphaTimes[1]);
    EXPECT_EQ(1.0f, result.m_Keys[1].b) << "channels clamped to 1";
    EXPECT_EQ(128.0f / 255.0f, result.m_Keys[1].a) << "alpha rounded to 8 bits";
    line.SetStartColor(ColorRGBAf(0.2f, 0.4f, 0.6f, 1.0f));
    EXPECT_EQ(51.0f / 255.0f, line.GetParameters().colorGradient.m_Keys[0].r);
    // Setting the start colour leaves the end key as it was.
    EXPECT_EQ(1.0f, line.GetParameters().colorGradient.m_Keys[1].b);
    DestroyGameObject(go);
}

TEST_F(LineRendererTest, LinesPastOneHundredMegabytesOfVerticesAreRefused)
{
    LogCapture log;
    // Position, colour, u and v take 24 bytes, so 4000000 plain vertices are 96 million bytes and
    // pass, while 4500000 are 108 million and do not. Lit vertices reach the limit sooner: 2100000
    // x 52 is 109.2 million.
    EXPECT_TRUE(LineRendering::CheckVertexBytes(4000000, false, kInstanceIDNone));
    EXPECT_EQ(0u, log.Entries().size());
    EXPECT_FALSE(LineRendering::CheckVertexBytes(4500000, false, kInstanceIDNone));
    EXPECT_FALSE(LineRendering::CheckVertexBytes(2100000, true, kInstanceIDNone)) << "52-byte vertices";

    // The per-camera preparation skips the refused line: it draws nothing for this camera.
    GameObject& go = NewGameObject("Line");
    LineRenderer& line = NewLine(go);
    // Without corners or caps each position gives two vertices, so 2250000 positions make the
    // 4500000 vertices refused above.
    std::vector<Vector3f> positions(2250000, Vector3f(0, 0, 0));
    for (size_t i = 0; i < positions.size(); ++i)
        positions[i].x = float(i);
    line.SetPositions(positions.data(), positions.size());
    // Drops what the direct checks logged, so the count of 1 below belongs to the camera callback
    // alone.
    log.Clear();
    WillRenderCameraInfo camera;
    std::memset(static_cast<void*>(&camera), 0, sizeof(camera));
    // Has to follow the memset, which would otherwise leave this matrix all zero.
    camera.worldToCameraMatrix.SetIdentity();
    BaseRenderer* renderers[1] = {&line};
    BaseRenderer::InvokeWillRenderCallbacks(kRendererLine, renderers, 1, camera);
    EXPECT_EQ(0u, line.GetDrawRecord().vertexCount);
    EXPECT_EQ(1, log.Count("Attempting to render too many vertices in a LineRenderer. Reduce position count, or "
                           "corner vertex count."));
    DestroyGameObject(go);
}

TEST_F(LineRendererTest, ChangingSharedParametersLeavesTheOtherRendererAlone)
{
    GameObject& a = NewGameObject("A");
    GameObject& b = NewGameObject("B");
    LineRenderer& first = NewLine(a);
    LineRenderer& second = NewLine(b);
    second.ShareParameters(first);
    // Equal addresses show that both renderers hold the same object and not two equal copies.
    ASSERT_EQ(&first.GetParameters(), &second.GetParameters());
    // The write first gives this renderer its own copy, so the first one keeps width 1 and the
    // addresses differ afterwards.
    second.SetWidthMultiplier(3.0f);
    EXPECT_EQ(3.0f, second.GetWidthMultiplier());
    EXPECT_EQ(1.0f, first.GetWidthMultiplier());
    EXPECT_NE(&first.GetParameters(), &second.GetParameters());
    // The copy also releases the second renderer's hold on the old object, leaving the first as
    // its single owner.
    EXPECT_EQ(1, first.GetParameters().GetRefCount());
    DestroyGameObject(a);
    DestroyGameObject(b);
}

TEST_F(LineRendererTest, BoundsHoldThePointsWidenedByHalfTheWidth)
{
    GameObject& go = NewGameObject("Line");
    go.GetTransformPtr()->SetPosition(Vector3f(5, 0, 0));
    LineRenderer& line = NewLine(go);
    const Vector3f positions[2] = {{0, 0, 0}, {2, 0, 0}};
    line.SetPositions(positions, 2);
    GetRendererUpdateManagerPtr()->UpdateAll(GetRendererScene());
    AABB world = line.GetTransformInfo().worldAABB;
    // World-space points ignore the transform at x 5: the points 0 and 2 give centre 1, and half
    // their distance plus half the width 1 gives 1 + 0.5 = 1.5.
    EXPECT_EQ(Vector3f(1, 0, 0), world.m_Center);
    EXPECT_EQ(Vector3f(1.5f, 0.5f, 0.5f), world.m_Extent);
    // The local box is the world box seen from the transform: 1 - 5 = -4.
    EXPECT_EQ(Vector3f(-4, 0, 0), line.GetTransformInfo().localAABB.m_Center);

    // Local points follow the transform's scale.
    go.GetTransformPtr()->SetLocalScale(Vector3f(2, 2, 2));
    line.SetUseWorldSpace(false);
    GetRendererUpdateManagerPtr()->UpdateAll(GetRendererScene());
    world = line.GetTransformInfo().worldAABB;
    // Now the points are local, so the centre is 5 + 2 x 1 = 7, and the scale doubles the extents,
    // half width included: 1.5 becomes 3 and 0.5 becomes 1.
    EXPECT_EQ(Vector3f(7, 0, 0), world.m_Center);
    EXPECT_EQ(Vector3f(3, 1, 1), world.m_Extent);

    line.SetPositionCount(0);
    GetRendererUpdateManagerPtr()->UpdateAll(GetRendererScene());
    // Without positions the box shrinks to a point at the transform, instead of keeping the old
    // bounds.
    EXPECT_EQ(Vector3f(5, 0, 0), line.GetTransformInfo().worldAABB.m_Center);
    EXPECT_EQ(Vector3f(0, 0, 0), line.GetTransformInfo().worldAABB.m_Extent);
    DestroyGameObject(go);
}

TEST_F(LineRendererTest, TheConditionedInverseUndoesScaledFramesAndZeroesVanishingOnes)
{
    Matrix4x4f frame;
    // The scales multiply to a determinant of 1e-9, tiny although the frame is perfectly
    // invertible; a fixed threshold on the determinant could take it for singular.
    frame.SetTRS(Vector3f(3, -2, 7), Quaternionf(0.0f, 0.0f, 0.6f, 0.8f), Vector3f(1e-3f, 5e-4f, 2e-3f));
    const Matrix4x4f inverse = LineRendering::InverseAffineConditioned(frame);
    Matrix4x4f product = inverse;
    product *= frame;
    // Dividing by such scales makes the inverse's translation large, about -6880 in y, where
    // neighbouring floats are some 0.0005 apart. A much tighter tolerance would fail on rounding
    // alone.
    EXPECT_TRUE(CompareApproximately(Matrix4x4f::identity, product, 1e-3f));

    Matrix4x4f vanishing;
    // The determinant would be 1e-60, which is 0 in float, and dividing by it would give
    // infinities or NaN. The rotation and scale part must come back as zeros instead.
    vanishing.SetScale(Vector3f(1e-20f, 1e-20f, 1e-20f));
    const Matrix4x4f zero = LineRendering::InverseAffineConditioned(vanishing);
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
            EXPECT_EQ(0.0f, zero.Get(row, column));
}
} // namespace
