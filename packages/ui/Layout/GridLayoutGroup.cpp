/*
 * Lays out children in equal cells over four passes that build on each other. The two Calculate
 * methods turn the child count and the constraint into column and row counts and report the space
 * these need; SetCellsAlongAxis then sizes the cells in its horizontal call and places them in its
 * vertical call. All of them read m_RectChildren, and the flexible row count reads the rect's
 * current width, so the horizontal passes have to be finished before the vertical ones start.
 */
#include "packages/ui/Layout/GridLayoutGroup.h"

#include "ScriptAPI/Core/SerializationAttributes.h"

#include "Tarvik/Registration.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace ZorvaEngine::UI
{
namespace
{
int32_t CeilToInt(float value)
{
    return static_cast<int32_t>(std::ceil(value));
}
int32_t FloorToInt(float value)
{
    return static_cast<int32_t>(std::floor(value));
}
} // namespace

void GridLayoutGroup::CalculateLayoutInputHorizontal()
{
    LayoutGroup::CalculateLayoutInputHorizontal();
    const int32_t childCount = m_RectChildren->Count();
    int32_t minColumns = 0;
    int32_t preferredColumns = 0;
    // A fixed row count gives the columns by division rounded up: 7 children in 3 rows is 2.333 -
    // 0.001, so 3 columns, and 6 children is 1.999, so 2. Taking off 0.001 keeps a quotient a hair
    // above a whole number from adding a column. The division needs m_ConstraintCount to be at
    // least 1, which its setter keeps.
    if (m_Constraint == Constraint::FixedColumnCount)
        minColumns = preferredColumns = m_ConstraintCount;
    else if (m_Constraint == Constraint::FixedRowCount)
        minColumns = preferredColumns =
            CeilToInt(static_cast<float>(childCount) / static_cast<float>(m_ConstraintCount) - 0.001f);
    else
    {
        // A flexible grid can shrink to one column but prefers a roughly square shape: 7 children
        // have a root of about 2.65, so 3 columns.
        minColumns = 1;
        preferredColumns = CeilToInt(std::sqrt(static_cast<float>(childCount)));
    }
    const float padding = static_cast<float>(get_padding()->get_horizontal());
    // Each column brings one spacing, and the last is taken off because n cells have n - 1 gaps.
    // With padding 20, cells of 100 and spacing 10, 3 columns need 20 + 330 - 10 = 340.
    SetLayoutInputForAxis(padding + (m_CellSize.x + m_Spacing.x) * static_cast<float>(minColumns) - m_Spacing.x,
                          padding + (m_CellSize.x + m_Spacing.x) * static_cast<float>(preferredColumns) - m_Spacing.x,
                          -1, 0);
}

void GridLayoutGroup::CalculateLayoutInputVertical()
{
    const int32_t childCount = m_RectChildren->Count();
    int32_t minRows = 0;
    if (m_Constraint == Constraint::FixedColumnCount)
        minRows = CeilToInt(static_cast<float>(childCount) / static_cast<float>(m_ConstraintCount) - 0.001f);
    else if (m_Constraint == Constraint::FixedRowCount)
        minRows = m_ConstraintCount;
    else
    {
        // The width is final only after the horizontal pass. Adding one spacing makes up for the
        // last cell having no gap after it: width 340, padding 20, cells of 100 and spacing 10
        // give 330.001 / 110, so 3 columns, and 7 children then need 3 rows. The 0.001 keeps an
        // exact fit from being floored to 2.
        const float width = get_rectTransform()->get_rect().get_size().x;
        const int32_t cellCountX = std::max(
            1, FloorToInt((width - static_cast<float>(get_padding()->get_horizontal()) + m_Spacing.x + 0.001f) /
                          (m_CellSize.x + m_Spacing.x)));
        minRows = CeilToInt(static_cast<float>(childCount) / static_cast<float>(cellCountX));
    }
    const float minSpace = static_cast<float>(get_padding()->get_vertical()) +
                           (m_CellSize.y + m_Spacing.y) * static_cast<float>(minRows) - m_Spacing.y;
    // Minimum and preferred height are the same, since the row count is already settled here.
    SetLayoutInputForAxis(minSpace, minSpace, -1, 1);
}

void GridLayoutGroup::SetCellsAlongAxis(int32_t axis)
{
    const int32_t childCount = m_RectChildren->Count();
    // The horizontal pass only sizes the cells; positions need both axes and come with the vertical one.
    if (axis == 0)
    {
        for (int32_t i = 0; i < childCount; ++i)
        {
            RectTransform* rect = (*m_RectChildren)[i];
            // Both anchors sit on the parent's top left corner, so there is no stretch and
            // sizeDelta is the cell's actual size.
            rect->set_anchorMin(Vector2(0, 1));
            rect->set_anchorMax(Vector2(0, 1));
            rect->set_sizeDelta(m_CellSize);
        }
        return;
    }

    const Vector2 size = get_rectTransform()->get_rect().get_size();
    int32_t cellCountX = 1;
    int32_t cellCountY = 1;
    if (m_Constraint == Constraint::FixedColumnCount)
    {
        cellCountX = m_ConstraintCount;
        // Integer division rounded up: 7 children in 3 columns give 2 + 1 = 3 rows. When the
        // children fit in one row the count stays at 1.
        if (childCount > cellCountX)
            cellCountY = childCount / cellCountX + (childCount % cellCountX > 0 ? 1 : 0);
    }
    else if (m_Constraint == Constraint::FixedRowCount)
    {
        cellCountY = m_ConstraintCount;
        if (childCount > cellCountY)
            cellCountX = childCount / cellCountY + (childCount % cellCountY > 0 ? 1 : 0);
    }
    else
    {
        // Cells that take up no room would fit without limit, and the division would be by zero or
        // a negative number. INT32_MAX stands for no limit; the clamps below bring it down to what
        // the children fill.
        if (m_CellSize.x + m_Spacing.x <= 0)
            cellCountX = INT32_MAX;
        else
            cellCountX = std::max(
                1, FloorToInt((size.x - static_cast<float>(get_padding()->get_horizontal()) + m_Spacing.x + 0.001f) /
                              (m_CellSize.x + m_Spacing.x)));
        if (m_CellSize.y + m_Spacing.y <= 0)
            cellCountY = INT32_MAX;
        else
            cellCountY = std::max(
                1, FloorToInt((size.y - static_cast<float>(get_padding()->get_vertical()) + m_Spacing.y + 0.001f) /
                              (m_CellSize.y + m_Spacing.y)));
    }

    // Splits the corner value into two flags: LowerRight is 3, so 3 % 2 = 1 means right and 3 / 2
    // = 1 means lower.
    const int32_t cornerX = static_cast<int32_t>(m_StartCorner) % 2;
    const int32_t cornerY = static_cast<int32_t>(m_StartCorner) / 2;
    int32_t cellsPerMainAxis, actualCellCountX, actualCellCountY;
    if (m_StartAxis == Axis::Horizontal)
    {
        cellsPerMainAxis = cellCountX;
        // Counts the cells really occupied, so that a short grid is aligned by its own extent: 3
        // children where 5 columns fit use 3. The inner max of 1 keeps the upper bound from
        // dropping below the lower one with no children, which std::clamp does not allow.
        // cellsPerMainAxis stays unclamped, as it sets where a line wraps.
        actualCellCountX = std::clamp(cellCountX, 1, std::max(1, childCount));
        actualCellCountY =
            std::clamp(cellCountY, 1,
                       std::max(1, CeilToInt(static_cast<float>(childCount) / static_cast<float>(cellsPerMainAxis))));
    }
    else
    {
        cellsPerMainAxis = cellCountY;
        actualCellCountY = std::clamp(cellCountY, 1, std::max(1, childCount));
        actualCellCountX =
            std::clamp(cellCountX, 1,
                       std::max(1, CeilToInt(static_cast<float>(childCount) / static_cast<float>(cellsPerMainAxis))));
    }

    // The extent of the occupied block without padding: 3 columns of 100 with spacing 10 take 300
    // + 20 = 320.
    const Vector2 requiredSpace(
        static_cast<float>(actualCellCountX) * m_CellSize.x + static_cast<float>(actualCellCountX - 1) * m_Spacing.x,
        static_cast<float>(actualCellCountY) * m_CellSize.y + static_cast<float>(actualCellCountY - 1) * m_Spacing.y);
    const Vector2 startOffset(GetStartOffset(0, requiredSpace.x, size.x), GetStartOffset(1, requiredSpace.y, size.y));
    for (int32_t i = 0; i < childCount; ++i)
    {
        int32_t positionX, positionY;
        if (m_StartAxis == Axis::Horizontal)
        {
            // With 3 cells per line, child 5 lands in column 2 of row 1; filling by columns
            // instead swaps the two results.
            positionX = i % cellsPerMainAxis;
            positionY = i / cellsPerMainAxis;
        }
        else
        {
            positionX = i / cellsPerMainAxis;
            positionY = i % cellsPerMainAxis;
        }
        // Mirrors the index within the occupied cells, so with 3 columns the first child moves
        // from 0 to 2.
        if (cornerX == 1)
            positionX = actualCellCountX - 1 - positionX;
        if (cornerY == 1)
            positionY = actualCellCountY - 1 - positionY;
        RectTransform* rect = (*m_RectChildren)[i];
        SetChildAlongAxis(rect, 0, startOffset.x + (m_CellSize.x + m_Spacing.x) * static_cast<float>(positionX),
                          m_CellSize.x);
        SetChildAlongAxis(rect, 1, startOffset.y + (m_CellSize.y + m_Spacing.y) * static_cast<float>(positionY),
                          m_CellSize.y);
    }
}
} // namespace ZorvaEngine::UI

TARVIK_REGISTER_NESTED_ENUM(ZorvaEngine::UI::GridLayoutGroup::Corner, ZorvaEngine::UI::GridLayoutGroup,
                            ZorvaEngine::UI::kUIImage, "GridLayoutGroup/Corner");
TARVIK_REGISTER_NESTED_ENUM(ZorvaEngine::UI::GridLayoutGroup::Axis, ZorvaEngine::UI::GridLayoutGroup,
                            ZorvaEngine::UI::kUIImage, "GridLayoutGroup/Axis");
TARVIK_REGISTER_NESTED_ENUM(ZorvaEngine::UI::GridLayoutGroup::Constraint, ZorvaEngine::UI::GridLayoutGroup,
                            ZorvaEngine::UI::kUIImage, "GridLayoutGroup/Constraint");

TARVIK_REGISTER(ZorvaEngine::UI::GridLayoutGroup, ZorvaEngine::UI::kUIImage, "ZorvaEngine.UI", "GridLayoutGroup")
{
    using ZorvaEngine::SerializeField;
    using ZorvaEngine::UI::GridLayoutGroup;
    // These fields carry the grid's saved settings, including the raw constraint count.
    r.Field("m_StartCorner", &GridLayoutGroup::m_StartCorner).Attribute<SerializeField>();
    r.Field("m_StartAxis", &GridLayoutGroup::m_StartAxis).Attribute<SerializeField>();
    r.Field("m_CellSize", &GridLayoutGroup::m_CellSize).Attribute<SerializeField>();
    r.Field("m_Spacing", &GridLayoutGroup::m_Spacing).Attribute<SerializeField>();
    r.Field("m_Constraint", &GridLayoutGroup::m_Constraint).Attribute<SerializeField>();
    r.Field("m_ConstraintCount", &GridLayoutGroup::m_ConstraintCount).Attribute<SerializeField>();
    r.Method("get_startCorner", &GridLayoutGroup::get_startCorner);
    r.Method("set_startCorner", &GridLayoutGroup::set_startCorner);
    r.Method("get_startAxis", &GridLayoutGroup::get_startAxis);
    r.Method("set_startAxis", &GridLayoutGroup::set_startAxis);
    r.Method("get_cellSize", &GridLayoutGroup::get_cellSize);
    r.Method("set_cellSize", &GridLayoutGroup::set_cellSize);
    r.Method("get_spacing", &GridLayoutGroup::get_spacing);
    r.Method("set_spacing", &GridLayoutGroup::set_spacing);
    r.Method("get_constraint", &GridLayoutGroup::get_constraint);
    r.Method("set_constraint", &GridLayoutGroup::set_constraint);
    r.Method("get_constraintCount", &GridLayoutGroup::get_constraintCount);
    r.Method("set_constraintCount", &GridLayoutGroup::set_constraintCount);
    r.Method("CalculateLayoutInputHorizontal", &GridLayoutGroup::CalculateLayoutInputHorizontal);
    r.Method("CalculateLayoutInputVertical", &GridLayoutGroup::CalculateLayoutInputVertical);
    r.Method("SetLayoutHorizontal", &GridLayoutGroup::SetLayoutHorizontal);
    r.Method("SetLayoutVertical", &GridLayoutGroup::SetLayoutVertical);
}
