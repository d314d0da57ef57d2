#pragma once
// ZorvaEngine.UI.GridLayoutGroup: the children in equal cells, filled row by row (or column by column) from a
// start corner. The column count is fixed, follows from a fixed row count, or, when flexible, from how many
// cells fit in the rect's width; the grid's height therefore depends on the width the horizontal pass set.

#include "packages/ui/Layout/LayoutGroup.h"

namespace ZorvaEngine::UI
{
class GridLayoutGroup : public LayoutGroup
{
    TARVIK_CLASS(GridLayoutGroup, LayoutGroup)

public:
    enum class Corner : int32_t
    {
        UpperLeft = 0,
        UpperRight = 1,
        LowerLeft = 2,
        LowerRight = 3,
    };
    enum class Axis : int32_t
    {
        Horizontal = 0,
        Vertical = 1,
    };
    enum class Constraint : int32_t
    {
        Flexible = 0,
        FixedColumnCount = 1,
        FixedRowCount = 2,
    };

    GridLayoutGroup() = default;

    Corner get_startCorner() { return m_StartCorner; }
    void set_startCorner(Corner value) { SetProperty(m_StartCorner, value); }
    Axis get_startAxis() { return m_StartAxis; }
    void set_startAxis(Axis value) { SetProperty(m_StartAxis, value); }
    Vector2 get_cellSize() { return m_CellSize; }
    void set_cellSize(Vector2 value) { SetProperty(m_CellSize, value); }
    Vector2 get_spacing() { return m_Spacing; }
    void set_spacing(Vector2 value) { SetProperty(m_Spacing, value); }
    Constraint get_constraint() { return m_Constraint; }
    void set_constraint(Constraint value) { SetProperty(m_Constraint, value); }
    int32_t get_constraintCount() { return m_ConstraintCount; }
    // At least one row or column.
    void set_constraintCount(int32_t value) { SetProperty(m_ConstraintCount, value < 1 ? 1 : value); }

    void CalculateLayoutInputHorizontal() override;
    void CalculateLayoutInputVertical() override;
    void SetLayoutHorizontal() override { SetCellsAlongAxis(0); }
    void SetLayoutVertical() override { SetCellsAlongAxis(1); }

    Corner m_StartCorner = Corner::UpperLeft;
    Axis m_StartAxis = Axis::Horizontal;
    Vector2 m_CellSize = Vector2(100, 100);
    Vector2 m_Spacing = Vector2(0, 0);
    Constraint m_Constraint = Constraint::Flexible;
    int32_t m_ConstraintCount = 2;

private:
    void SetCellsAlongAxis(int32_t axis);
};
} // namespace ZorvaEngine::UI

TARVIK_DECLARE_ENUM(ZorvaEngine::UI::GridLayoutGroup::Corner)
TARVIK_DECLARE_ENUM(ZorvaEngine::UI::GridLayoutGroup::Axis)
TARVIK_DECLARE_ENUM(ZorvaEngine::UI::GridLayoutGroup::Constraint)
