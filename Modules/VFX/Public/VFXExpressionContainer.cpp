/*
 * Sizes and checks the flat list of expression records, so that evaluation can index the value
 * words without testing each access. Refresh drives it: it counts the curve and gradient bakes,
 * works out from the records' offsets and result types how many words the container needs, and
 * then tests each record against those three numbers. Two lookups by operation code carry the
 * knowledge this takes, the words each operand is read with and the type of the result. Both have
 * to agree with what Evaluate reads and writes, so a new operation has to be entered here as well.
 */
#include "Modules/VFX/Public/VFXExpressionContainer.h"

#include "Modules/VFX/Public/VFXValueContainer.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>

namespace
{
namespace vfxexpressions
{
const char* const kContainerSource = "./Modules/VFX/Public/VFXExpressionContainer.cpp";

// Words an operand field is read with: a fixed count, the words of the type in data[3] (kTypeWords), or those
// of the operand's own result (kOwnWords); 0 for a field that names no operand.
constexpr int8_t kTypeWords = -1;
constexpr int8_t kOwnWords = -2;

struct OperandWords
{
    int8_t words[4];
};

// A width is what Evaluate reads from the operand's offset, whatever type the operand itself has:
// a matrix is 16 words, a handle or a bool 1. Operations without operands, such as 6 to 10, fall
// to the default. Fields that hold constants stay 0, like the slot in data[3] of a bake.
OperandWords GetOperandWords(int32_t op)
{
    if (op >= 11 && op <= 24)
        return {{kTypeWords, 0, 0, 0}};
    if ((op >= 25 && op <= 32) || (op >= 52 && op <= 56))
        return {{kTypeWords, kTypeWords, 0, 0}};
    if (op >= 80 && op <= 94)
    {
        // The noise operations repeat every five codes as 1D, 2D, 3D, 2D curl and 3D curl.
        // Operation 88 gives 8 % 5 = 3 and so a coordinate of 2 words; 89 gives 4 and so 3 words.
        const int8_t coordinate = int8_t((op - 80) % 5 == 0 ? 1 : (op - 80) % 5 == 2 || (op - 80) % 5 == 4 ? 3 : 2);
        return {{coordinate, 3, 1, 0}};
    }
    switch (op)
    {
    case 2:
        return {{1, 1, 0, 0}};
    case 3:
        return {{1, 1, 1, 0}};
    case 4:
        return {{1, 1, 1, 1}};
    case 5:
        return {{kOwnWords, 0, 0, 0}};
    case 33:
        return {{3, 3, 3, 0}};
    case 34:
    case 35:
    case 36:
    case 37:
    case 38:
    case 39:
        return {{16, 0, 0, 0}};
    case 40:
        return {{16, 16, 0, 0}};
    case 41:
    case 42:
    case 43:
        return {{16, 3, 0, 0}};
    case 44:
        return {{3, 3, 3, 3}};
    case 45:
        return {{4, 4, 4, 4}};
    case 46:
    case 47:
        return {{16, 1, 0, 0}};
    case 48:
    case 49:
    case 66:
    case 77:
    case 78:
        return {{1, 1, 0, 0}};
    case 50:
    case 51:
    case 58:
    case 59:
    case 60:
    case 61:
    case 62:
    case 63:
    case 69:
    case 79:
        return {{1, 0, 0, 0}};
    case 57:
        return {{kTypeWords, 0, 0, 0}};
    case 64:
    case 65:
        return {{3, 0, 0, 0}};
    case 67:
        return {{1, kTypeWords, kTypeWords, 0}};
    case 95:
        return {{2, 3, 0, 0}};
    default:
        return {{0, 0, 0, 0}};
    }
}

} // namespace vfxexpressions
} // namespace

// For the operations 11 to 32, the parameters and the selection 67 the type is not fixed by the
// code but stored in data[3], and it is returned as stored.
int32_t VFXExpressionContainer::FindResultType(int32_t op, const int32_t (&data)[4])
{
    if (op >= 11 && op <= 32)
        return data[3];
    if (op >= 52 && op <= 57)
        return kVFXValueUint32;
    if (op >= 80 && op <= 94)
    {
        // Same order of five as in GetOperandWords: operation 87 has remainder 2 and gives a
        // float4.
        static const int32_t kNoiseResults[5] = {kVFXValueFloat2, kVFXValueFloat3, kVFXValueFloat4, kVFXValueFloat2,
                                                 kVFXValueFloat3};
        return kNoiseResults[(op - 80) % 5];
    }
    switch (op)
    {
    case 1:
    case 67:
        return data[3];
    case 2:
    case 75:
        return kVFXValueFloat2;
    case 3:
    case 37:
    case 38:
    case 39:
    case 41:
    case 42:
    case 43:
    case 46:
    case 64:
    case 65:
        return kVFXValueFloat3;
    case 4:
    case 47:
    case 49:
    case 50:
        return kVFXValueFloat4;
    case 5:
    case 6:
    case 7:
    case 48:
    case 51:
    case 58:
    case 59:
    case 68:
    case 69:
    case 71:
    case 72:
    case 73:
    case 74:
    case 95:
        return kVFXValueFloat;
    case 8:
    case 60:
    case 61:
        return kVFXValueUint32;
    case 9:
    case 10:
    case 33:
    case 34:
    case 35:
    case 36:
    case 40:
    case 44:
    case 45:
    case 70:
        return kVFXValueMatrix4x4;
    case 62:
    case 63:
        return kVFXValueInt32;
    case 66:
    case 77:
    case 78:
    case 79:
        return kVFXValueBoolean;
    case 76:
        return kVFXValueTexture2D;
    default:
        return 0;
    }
}

namespace
{
namespace vfxexpressions
{
// Words an operation writes: its result's, or for the per-component bit operations those of its operand type.
uint32_t GetWrittenWords(int32_t op, const int32_t (&data)[4])
{
    if (op >= 52 && op <= 57)
        return VFXValueContainer::FindValueTypeSize(data[3]);
    return VFXValueContainer::FindValueTypeSize(VFXExpressionContainer::FindResultType(op, data));
}

// The sum is taken in 64 bits so that a large offset cannot wrap around to a small end. With 10
// words in all, 4 words fit at offset 6 (6 + 4 = 10) but not at offset 7. A size of 0, from a type
// that could not be sized, never fits.
bool RunFits(int32_t valueIndex, uint32_t words, uint32_t valueCount)
{
    return words != 0 && valueIndex >= 0 && uint64_t(uint32_t(valueIndex)) + words <= valueCount;
}
} // namespace vfxexpressions
} // namespace

uint32_t VFXExpressionContainer::CountOperation(int32_t op) const
{
    uint32_t count = 0;
    for (const Expression& expression : m_Expressions)
        count += expression.op == op ? 1 : 0;
    return count;
}

int32_t VFXExpressionContainer::GetResultType(int32_t op, const int32_t (&data)[4])
{
    const int32_t type = FindResultType(op, data);
    if (type == 0)
        DebugStringToFilePrintf(vfxexpressions::kContainerSource, __LINE__, kLogModeError, "Invalid operation type: %d",
                                op);
    return type;
}

uint32_t VFXExpressionContainer::GetRequiredValueCount() const
{
    uint32_t count = 0;
    for (const Expression& expression : m_Expressions)
    {
        const uint32_t words = VFXValueContainer::FindValueTypeSize(FindResultType(expression.op, expression.data));
        // Testing against the upper limit first keeps one wild offset from inflating the
        // requirement of the whole list.
        if (vfxexpressions::RunFits(expression.valueIndex, words, kMaxValueWords))
            count = std::max(count, uint32_t(expression.valueIndex) + words);
    }
    return count;
}

// Tests bounds, not types or order: an operand may stand later in the list, and evaluation then
// reads what its words hold at that point of the pass.
bool VFXExpressionContainer::CheckExpression(size_t index, uint32_t requiredValueCount) const
{
    using namespace vfxexpressions;
    const Expression& expression = m_Expressions[index];
    // Nothing to read or write: op 0 does nothing and unknown operations are reported by each evaluation.
    if (expression.op <= 0 || expression.op > kVFXLastOperation)
        return true;
    if (!RunFits(expression.valueIndex, GetWrittenWords(expression.op, expression.data), requiredValueCount))
        return false;
    if (expression.op == kVFXBakeCurveOp || expression.op == kVFXBakeGradientOp)
    {
        // data[3] is the bake's slot and must lie below the number of bakes of its kind: two curve
        // bakes allow slots 0 and 1.
        const uint32_t slots = expression.op == kVFXBakeCurveOp ? m_CurveCount : m_GradientCount;
        if (expression.data[3] < 0 || uint32_t(expression.data[3]) >= slots)
            return false;
    }
    const OperandWords operands = GetOperandWords(expression.op);
    for (int field = 0; field < 4; ++field)
    {
        const int8_t use = operands.words[field];
        if (use == 0)
            continue;
        const int32_t operand = expression.data[field];
        if (operand < 0 || size_t(operand) >= m_Expressions.size())
            return false;
        const Expression& source = m_Expressions[operand];
        const uint32_t words =
            use == kTypeWords ? VFXValueContainer::FindValueTypeSize(expression.data[3])
            : use == kOwnWords
                ? VFXValueContainer::FindValueTypeSize(VFXExpressionContainer::FindResultType(source.op, source.data))
                : uint32_t(use);
        if (!RunFits(source.valueIndex, words, requiredValueCount))
            return false;
    }
    return true;
}

// The counts come before the loop because CheckExpression compares slots with them and offsets
// with the required words.
void VFXExpressionContainer::Refresh()
{
    m_CurveCount = CountOperation(kVFXBakeCurveOp);
    m_GradientCount = CountOperation(kVFXBakeGradientOp);
    m_RequiredValueCount = GetRequiredValueCount();
    // The size of this array also lets Evaluate notice a list that grew or shrank. A record
    // changed in place leaves the size as it is and needs a call of Refresh.
    m_Skipped.resize_initialized(m_Expressions.size(), 0, true);
    for (size_t i = 0; i < m_Expressions.size(); ++i)
    {
        const bool valid = CheckExpression(i, m_RequiredValueCount);
        m_Skipped[i] = valid ? 0 : 1;
        if (!valid)
            DebugStringToFilePrintf(vfxexpressions::kContainerSource, __LINE__, kLogModeError,
                                    "Expression %d (operation %d) reads or writes outside its values and is skipped",
                                    int32_t(i), m_Expressions[i].op);
    }
}
