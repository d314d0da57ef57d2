#include "Modules/VFX/Public/VFXExpressionContainer.h"

uint32_t VFXExpressionContainer::CountOperation(int32_t op) const
{
    uint32_t count = 0;
    for (const Expression& expression : m_Expressions)
        count += expression.op == op ? 1 : 0;
    return count;
}

void VFXExpressionContainer::RecountBakes()
{
    m_CurveCount = CountOperation(kVFXBakeCurveOp);
    m_GradientCount = CountOperation(kVFXBakeGradientOp);
}
