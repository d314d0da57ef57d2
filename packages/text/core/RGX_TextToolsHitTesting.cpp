// The hit-testing half of the text tools. Every query turns the screen point into a point on the text's
// plane once, then compares it with the records' boxes taken to world space by the text's transform.

#include "ScriptAPI/Core/Camera.h"
#include "ScriptAPI/Core/Mathf.h"
#include "ScriptAPI/Core/Matrix4x4.h"
#include "ScriptAPI/Core/Ray.h"
#include "ScriptAPI/Core/RectTransform.h"
#include "ScriptAPI/Core/Transform.h"
#include "ScriptAPI/UI/RectTransformUtility.h"
#include "packages/text/components/RGX_TextBase.h"
#include "packages/text/core/RGX_TextInfo.h"
#include "packages/text/core/RGX_TextTools.h"
#include "packages/text/layout/RGX_LayoutPass.h"

#include "Tarvik/Exception.h"
#include "Tarvik/Invoke.h"

#include <cmath>
#include <limits>

namespace Zorva::Text
{
using ZorvaEngine::Vector2;
using ZorvaEngine::Vector3;

// Stays null until InitializeClass runs, so IsPointInRect ensures class initialization before it
// dereferences this. The contents are overwritten by that query and mean nothing between calls.
Tarvik::Array<Vector3>* RGX_TextTools::s_rectWorldCorners = nullptr;

void RGX_TextTools::InitializeClass()
{
    // IsPointInRect reads elements 0 to 3, so the length must stay four.
    s_rectWorldCorners = Tarvik::Array<Vector3>::New(4);
}

namespace
{
// Starting value for minimum searches: with a strict less-than, the first finite distance replaces
// it.
constexpr float kFar = std::numeric_limits<float>::infinity();

// Turns a null record array into the managed exception at the point of use, and returns a
// reference so that records are read in place.
template <class T> const Tarvik::Array<T>& Records(const Tarvik::Array<T>* array)
{
    if (array == nullptr)
        Tarvik::Throw<Tarvik::NullReferenceException>();
    return *array;
}

// A text's records and the way from its local space to the world, with the screen point already on its plane.
struct Hit
{
    // Does the shared work of a query once: checks the text, then its info, then stores the plane
    // point and the matrix. Both are in or lead to world space, so boxes must go through World
    // before they are compared with the point. The result of the projection is ignored because a
    // miss has already set the point to zero.
    Hit(RGX_TextBase* text, Vector3 position, ZorvaEngine::Camera* camera)
    {
        if (text == nullptr)
            Tarvik::Throw<Tarvik::NullReferenceException>();
        info = text->get_textInfo();
        if (info == nullptr)
            Tarvik::Throw<Tarvik::NullReferenceException>();
        ZorvaEngine::Transform* transform = text->get_transform();
        RGX_TextTools::ScreenToPlanePoint(transform, Vector2(position.x, position.y), camera, point);
        toWorld = transform->get_localToWorldMatrix();
    }

    // Boxes are taken on the local plane z = 0; any depth in a character's own corners is ignored.
    Vector3 World(float x, float y) const { return toWorld.MultiplyPoint3x4(Vector3(x, y, 0)); }
    const RGX_CharacterInfo& Character(int32_t index) const { return Records(info->characterInfo)[index]; }

    // The four corners BL, TL, TR, BR of a local box in world space.
    struct Box
    {
        // The order is a contract: Contains takes bl-tl and tl-tr as the two spanning edges, and
        // Distance walks the corners as a closed outline.
        Vector3 bl, tl, tr, br;
    };
    // Each corner is transformed separately, so a rotated or scaled text gives a turned quad and
    // not an axis-aligned box.
    Box BoxOf(float left, float bottom, float right, float top) const
    {
        return {World(left, bottom), World(left, top), World(right, top), World(right, bottom)};
    }
    Box BoxOf(const RGX_CharacterInfo& c) const
    {
        return BoxOf(c.bottomLeft.x, c.bottomLeft.y, c.topRight.x, c.topRight.y);
    }
    // A run's box from its left x with the opening character's vertical extent to the closing character's.
    Box RunBox(float left, const RGX_CharacterInfo& opening, const RGX_CharacterInfo& closing) const
    {
        // The left edge takes its heights from the opening character and the right edge from the
        // closing one, so the top can slope when sizes differ. Contains does not read the last
        // corner; the closing descender therefore affects Distance only.
        return {World(left, opening.descender), World(left, opening.ascender),
                World(closing.topRight.x, closing.ascender), World(closing.topRight.x, closing.descender)};
    }
    bool Contains(const Box& box) const { return RGX_TextTools::PointInQuad(point, box.bl, box.tl, box.tr, box.br); }
    // The squared distance to the nearest of the four edges. A point inside gets its distance to
    // the border, not 0, so callers test Contains first. An edge of zero length yields NaN, which
    // std::fmin drops in favour of the other operand.
    float Distance(const Box& box) const
    {
        float d = RGX_TextTools::SegmentDistanceSquared(box.bl, box.tl, point);
        d = std::fmin(d, RGX_TextTools::SegmentDistanceSquared(box.tl, box.tr, point));
        d = std::fmin(d, RGX_TextTools::SegmentDistanceSquared(box.tr, box.br, point));
        return std::fmin(d, RGX_TextTools::SegmentDistanceSquared(box.br, box.bl, point));
    }
    // Where the point lies across the character, 0 at its left edge and 1 at its right.
    float Across(const RGX_CharacterInfo& c) const
    {
        const float left = World(c.bottomLeft.x, c.bottomLeft.y).x;
        const float right = World(c.topRight.x, c.topRight.y).x;
        return (point.x - left) / (right - left);
    }
    // The world heights of a line's ascender and descender.
    void LineSpan(const RGX_LineInfo& line, float& top, float& bottom) const
    {
        // Only the world y is kept, taken at local x = 0, so line queries compare heights and take
        // no notice of how far left or right the point is.
        top = World(0, line.ascender).y;
        bottom = World(0, line.descender).y;
    }

    // The first character from `first` to `end` - 1 whose box holds the point, else the one nearest to it
    // (the earliest on ties); `start` when none is measured.
    int32_t NearestIn(int32_t first, int32_t end, bool visibleOnly, int32_t start) const
    {
        int32_t best = start;
        float bestDistance = kFar;
        for (int32_t i = first; i < end; ++i)
        {
            const RGX_CharacterInfo& c = Character(i);
            if (visibleOnly && !c.visible)
                continue;
            const Box box = BoxOf(c);
            // Containment ends the search at once, even if an earlier character was already
            // recorded as near; Distance alone could not tell inside from outside.
            if (Contains(box))
                return i;
            const float d = Distance(box);
            if (d < bestDistance)
                bestDistance = d, best = i;
        }
        return best;
    }

    // Walks the runs of characters first .. first + count - 1, one per line, calling `closed(box)` for each run
    // as it closes until it answers true. Words open runs at visible characters only and grow their vertical
    // extent over the whole run unless `ownCorners`; links open at any character and skip those of other pages.
    template <class Closed>
    bool Runs(int32_t first, int32_t count, bool wordRules, bool ownCorners, int32_t page, Closed&& closed) const
    {
        // The state of the current run. Example: five characters from index 10, with 10 to 12 on
        // one line and 13 to 14 on the next. The first box closes at k = 2, from the left of 10 to
        // the right of 12; index 13 opens a new run, which closes at k = 4.
        bool open = false;
        float left = 0;
        int32_t opening = 0;
        float maxAscender = -kFar, minDescender = kFar;
        for (int32_t k = 0; k < count; ++k)
        {
            const int32_t index = first + k;
            const RGX_CharacterInfo& c = Character(index);
            // Pages are requested from 1 but stored from 0: a request for page 2 matches
            // pageNumber 1. A page of 0 or less turns the filter off.
            if (page > 0 && c.pageNumber + 1 != page)
                continue;
            // The extent grows before the visibility test below, so invisible characters ahead of
            // a word's first visible one still count towards its height.
            maxAscender = std::fmax(maxAscender, c.ascender);
            minDescender = std::fmin(minDescender, c.descender);
            if (!open)
            {
                // A word made up of invisible characters never opens a run and so produces no box.
                if (wordRules && !c.visible)
                    continue;
                open = true;
                left = c.bottomLeft.x;
                opening = index;
            }
            const bool last = k == count - 1;
            // Testing `last` first keeps the look-ahead from reading past the run's final
            // character.
            const bool lineEnds = !last && Character(index + 1).lineNumber != c.lineNumber;
            if (!last && !lineEnds)
                continue;
            // With own corners the box follows the opening and closing characters; otherwise it is
            // a rectangle as tall as the tallest extent gathered so far.
            const Box box = ownCorners ? RunBox(left, Character(opening), c)
                                       : BoxOf(left, minDescender, c.topRight.x, maxAscender);
            // A true answer stops the walk and becomes the result of Runs; a callback that only
            // measures returns false to see the remaining runs.
            if (closed(box))
                return true;
            open = false;
            // The next line must gather its own extent, or its box would inherit the heights of
            // this one.
            if (lineEnds)
                maxAscender = -kFar, minDescender = kFar;
        }
        return false;
    }

    // The page a link must be on to be hit: the one on display in page mode, else any (0).
    int32_t LinkPage(RGX_TextBase* text) const
    {
        // The result feeds the page argument of Runs, where 0 means no filtering.
        return text->get_overflowMode() == RGX_LayoutPass::kPage ? text->get_pageToDisplay() : 0;
    }

    RGX_TextInfo* info = nullptr;
    // In world space; remains the origin when the ray misses the plane.
    Vector3 point{0, 0, 0};
    ZorvaEngine::Matrix4x4 toWorld;
};
} // namespace

bool RGX_TextTools::ScreenToPlanePoint(ZorvaEngine::Transform* transform, Vector2 screenPoint,
                                       ZorvaEngine::Camera* camera, Vector3& worldPoint)
{
    // Cleared first so that a miss leaves a defined value, which Hit relies on because it ignores
    // the returned flag.
    worldPoint = Vector3(0, 0, 0);
    const ZorvaEngine::Ray ray = ZorvaEngine::RectTransformUtility::ScreenRay(camera, screenPoint);
    if (transform == nullptr)
        Tarvik::Throw<Tarvik::NullReferenceException>();
    // The plane passes through the transform's position and turns with it, so tilted texts are hit
    // on their own surface.
    const ZorvaEngine::Plane plane(transform->get_rotation() * Vector3(0, 0, -1), transform->get_position());
    float enter = 0.0f;
    if (!plane.Raycast(ray, enter))
        return false;
    worldPoint = ray.GetPoint(enter);
    return true;
}

// Projects the point on two adjacent edges and compares with their squared lengths, which avoids a
// division. Example: a (0,0), b (0,10), c (20,10), point (5,4): along is 40 within 0..100, across
// is 100 within 0..400, so it is inside. Points on the border count as inside. The edges should be
// perpendicular for the two tests to describe the box exactly.
bool RGX_TextTools::PointInQuad(Vector3 m, Vector3 a, Vector3 b, Vector3 c, Vector3 /*d*/)
{
    const Vector3 ab = b - a, bc = c - b;
    const float along = Vector3::Dot(ab, m - a), across = Vector3::Dot(bc, m - b);
    return 0 <= along && along <= Vector3::Dot(ab, ab) && 0 <= across && across <= Vector3::Dot(bc, bc);
}

float RGX_TextTools::SegmentDistanceSquared(Vector3 a, Vector3 b, Vector3 p)
{
    // Example: a (0,0), b (10,0), p (4,3). c is -40 and the test against b gives -60, so the foot
    // lies between the ends; e becomes (0,-3) and the result is 9.
    const Vector3 n = b - a;
    const Vector3 pa = a - p;
    const float c = Vector3::Dot(n, pa);
    // Positive means that p lies before a, so a is the closest point.
    if (c > 0.0f)
        return Vector3::Dot(pa, pa);
    const Vector3 bp = p - b;
    // Positive means that p lies beyond b, so b is the closest point.
    if (Vector3::Dot(n, bp) > 0.0f)
        return Vector3::Dot(bp, bp);
    // Subtracts the part of pa that runs along the segment, leaving the perpendicular offset.
    const Vector3 e = pa - n * (c / Vector3::Dot(n, n));
    return Vector3::Dot(e, e);
}

bool RGX_TextTools::SegmentPlaneIntersection(Vector3 start, Vector3 end, Vector3 planePoint, Vector3 planeNormal,
                                             Vector3& point)
{
    point = Vector3(0, 0, 0);
    const Vector3 u = end - start, w = start - planePoint;
    // The crossing is at start + u * (n / d). Example: z from -2 to 6 through the plane z = 0 with
    // normal +z gives d = 8, n = 2 and s = 0.25, which is z = 0.
    const float d = Vector3::Dot(planeNormal, u), n = -Vector3::Dot(planeNormal, w);
    // Handled before the division, since d is practically zero for a parallel segment.
    if (std::fabs(d) < ZorvaEngine::Mathf::get_Epsilon())
        return n == 0.0f;
    const float s = n / d;
    // Outside 0..1 the line crosses the plane beyond one of the segment's ends.
    if (s < 0.0f || s > 1.0f)
        return false;
    point = start + u * s;
    return true;
}

int32_t RGX_TextTools::CharacterAt(RGX_TextBase* text, Vector3 position, Camera* camera, bool visibleOnly)
{
    const Hit hit(text, position, camera);
    // Tests in index order, so where boxes overlap the lower index wins.
    for (int32_t i = 0; i < hit.info->characterCount; ++i)
    {
        const RGX_CharacterInfo& c = hit.Character(i);
        if ((!visibleOnly || c.visible) && hit.Contains(hit.BoxOf(c)))
            return i;
    }
    return -1;
}

int32_t RGX_TextTools::NearestCharacter(RGX_TextBase* text, Vector3 position, Camera* camera, bool visibleOnly)
{
    const Hit hit(text, position, camera);
    // The final 0 is the fallback index when the text is empty or visibleOnly skips each
    // character.
    return hit.NearestIn(0, hit.info->characterCount, visibleOnly, 0);
}

int32_t RGX_TextTools::NearestCharacterOnLine(RGX_TextBase* text, Vector3 position, int32_t line, Camera* camera,
                                              bool visibleOnly)
{
    const Hit hit(text, position, camera);
    const RGX_LineInfo& record = Records(hit.info->lineInfo)[line];
    const int32_t first = record.firstCharacterIndex, last = record.lastCharacterIndex;
    if (first >= last)
        return last;
    // `last` serves both as the exclusive end and as the fallback: for a line of characters 5 to
    // 9, 5 to 8 are measured and 9 is returned if none of them qualifies.
    return hit.NearestIn(first, last, visibleOnly, last);
}

int32_t RGX_TextTools::LineAt(RGX_TextBase* text, Vector3 position, Camera* camera)
{
    const Hit hit(text, position, camera);
    for (int32_t i = 0; i < hit.info->lineCount; ++i)
    {
        float top = 0, bottom = 0;
        hit.LineSpan(Records(hit.info->lineInfo)[i], top, bottom);
        // Both comparisons are strict, so a point exactly on a line's ascender or descender is not
        // in that line.
        if (bottom < hit.point.y && hit.point.y < top)
            return i;
    }
    return -1;
}

int32_t RGX_TextTools::NearestLine(RGX_TextBase* text, Vector3 position, Camera* camera)
{
    const Hit hit(text, position, camera);
    int32_t best = -1;
    float bestDistance = kFar;
    for (int32_t i = 0; i < hit.info->lineCount; ++i)
    {
        float top = 0, bottom = 0;
        hit.LineSpan(Records(hit.info->lineInfo)[i], top, bottom);
        if (bottom < hit.point.y && hit.point.y < top)
            return i;
        // Distance to the closer edge of the line. With spans 0..10 and 20..30, a point at height
        // 13 is 3 from the first and 7 from the second, so the first wins.
        const float d = std::fmin(std::fabs(top - hit.point.y), std::fabs(bottom - hit.point.y));
        if (d < bestDistance)
            bestDistance = d, best = i;
    }
    return best;
}

int32_t RGX_TextTools::CursorIndexAt(RGX_TextBase* text, Vector3 position, Camera* camera)
{
    const Hit hit(text, position, camera);
    // Without characters the caret can only stand at 0; the empty text's stale first record says nothing.
    if (hit.info->characterCount <= 0)
        return 0;
    const int32_t i = hit.NearestIn(0, hit.info->characterCount, false, 0);
    // The result is a caret position and can equal characterCount: in a text of five characters,
    // the right half of index 4 gives 5.
    return hit.Across(hit.Character(i)) < 0.5f ? i : i + 1;
}

int32_t RGX_TextTools::CursorIndexAt(RGX_TextBase* text, Vector3 position, Camera* camera, RGX_CaretSide& side)
{
    // The line must be found first, as it limits which characters are measured. Each of the two
    // helpers projects the screen point again for itself, as does the Hit below.
    const int32_t line = NearestLine(text, position, camera);
    const int32_t i = NearestCharacterOnLine(text, position, line, camera, false);
    const Hit hit(text, position, camera);
    // A line with a single character reports Left whichever half the point is on.
    if (Records(hit.info->lineInfo)[line].characterCount == 1)
    {
        side = RGX_CaretSide::Left;
        return i;
    }
    side = hit.Across(hit.Character(i)) < 0.5f ? RGX_CaretSide::Left : RGX_CaretSide::Right;
    return i;
}

int32_t RGX_TextTools::WordAt(RGX_TextBase* text, Vector3 position, Camera* camera)
{
    const Hit hit(text, position, camera);
    for (int32_t i = 0; i < hit.info->wordCount; ++i)
    {
        const RGX_WordInfo& word = Records(hit.info->wordInfo)[i];
        // Merged extents make the whole height of a word's line segment count, including the space
        // above its short letters.
        if (hit.Runs(word.firstCharacterIndex, word.characterCount, true, false, 0,
                     [&](const Hit::Box& box) { return hit.Contains(box); }))
            return i;
    }
    return -1;
}

int32_t RGX_TextTools::NearestWord(RGX_TextBase* text, Vector3 position, Camera* camera)
{
    const Hit hit(text, position, camera);
    int32_t best = 0;
    float bestDistance = kFar;
    for (int32_t i = 0; i < hit.info->wordCount; ++i)
    {
        const RGX_WordInfo& word = Records(hit.info->wordInfo)[i];
        // Unlike WordAt, this uses the boxes built from the opening and closing characters, so the
        // two queries can judge the same point differently.
        const bool inside = hit.Runs(word.firstCharacterIndex, word.characterCount, true, true, 0,
                                     [&](const Hit::Box& box)
                                     {
                                         if (hit.Contains(box))
                                             return true;
                                         // bestDistance is shared by the runs of every word, so a
                                         // wrapped word competes with its closest segment.
                                         if (const float d = hit.Distance(box); d < bestDistance)
                                             bestDistance = d, best = i;
                                         return false;
                                     });
        if (inside)
            return i;
    }
    return best;
}

int32_t RGX_TextTools::LinkAt(RGX_TextBase* text, Vector3 position, Camera* camera)
{
    const Hit hit(text, position, camera);
    const int32_t page = hit.LinkPage(text);
    for (int32_t i = 0; i < hit.info->linkCount; ++i)
    {
        const RGX_LinkInfo& link = Records(hit.info->linkInfo)[i];
        // Own corners are used without word rules, so a link's leading invisible characters belong
        // to its hit area.
        if (hit.Runs(link.firstCharacterIndex, link.characterCount, false, true, page,
                     [&](const Hit::Box& box) { return hit.Contains(box); }))
            return i;
    }
    return -1;
}

int32_t RGX_TextTools::NearestLink(RGX_TextBase* text, Vector3 position, Camera* camera)
{
    const Hit hit(text, position, camera);
    const int32_t page = hit.LinkPage(text);
    int32_t best = 0;
    float bestDistance = kFar;
    for (int32_t i = 0; i < hit.info->linkCount; ++i)
    {
        const RGX_LinkInfo& link = Records(hit.info->linkInfo)[i];
        // A link with no character on the requested page closes no run and so never competes for
        // the nearest place.
        const bool inside = hit.Runs(link.firstCharacterIndex, link.characterCount, false, true, page,
                                     [&](const Hit::Box& box)
                                     {
                                         if (hit.Contains(box))
                                             return true;
                                         if (const float d = hit.Distance(box); d < bestDistance)
                                             bestDistance = d, best = i;
                                         return false;
                                     });
        if (inside)
            return i;
    }
    return best;
}

bool RGX_TextTools::IsPointInRect(ZorvaEngine::RectTransform* rectTransform, Vector3 position, Camera* camera)
{
    // Must come before the corner array is used, because InitializeClass allocates it.
    Tarvik::EnsureClassInitialized<RGX_TextTools>();
    Vector3 point;
    // Also raises for a null rectTransform, before the call on it below. After a miss the test
    // goes on with the world origin.
    ScreenToPlanePoint(rectTransform, Vector2(position.x, position.y), camera, point);
    rectTransform->GetWorldCorners(s_rectWorldCorners);
    const Tarvik::Array<Vector3>& corners = *s_rectWorldCorners;
    // PointInQuad needs the first three corners to be consecutive around the rectangle.
    return PointInQuad(point, corners[0], corners[1], corners[2], corners[3]);
}
} // namespace Zorva::Text
