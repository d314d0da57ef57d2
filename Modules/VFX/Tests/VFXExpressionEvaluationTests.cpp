// Expression evaluation: the per-component tables and conversions as a table of cases, the records that read the
// context, the camera and the value container's curves and gradients, the invalid operations, and records that
// name operands or values outside the container, which are checked once and skipped.

#include "Modules/VFX/Public/VFXManager.h"
#include "Modules/VFX/Public/VFXTextureGenerator.h"
#include "Modules/VFX/Tests/VFXExpressionTestSupport.h"
#include "Modules/VFX/Tests/VFXTestSupport.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Transform/Transform.h"
#include "Tests/Support/ColorSpaceScope.h"
#include "Tests/Support/EngineTestHarness.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/TestScreenManager.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace
{
namespace vfxevaltest
{
using namespace vfxtest;

// NaN compares unequal to itself as a float, so the cases hold and compare its bits as a word.
const uint32_t kNaN = FloatAsBits(std::numeric_limits<float>::quiet_NaN());
// What a result held before the evaluation.
constexpr uint32_t kUntouched = 0xAAAAAAAAu;

// One row describes a single record together with its operand words and the words it must produce.
// Values are raw 32-bit words, so floats, integers and booleans share one table and are compared
// bit for bit.
struct OpCase
{
    // Becomes part of the gtest name, so it must be unique in the table and made of letters,
    // digits or underscores.
    const char* name;
    int32_t op;
    int32_t aType;
    std::vector<uint32_t> a;
    // 0: the record reads no b.
    int32_t bType;
    std::vector<uint32_t> b;
    // The record's third operand, a plain number rather than the index of another record. For the
    // extraction cases it is the component: 2 picks z.
    int32_t data2;
    // The record's fourth operand. In the arithmetic rows it repeats the value type and so selects
    // the float, int or uint rules; in the comparison rows it is the kind of comparison, such as 2
    // for less.
    int32_t data3;
    int32_t resultType;
    // Its length also decides how many result words are compared.
    std::vector<uint32_t> expected;
};

// Keeping the bits makes the comparison exact: a result of -0.0 does not pass for 0.0.
std::vector<uint32_t> Floats(std::initializer_list<float> floats)
{
    std::vector<uint32_t> words;
    for (float f : floats)
        words.push_back(FloatAsBits(f));
    return words;
}

// Sixteen consecutive values make each word reveal its index. Matrices are stored by column, so
// column 2 of Matrix(0) starts at word 2 * 4 = 8 and reads 8, 9, 10.
std::vector<uint32_t> Matrix(float first)
{
    std::vector<uint32_t> words;
    for (int i = 0; i < 16; ++i)
        words.push_back(FloatAsBits(first + float(i)));
    return words;
}

// Rows expecting kUntouched document operations that have no version for that type and leave the
// result alone. Boolean results occupy the lowest byte, so their rows keep 0xAAAAAA in the upper
// three.
const std::vector<OpCase>& Cases()
{
    // Some rows traced: the fraction of -1.25 is -1.25 - floor(-1.25) = -1.25 + 2 = 0.75. A shift
    // by 33 uses 33 % 32 = 1, so 1 becomes 2. A minimum keeps its first operand unless the second
    // compares less, and since comparing with NaN is false, the first operand wins whichever side
    // the NaN is on. The logical or reads just the lowest bytes: 0x100 counts as 0, and 0 | 2
    // gives 2.
    static const std::vector<OpCase> cases = {
        {"IntDivideByZero", 26, 5, {7}, 5, {0}, 0, 5, 5, {0}},
        {"IntDivideTruncates", 26, 5, {uint32_t(-7)}, 5, {2}, 0, 5, 5, {uint32_t(-3)}},
        {"IntMinimumByMinusOne", 26, 5, {uint32_t(INT32_MIN)}, 5, {uint32_t(-1)}, 0, 5, 5, {uint32_t(INT32_MIN)}},
        {"IntAddWraps", 27, 5, {uint32_t(INT32_MAX)}, 5, {1}, 0, 5, 5, {uint32_t(INT32_MIN)}},
        {"IntMinimumIsSigned", 29, 5, {uint32_t(-1)}, 5, {1}, 0, 5, 5, {uint32_t(-1)}},
        {"UintDivideByZero", 26, 6, {7}, 6, {0}, 0, 6, 6, {0}},
        {"UintMinimumIsUnsigned", 29, 6, {0xFFFFFFFFu}, 6, {1}, 0, 6, 6, {1}},
        {"MinimumWithNaNFirstGivesTheNaN", 29, 1, {kNaN}, 1, Floats({1.0f}), 0, 1, 1, {kNaN}},
        {"MinimumWithNaNSecondGivesTheFirst", 29, 1, Floats({2.0f}), 1, {kNaN}, 0, 1, 1, Floats({2.0f})},
        {"MaximumPerComponent", 30, 3, Floats({1, 5, -2}), 3, Floats({3, 4, -3}), 0, 3, 3, Floats({3, 5, -2})},
        {"NearestRoundsHalvesToEven", 21, 2, Floats({2.5f, 3.5f}), 0, {}, 0, 2, 2, Floats({2.0f, 4.0f})},
        {"FractionOfNegative", 22, 1, Floats({-1.25f}), 0, {}, 0, 1, 1, Floats({0.75f})},
        {"SignOfZeroAndNegative", 18, 2, Floats({0.0f, -3.0f}), 0, {}, 0, 2, 2, Floats({0.0f, -1.0f})},
        {"SaturateClamps", 19, 3, Floats({-1.0f, 0.5f, 7.0f}), 0, {}, 0, 3, 3, Floats({0.0f, 0.5f, 1.0f})},
        {"IntAbsolute", 17, 5, {uint32_t(-5)}, 0, {}, 0, 5, 5, {5}},
        {"IntSineWritesNothing", 11, 5, {3}, 0, {}, 0, 5, 5, {kUntouched}},
        {"UintAbsoluteWritesNothing", 17, 6, {3}, 0, {}, 0, 6, 6, {kUntouched}},
        {"IntPowerWritesNothing", 31, 5, {3}, 5, {2}, 0, 5, 5, {kUntouched}},
        {"ShiftLeftTakesTheCountModulo32", 52, 6, {1}, 6, {33}, 0, 6, 6, {2}},
        {"ShiftRightIsLogical", 53, 6, {0x80000000u}, 6, {31}, 0, 6, 6, {1}},
        {"FloatToUintOfNegative", 60, 1, Floats({-1.5f}), 0, {}, 0, 0, 6, {0}},
        {"FloatToUintOfNaN", 60, 1, {kNaN}, 0, {}, 0, 0, 6, {0}},
        {"FloatToUintTooLarge", 60, 1, Floats({1e10f}), 0, {}, 0, 0, 6, {0xFFFFFFFFu}},
        {"FloatToIntTruncates", 62, 1, Floats({-1.5f}), 0, {}, 0, 0, 5, {uint32_t(-1)}},
        {"FloatToIntOutOfRange", 62, 1, Floats({-1e10f}), 0, {}, 0, 0, 5, {uint32_t(INT32_MIN)}},
        {"GreyToHSV", 64, 3, Floats({0.5f, 0.5f, 0.5f}), 0, {}, 0, 0, 3, Floats({0.0f, 0.0f, 0.5f})},
        {"RedToHSV", 64, 3, Floats({1.0f, 0.0f, 0.0f}), 0, {}, 0, 0, 3, Floats({0.0f, 1.0f, 1.0f})},
        {"BlueToHSV", 64, 3, Floats({0.0f, 0.0f, 1.0f}), 0, {}, 0, 0, 3, Floats({4.0f / 6.0f, 1.0f, 1.0f})},
        {"HSVSector180StartsAtCyan", 65, 3, Floats({0.5f, 1.0f, 1.0f}), 0, {}, 0, 0, 3, Floats({0.0f, 1.0f, 1.0f})},
        {"FixedRandomOfZero", 69, 6, {0}, 0, {}, 0, 0, 1, Floats({0.0f})},
        {"ExtractZOfFloat3", 5, 3, Floats({1, 2, 3}), 0, {}, 2, 0, 1, Floats({3.0f})},
        {"ExtractOutsideTheOperandGivesZero", 5, 3, Floats({1, 2, 3}), 0, {}, 3, 0, 1, {0}},
        {"MatrixColumn", 46, 12, Matrix(0.0f), 6, {2}, 0, 0, 3, Floats({8, 9, 10})},
        {"MatrixColumnOutsideGivesZeros", 47, 12, Matrix(0.0f), 5, {uint32_t(-1)}, 0, 0, 4, {0, 0, 0, 0}},
        {"CompareLessWithNaN", 66, 1, {kNaN}, 1, Floats({1.0f}), 0, 2, 17, {kUntouched & 0xFFFFFF00u}},
        {"CompareNotEqualWithNaN", 66, 1, {kNaN}, 1, Floats({1.0f}), 0, 1, 17, {(kUntouched & 0xFFFFFF00u) | 1u}},
        {"LogicalNotFlipsTheLowestByte", 79, 17, {0x12345601u}, 0, {}, 0, 0, 17, {kUntouched & 0xFFFFFF00u}},
        {"LogicalOrOfBytes", 78, 17, {0x100u}, 17, {0x2u}, 0, 0, 17, {(kUntouched & 0xFFFFFF00u) | 2u}},
    };
    return cases;
}

class VFXOperationTest : public EngineTest, public testing::WithParamInterface<OpCase>
{
};

TEST_P(VFXOperationTest, ComputesItsResult)
{
    const OpCase& c = GetParam();
    ExpressionList list;
    const int32_t a = list.Value(c.aType);
    // Without a b the record gets operand index 0, which is a's own record; the operations in
    // those rows do not read it.
    const int32_t b = c.bType != 0 ? list.Value(c.bType) : 0;
    const int32_t r = list.Add(c.op, c.resultType, {a, b, c.data2, c.data3});
    list.Prepare();
    // Operand words go in after Prepare, once every record has been added and the values are laid
    // out.
    std::copy(c.a.begin(), c.a.end(), list.values.GetWords().begin() + list.ValueIndex(a));
    if (c.bType != 0)
        std::copy(c.b.begin(), c.b.end(), list.values.GetWords().begin() + list.ValueIndex(b));
    // The result belongs to the last record added, so filling to the end of the words marks the
    // whole result and no operand. Bytes the operation skips then show up as 0xAA.
    std::fill(list.values.GetWords().begin() + list.ValueIndex(r), list.values.GetWords().end(), kUntouched);
    list.Evaluate();
    EXPECT_EQ(c.expected, list.WordsOf(r, uint32_t(c.expected.size())));
}

// A new case needs nothing but a row in Cases(); the lambda takes the test's name from it.
INSTANTIATE_TEST_SUITE_P(Table, VFXOperationTest, testing::ValuesIn(Cases()),
                         [](const testing::TestParamInfo<OpCase>& info) { return std::string(info.param.name); });

class VFXEvaluationTest : public VisualEffectAssetTest
{
protected:
    // The texture is entered in the inherited m_Objects, so a test uses the reference without
    // destroying the object itself.
    Texture2D& NewTexture()
    {
        m_Objects.push_back(CreateObjectFromCode<Texture2D>());
        return *static_cast<Texture2D*>(m_Objects.back());
    }
    // A member rather than a local, so it exists before a test body starts and until after it
    // ends.
    HalfTextureCaps m_Caps;
};

TEST_F(VFXEvaluationTest, ValueRecordsChangeNothing)
{
    ExpressionList list;
    const int32_t f = list.Value(kVFXValueFloat4);
    const int32_t m = list.Value(kVFXValueMatrix4x4);
    list.Prepare();
    list.SetFloats(f, {1, 2, 3, 4});
    const std::vector<uint32_t> before(list.values.GetWords().begin(), list.values.GetWords().end());
    list.Evaluate();
    EXPECT_EQ(before, std::vector<uint32_t>(list.values.GetWords().begin(), list.values.GetWords().end()));
    // Values are packed without padding: 4 words for the vector and 16 for the matrix, which
    // therefore starts at word 4.
    EXPECT_EQ(20u, list.values.GetWords().size());
    EXPECT_EQ(4, list.ValueIndex(m));
}

TEST_F(VFXEvaluationTest, ContextRecordsReadTimeSeedTransformsAndAdvanceTheGenerator)
{
    ExpressionList list;
    const int32_t dt = list.Add(6, kVFXValueFloat);
    const int32_t total = list.Add(7, kVFXValueFloat);
    const int32_t seed = list.Add(8, kVFXValueUint32);
    const int32_t toWorld = list.Add(9, kVFXValueMatrix4x4);
    const int32_t random = list.Add(68, kVFXValueFloat);
    list.Prepare();
    RandomGenerator generator(42);
    list.context.deltaTime = 0.25f;
    list.context.totalTime = 3.0f;
    list.context.seed = 77;
    list.context.localToWorld.SetTranslate(Vector3f(1, 2, 3));
    // The context holds a pointer, so the generator must outlive the evaluation.
    list.context.random = &generator;
    list.Evaluate();
    // A second generator with the same seed predicts the draw. Comparing the states after one
    // GetFloat on it shows that the record advanced the context's generator by exactly one draw.
    RandomGenerator expected(42);
    EXPECT_EQ(0.25f, list.FloatOf(dt));
    EXPECT_EQ(3.0f, list.FloatOf(total));
    EXPECT_EQ(77u, list.WordsOf(seed, 1)[0]);
    // The translation is column 3, words 12 to 14, so word 13 is y.
    EXPECT_EQ(2.0f, list.FloatOf(toWorld, 13));
    EXPECT_EQ(expected.GetFloat(), list.FloatOf(random));
    EXPECT_EQ(expected.x, generator.x);
    EXPECT_EQ(expected.w, generator.w);
}

TEST_F(VFXEvaluationTest, RotationsRoundTripInZXYOrderAndMirroredScaleNegatesX)
{
    ExpressionList list;
    const int32_t position = list.Value(kVFXValueFloat3);
    const int32_t angles = list.Value(kVFXValueFloat3);
    const int32_t scale = list.Value(kVFXValueFloat3);
    // The matrix is built from the three values and then taken apart again by the next three
    // records, which depend on it standing earlier in the list.
    const int32_t trs = list.Add(33, kVFXValueMatrix4x4, {position, angles, scale});
    const int32_t back = list.Add(38, kVFXValueFloat3, {trs});
    const int32_t lengths = list.Add(39, kVFXValueFloat3, {trs});
    const int32_t moved = list.Add(37, kVFXValueFloat3, {trs});
    list.Prepare();
    list.SetFloats(position, {1, 2, 3});
    list.SetFloats(angles, {30, 45, 60});
    // A matrix shows that it mirrors but not along which axis, so by convention the sign is read
    // back on x. The angles are therefore not checked in this pass.
    list.SetFloats(scale, {-2, 3, 4});
    list.Evaluate();
    // A mirrored x reads back as a half turn about two axes; the scale's sign tells it apart.
    EXPECT_NEAR(-2.0f, list.FloatOf(lengths, 0), 1e-4f);
    EXPECT_NEAR(3.0f, list.FloatOf(lengths, 1), 1e-4f);
    EXPECT_NEAR(4.0f, list.FloatOf(lengths, 2), 1e-4f);
    EXPECT_EQ(3.0f, list.FloatOf(moved, 2));
    // With a positive scale the angles are unambiguous. X is the middle rotation of the ZXY order,
    // and its 30 degrees stay clear of the 90 where y and z could no longer be told apart.
    list.SetFloats(scale, {2, 3, 4});
    list.Evaluate();
    EXPECT_NEAR(30.0f, list.FloatOf(back, 0), 1e-3f);
    EXPECT_NEAR(45.0f, list.FloatOf(back, 1), 1e-3f);
    EXPECT_NEAR(60.0f, list.FloatOf(back, 2), 1e-3f);
}

TEST_F(VFXEvaluationTest, InversesOfSingularMatricesAreZero)
{
    ExpressionList list;
    const int32_t m = list.Value(kVFXValueMatrix4x4);
    const int32_t full = list.Add(34, kVFXValueMatrix4x4, {m});
    const int32_t affine = list.Add(35, kVFXValueMatrix4x4, {m});
    list.Prepare();
    // The matrix is the first record, so its value is words 0 to 15.
    std::fill(list.values.GetWords().begin(), list.values.GetWords().begin() + 16, 0u);
    list.Evaluate();
    // All 16 words must be zero bits, the last diagonal element included, so neither inverse may
    // fall back to the identity.
    EXPECT_EQ(std::vector<uint32_t>(16, 0u), list.WordsOf(full, 16));
    EXPECT_EQ(std::vector<uint32_t>(16, 0u), list.WordsOf(affine, 16));
}

TEST_F(VFXEvaluationTest, GradientsSampleClampedTimesAndFollowTheLinearColourSpace)
{
    ExpressionList list;
    const int32_t gradient = list.Value(kVFXValueColorGradient);
    const int32_t time = list.Value(kVFXValueFloat);
    const int32_t color = list.Add(49, kVFXValueFloat4, {gradient, time});
    list.Prepare();
    Gradient ramp;
    const GradientColorKey keys[2] = {{ColorRGBAf(0, 0, 0, 1), 0.0f}, {ColorRGBAf(1, 1, 1, 1), 1.0f}};
    ramp.SetColorKeys(keys, 2);
    list.values.SetGradient(list.ValueIndex(gradient), ramp);
    struct Sample
    {
        float time, expected;
    };
    // Times 1.5 and -2 are clamped to the end keys, white and black. The middle sample takes its
    // expectation from the gradient itself instead of assuming exactly 0.5.
    for (const Sample& s : {Sample{1.5f, 1.0f}, Sample{-2.0f, 0.0f}, Sample{0.5f, ramp.Evaluate(0.5f).r}})
    {
        list.SetFloats(time, {s.time});
        list.Evaluate();
        EXPECT_FLOAT_EQ(s.expected, list.FloatOf(color, 0)) << s.time;
        EXPECT_FLOAT_EQ(1.0f, list.FloatOf(color, 3)) << s.time;
    }
    // Lasts until the end of the test, so the evaluation below runs in linear space, with the time
    // still 0.5 from the last sample.
    ColorSpaceScope linear(1);
    list.Evaluate();
    EXPECT_FLOAT_EQ(GammaToLinearSpace(ramp.Evaluate(0.5f).g), list.FloatOf(color, 1));
    // Linear space turns a mid grey of about 0.5 into about 0.21, so this bound fails if the
    // conversion is left out.
    EXPECT_LT(list.FloatOf(color, 1), 0.3f);
    EXPECT_FLOAT_EQ(1.0f, list.FloatOf(color, 3));
}

TEST_F(VFXEvaluationTest, WithoutAMainCameraTheCameraRecordsGiveTheDefaults)
{
    ExpressionList list;
    const int32_t matrix = list.Add(70, kVFXValueMatrix4x4);
    const int32_t fov = list.Add(71, kVFXValueFloat);
    const int32_t nearClip = list.Add(72, kVFXValueFloat);
    const int32_t farClip = list.Add(73, kVFXValueFloat);
    const int32_t aspect = list.Add(74, kVFXValueFloat);
    const int32_t pixels = list.Add(75, kVFXValueFloat2);
    list.Prepare();
    list.Evaluate();
    // The diagonal of a 4 by 4 matrix is words 0, 5, 10 and 15, the multiples of 5, so this
    // expects the identity.
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(i % 5 == 0 ? 1.0f : 0.0f, list.FloatOf(matrix, i)) << i;
    // The record gives radians: 60 degrees are about 1.047.
    EXPECT_EQ(60.0f * 0.017453292f, list.FloatOf(fov));
    EXPECT_EQ(0.3f, list.FloatOf(nearClip));
    EXPECT_EQ(1000.0f, list.FloatOf(farClip));
    EXPECT_EQ(1.0f, list.FloatOf(aspect));
    EXPECT_EQ(1920.0f, list.FloatOf(pixels, 0));
    EXPECT_EQ(1080.0f, list.FloatOf(pixels, 1));
}

TEST_F(VFXEvaluationTest, TheMainCameraGivesItsTransformLensAndRoundedPixelViewport)
{
    TestScreenManager screen;
    screen.width = 640;
    screen.height = 480;
    // The replacement is a local object, so the previous manager must be put back before the test
    // returns.
    ScreenManager* previous = GetScreenManagerPtr();
    SetScreenManager(&screen);
    GameObject& go = NewGameObject("Main");
    go.GetTransformPtr()->SetPosition(Vector3f(1, 2, 3));
    Camera& camera = AddComponent<Camera>(go);
    camera.SetFieldOfView(40.0f);
    camera.SetNear(0.5f);
    camera.SetFar(200.0f);
    // Deliberately unlike the viewport's 320 / 240 = 1.33, so the aspect record is seen to read
    // the camera's own setting.
    camera.SetAspect(2.0f);
    // 64.5 to 384.5 and 48.1 to 288.1 pixels.
    camera.SetNormalizedViewportRect(Rectf(64.5f / 640.0f, 48.1f / 480.0f, 320.0f / 640.0f, 240.0f / 480.0f));
    ExpressionList list;
    const int32_t matrix = list.Add(70, kVFXValueMatrix4x4);
    const int32_t fov = list.Add(71, kVFXValueFloat);
    const int32_t nearClip = list.Add(72, kVFXValueFloat);
    const int32_t farClip = list.Add(73, kVFXValueFloat);
    const int32_t aspect = list.Add(74, kVFXValueFloat);
    const int32_t pixels = list.Add(75, kVFXValueFloat2);
    list.Prepare();
    // The records read the camera from this structure, so creating a camera in the scene is not
    // enough.
    list.camera.mainCamera = &camera;
    list.Evaluate();
    EXPECT_EQ(2.0f, list.FloatOf(matrix, 13));
    EXPECT_EQ(40.0f * 0.017453292f, list.FloatOf(fov));
    EXPECT_EQ(0.5f, list.FloatOf(nearClip));
    EXPECT_EQ(200.0f, list.FloatOf(farClip));
    EXPECT_EQ(2.0f, list.FloatOf(aspect));
    // The size comes from edges rounded alike: 64.5 and 384.5 stay 320 apart, 48.1 and 288.1
    // become 48 and 288. Widening outward to whole pixels would give 321 by 241.
    EXPECT_EQ(320.0f, list.FloatOf(pixels, 0));
    EXPECT_EQ(240.0f, list.FloatOf(pixels, 1));
    DestroyGameObject(go);
    SetScreenManager(previous);
}

TEST_F(VFXEvaluationTest, AnInvalidCameraBufferTypeLogsTheManagersErrorAndStoresNoTexture)
{
    ExpressionList list;
    // The fourth operand is the buffer type, and 3 is the value the manager rejects.
    const int32_t buffer = list.Add(76, kVFXValueTexture2D, {0, 0, 0, 3});
    list.Prepare();
    LogCapture log;
    list.Evaluate();
    EXPECT_EQ(1, log.Count("Invalid value for bufferType: 3"));
    EXPECT_EQ(nullptr, list.values.GetObject(list.ValueIndex(buffer)));
    // The value keeps its entry among the object references, which holds instance ID 0 rather than
    // being absent.
    ASSERT_EQ(1u, list.values.GetObjectReferences().size());
    EXPECT_EQ(0, list.values.FindObjectReference(list.ValueIndex(buffer)).instanceID);
}

TEST_F(VFXEvaluationTest, InvalidOperationsAndComparisonKindsAreLoggedEachEvaluation)
{
    ExpressionList list;
    const int32_t a = list.Value(kVFXValueFloat);
    // The operation 66 is valid; its comparison kind 6 is not. The message is the same as for an
    // unknown operation but carries the kind.
    const int32_t compare = list.Add(66, kVFXValueBoolean, {a, a, 0, 6});
    const int32_t unknown = list.Add(96, kVFXValueFloat);
    const int32_t negative = list.Add(-3, kVFXValueFloat);
    list.Prepare();
    list.SetFloats(a, {1.0f});
    // Marker words show that an unknown operation leaves its result as it was.
    list.SetWords(unknown, {0x12345678u});
    list.SetWords(negative, {0x9ABCDEF0u});
    LogCapture log;
    list.Evaluate();
    // The second run shows that these errors repeat with each evaluation, unlike the report about
    // skipped records, which comes once.
    list.Evaluate();
    EXPECT_EQ(2, log.Count("Invalid operation type: 6"));
    EXPECT_EQ(2, log.Count("Invalid operation type: 96"));
    EXPECT_EQ(2, log.Count("Invalid operation type: -3"));
    // An invalid comparison still writes false into the lowest byte; the upper three keep the 0xFF
    // they held before.
    EXPECT_EQ(0xFFFFFF00u, list.WordsOf(compare, 1)[0]);
    EXPECT_EQ(0x12345678u, list.WordsOf(unknown, 1)[0]);
    EXPECT_EQ(0x9ABCDEF0u, list.WordsOf(negative, 1)[0]);
}

TEST_F(VFXEvaluationTest, ResultTypesOfInvalidOperationsAreZeroWithTheError)
{
    LogCapture log;
    const int32_t data[4] = {0, 0, 0, kVFXValueFloat3};
    EXPECT_EQ(0, VFXExpressionContainer::GetResultType(0, data));
    EXPECT_EQ(0, VFXExpressionContainer::GetResultType(96, data));
    // Operation 25 takes its result type from the fourth operand, while the curve bake gives a
    // float4 whatever that operand says.
    EXPECT_EQ(kVFXValueFloat3, VFXExpressionContainer::GetResultType(25, data));
    EXPECT_EQ(kVFXValueFloat4, VFXExpressionContainer::GetResultType(kVFXBakeCurveOp, data));
    EXPECT_EQ(1, log.Count("Invalid operation type: 0"));
    EXPECT_EQ(1, log.Count("Invalid operation type: 96"));
    ExpressionList list;
    EXPECT_EQ(0u, list.container.GetRequiredValueCount());
}

TEST_F(VFXEvaluationTest, RecordsOutsideTheContainerAreReportedOnceAndSkipped)
{
    ExpressionList list;
    const int32_t a = list.Value(kVFXValueFloat3);
    // Operand 10000 names no record in this list, so reading it would go past the end.
    const int32_t farOperand = list.Add(25, kVFXValueFloat3, {a, 10000, 0, kVFXValueFloat3});
    const int32_t noValue = list.Add(27, kVFXValueFloat3, {a, a, 0, kVFXValueFloat3});
    // The operands are valid here, but the result has no place in the values. This must be set
    // before Prepare so that the check sees it.
    list.container.m_Expressions[noValue].valueIndex = -1;
    // The operands are outside the list too, but with an unknown operation there is nothing to say
    // which of them are operands. The record is not skipped and logs its operation error on both
    // evaluations.
    const int32_t bad = list.Add(-3, kVFXValueFloat3, {10000, -7, 10000, 10000});
    // Opened before Prepare, so the reports are caught whether they come from there or from the
    // first evaluation.
    LogCapture log;
    list.Prepare();
    list.SetFloats(a, {1, 2, 3});
    list.SetWords(farOperand, {1, 2, 3});
    list.Evaluate();
    list.Evaluate();
    // One report for each of the two bad records, although the list is evaluated twice.
    EXPECT_EQ(2, log.Count("is skipped"));
    EXPECT_EQ(2, log.Count("Invalid operation type: -3"));
    EXPECT_TRUE(list.container.IsSkipped(size_t(farOperand)));
    EXPECT_TRUE(list.container.IsSkipped(size_t(noValue)));
    EXPECT_FALSE(list.container.IsSkipped(size_t(bad)));
    EXPECT_EQ((std::vector<uint32_t>{1, 2, 3}), list.WordsOf(farOperand, 3));
}

TEST_F(VFXEvaluationTest, ValuesSmallerThanTheListAreRefused)
{
    ExpressionList list;
    const int32_t a = list.Value(kVFXValueFloat);
    list.Add(11, kVFXValueFloat, {a, 0, 0, kVFXValueFloat});
    list.Prepare();
    // The operand and the result take one word each, so a single word is too few. The evaluation
    // must stop with the error before reading or writing a value.
    list.values.GetWords().resize(1);
    LogCapture log;
    list.Evaluate();
    EXPECT_EQ(1, log.Count("The values hold 1 words where the expressions need 2"));
}

TEST_F(VFXEvaluationTest, BakesRunOnlyForChangedValuesAndClearTheirBitWithoutATexture)
{
    ExpressionList list;
    const int32_t curve = list.Value(kVFXValueCurve);
    const int32_t gradient = list.Value(kVFXValueColorGradient);
    const int32_t curveBake = list.Add(kVFXBakeCurveOp, kVFXValueFloat4, {curve, 0, 0, 0});
    const int32_t gradientBake = list.Add(kVFXBakeGradientOp, kVFXValueFloat, {gradient, 0, 0, 0});
    list.Prepare();
    AnimationCurve keys;
    keys.AddKey(Keyframe(1.0f, 0.0f));
    keys.AddKey(Keyframe(3.0f, 1.0f));
    list.values.SetCurve(list.ValueIndex(curve), keys);
    list.values.SetGradient(list.ValueIndex(gradient), Gradient());
    // Even without a texture the bakes compute their results and clear the changed bits, so a
    // texture supplied later is not filled until a value changes again.
    list.Evaluate(nullptr);
    EXPECT_EQ(0u, list.WordsOf(curve, 1)[0] & kVFXHandleChangedBit);
    EXPECT_EQ(0u, list.WordsOf(gradient, 1)[0] & kVFXHandleChangedBit);
    // Scale and offset map the curve's time range onto 0 to 1: for keys at 1 and 3 the scale is 1
    // / (3 - 1) = 0.5 and the offset -1 * 0.5 = -0.5. Time 1 gives 0 and time 3 gives 1.
    EXPECT_EQ(0.5f, list.FloatOf(curveBake, 0));
    EXPECT_EQ(-0.5f, list.FloatOf(curveBake, 1));
    // One curve row and one gradient row: V of row 1 of 2.
    EXPECT_EQ(0.75f, list.FloatOf(gradientBake));

    Texture2D& texture = NewTexture();
    VFXTextureGenerator::InitTexture(1, 1, texture);
    ASSERT_EQ(128, texture.GetDataWidth());
    // Overwriting the earlier result makes a repeated bake visible; with the changed bit clear the
    // marker words must survive.
    list.SetWords(curveBake, {kUntouched, kUntouched, kUntouched, kUntouched});
    list.Evaluate(&texture);
    EXPECT_EQ(std::vector<uint32_t>(4, kUntouched), list.WordsOf(curveBake, 4));
    std::vector<ColorRGBAf> row(128);
    // Row 0 is the curve's row. Its red channel is still 0 in every texel, so the evaluation above
    // wrote no curve into the texture.
    ASSERT_TRUE(texture.GetPixels(0, 0, 128, 1, 0, row.data()));
    for (const ColorRGBAf& texel : row)
        EXPECT_EQ(0.0f, texel.r);

    // Changed again: baked into the texture.
    list.values.SetCurve(list.ValueIndex(curve), keys);
    // Setting a curve marks it as changed even though its keys are the same as before, so this
    // evaluation bakes.
    list.Evaluate(&texture);
    ASSERT_TRUE(texture.GetPixels(0, 0, 128, 1, 0, row.data()));
    // The last of the 128 texels corresponds to the last key, whose value is 1.
    EXPECT_EQ(1.0f, row[127].r);
    EXPECT_EQ(0.5f, list.FloatOf(curveBake, 0));
}
} // namespace vfxevaltest
} // namespace
