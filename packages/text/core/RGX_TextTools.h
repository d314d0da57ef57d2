#pragma once
// The text tools. The string half: case folds, name hashes and hexadecimal values. Asset, style and sprite
// names are hashed with PlainHash; the seeded hash folds case with its own table. The hexadecimal digit rule
// lives here once: markup value parsing uses it too. The hit-testing half maps a screen point to the
// character, word, line or link of a laid-out text under it or nearest to it, reading the text info as the
// last layout left it; results are indices into the matching record array, -1 for none where stated.

#include "ScriptAPI/Core/Vector2.h"
#include "ScriptAPI/Core/Vector3.h"
#include "packages/text/core/TextImage.h"

#include "Tarvik/Array.h"

#include "Tarvik/ClassOf.h"
#include "Tarvik/Object.h"
#include "Tarvik/String.h"

#include <cstdint>
#include <string_view>

namespace ZorvaEngine
{
class Camera;
class RectTransform;
class Transform;
} // namespace ZorvaEngine

namespace Zorva::Text
{
class RGX_TextBase;

// Which side of a character a caret goes to.
enum class RGX_CaretSide : int32_t
{
    None = 0,
    Left = 1,
    Right = 2,
};

class RGX_TextTools final : public Tarvik::Object
{
    TARVIK_CLASS(RGX_TextTools, Tarvik::Object)

public:
    // Table T: the fold of tag-name comparisons. Units past the table fold to themselves.
    static int32_t FoldTagCase(int32_t unit);
    // Table H: the fold of the seeded hash.
    static int32_t FoldHashCase(int32_t unit);
    // h = (h * 33) xor unit from 0, wrapping at 32 bits.
    static int32_t PlainHash(Tarvik::String* text);
    static int32_t PlainHash(std::u16string_view text);
    // The same from 5381 over table H.
    static uint32_t SeededFoldedHash(Tarvik::String* text);
    // '0'..'9' 0..9, 'A'..'F' and 'a'..'f' 10..15, any other unit 15.
    static int32_t HexDigitValue(int32_t unit);
    // Digit i weighs trunc(16^(n-1-i)) computed in single precision; sums wrap at 32 bits.
    static int32_t HexStringValue(Tarvik::String* text);

    // Hit testing. The screen position is in pixels (x and y are used); a null camera stands for an overlay
    // canvas. A ray that misses the text's plane is no error: the query goes on with the world origin.
    // A null text or text info raises NullReferenceException.
    using Vector3 = ZorvaEngine::Vector3;
    using Camera = ZorvaEngine::Camera;

    // The nearest character's index, or the next one when the point is on its right half.
    static int32_t CursorIndexAt(RGX_TextBase* text, Vector3 position, Camera* camera);
    // The nearest character on the nearest line and the side of it the point is on. Raises
    // IndexOutOfRangeException for a text without lines.
    static int32_t CursorIndexAt(RGX_TextBase* text, Vector3 position, Camera* camera, RGX_CaretSide& side);
    // -1 only for a text without lines.
    static int32_t NearestLine(RGX_TextBase* text, Vector3 position, Camera* camera);
    // Measures the line's characters but its last; the last when there is nothing to measure.
    static int32_t NearestCharacterOnLine(RGX_TextBase* text, Vector3 position, int32_t line, Camera* camera,
                                          bool visibleOnly);
    static bool IsPointInRect(ZorvaEngine::RectTransform* rectTransform, Vector3 position, Camera* camera);
    static int32_t CharacterAt(RGX_TextBase* text, Vector3 position, Camera* camera, bool visibleOnly);
    // 0 when no character is tested.
    static int32_t NearestCharacter(RGX_TextBase* text, Vector3 position, Camera* camera, bool visibleOnly);
    static int32_t WordAt(RGX_TextBase* text, Vector3 position, Camera* camera);
    // 0 when there are no words.
    static int32_t NearestWord(RGX_TextBase* text, Vector3 position, Camera* camera);
    static int32_t LineAt(RGX_TextBase* text, Vector3 position, Camera* camera);
    // In page mode only the characters of the page on display are hit.
    static int32_t LinkAt(RGX_TextBase* text, Vector3 position, Camera* camera);
    // 0 when there are no links.
    static int32_t NearestLink(RGX_TextBase* text, Vector3 position, Camera* camera);

    // The camera's ray through the point onto the transform's plane (its position, normal its rotation of -z);
    // false and (0, 0, 0) on a miss.
    static bool ScreenToPlanePoint(ZorvaEngine::Transform* transform, ZorvaEngine::Vector2 screenPoint,
                                   Camera* camera, Vector3& worldPoint);
    // Within the parallelogram spanned from a by b - a and c - b; d is not read.
    static bool PointInQuad(Vector3 point, Vector3 a, Vector3 b, Vector3 c, Vector3 d);
    static float SegmentDistanceSquared(Vector3 a, Vector3 b, Vector3 point);
    // A segment parallel to the plane meets it only when it lies in it, and then leaves the point at zero.
    static bool SegmentPlaneIntersection(Vector3 start, Vector3 end, Vector3 planePoint, Vector3 planeNormal,
                                         Vector3& point);

    static void InitializeClass();
    // A rectangle's world corners, reused by IsPointInRect.
    static Tarvik::Array<Vector3>* s_rectWorldCorners;
};
} // namespace Zorva::Text

TARVIK_DECLARE_ENUM(Zorva::Text::RGX_CaretSide)
