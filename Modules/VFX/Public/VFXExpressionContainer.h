#pragma once
// The flat expression list of a compiled effect, evaluated on the main thread before its systems update, with
// what the evaluation needs of the effect's transform and of the main camera. Expressions refer to each other
// by their index in the list. Reading the list recounts its curve and gradient bakes, which size the texture
// an effect bakes them into, and checks every record once: a record whose value or operands lie outside the
// value container, or that names an operand outside the list, is reported and skipped by every evaluation.
//
// Evaluation is one pass over the list in order, through one switch over the 96 operations; the per-component
// operations go through the float, int and uint tables below. It allocates nothing unless a curve or gradient
// waits to be baked.
//
// The noise operations 80 to 94 read a (the coordinate), b = (frequency, octave count, lacunarity) and c, the
// roughness, as a float; 95 reads a and b = (frequency, jitter, smoothness).

#include "Runtime/Serialize/SerializeTraits.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class Texture2D;
class VFXValueContainer;
struct VFXCameraInfo;
struct VFXEvaluationContext;

// Operation codes the container itself knows of.
enum VFXExpressionOperation : int32_t
{
    // A parameter whose initial value comes from the property sheet; data[3] is its VFXValueType.
    kVFXValueOp = 1,
    kVFXBakeCurveOp = 50,
    kVFXBakeGradientOp = 51,
    kVFXLastOperation = 95,
};

// The per-component operations by operand type: unary ones 11 to 24 and binary ones 25 to 32, indexed from
// their first operation. Int operands have only absolute, sign and the binary ones but power and arc tangent 2;
// uint operands only those binary ones. A null entry writes nothing.
constexpr int32_t kVFXFirstUnaryOperation = 11;
constexpr int32_t kVFXFirstBinaryOperation = 25;
constexpr int32_t kVFXUnaryOperationCount = 14;
constexpr int32_t kVFXBinaryOperationCount = 8;
typedef float (*VFXFloatUnaryFunction)(float);
typedef float (*VFXFloatBinaryFunction)(float, float);
typedef int32_t (*VFXIntUnaryFunction)(int32_t);
typedef int32_t (*VFXIntBinaryFunction)(int32_t, int32_t);
typedef uint32_t (*VFXUintBinaryFunction)(uint32_t, uint32_t);
extern const VFXFloatUnaryFunction kVFXFloatUnaryOperations[kVFXUnaryOperationCount];
extern const VFXFloatBinaryFunction kVFXFloatBinaryOperations[kVFXBinaryOperationCount];
extern const VFXIntUnaryFunction kVFXIntUnaryOperations[kVFXUnaryOperationCount];
extern const VFXIntBinaryFunction kVFXIntBinaryOperations[kVFXBinaryOperationCount];
extern const VFXUintBinaryFunction kVFXUintBinaryOperations[kVFXBinaryOperationCount];

struct VFXExpressionContainer
{
    struct Expression
    {
        // The format gives a fresh expression's operation no value.
        int32_t op = 0;
        // Word offset of the result in the effect's value container.
        int32_t valueIndex = -1;
        // Argument expressions or constants, as the operation defines them.
        int32_t data[4] = {0, 0, 0, 0};

        static const char* GetTypeString() { return "Expression"; }
        template <class TransferFunction> void Transfer(TransferFunction& transfer)
        {
            transfer.Transfer(op, "op");
            transfer.Transfer(valueIndex, "valueIndex");
            transfer.Transfer(data[0], "data[0]");
            transfer.Transfer(data[1], "data[1]");
            transfer.Transfer(data[2], "data[2]");
            transfer.Transfer(data[3], "data[3]");
        }
    };

    explicit VFXExpressionContainer(MemLabelId label = kMemDynamicArray) : m_Expressions(label) {}

    dynamic_array<Expression> m_Expressions;
    bool m_NeedsLocalToWorld = false;
    // Takes effect only together with m_NeedsLocalToWorld.
    bool m_NeedsWorldToLocal = false;
    // Main-camera buffers the effect needs, merged over every active effect.
    int32_t m_NeededMainCameraBuffers = 0;

    // Expressions of the operation, by one scan of the list.
    uint32_t CountOperation(int32_t op) const;
    uint32_t GetCurveCount() const { return m_CurveCount; }
    uint32_t GetGradientCount() const { return m_GradientCount; }

    // The value type an operation gives with its operands; 0 with the error "Invalid operation type: %d" for
    // one outside 1 to 95.
    static int32_t GetResultType(int32_t op, const int32_t (&data)[4]);
    // The same without a message.
    static int32_t FindResultType(int32_t op, const int32_t (&data)[4]);
    static int32_t GetExpressionResultType(const Expression& expression)
    {
        return GetResultType(expression.op, expression.data);
    }
    // Words the value container needs: the largest end of a record's value. Records whose value could not
    // be sized or would reach past kMaxValueWords count for nothing (the check skips them).
    uint32_t GetRequiredValueCount() const;
    static constexpr uint32_t kMaxValueWords = 1u << 22;

    // After the records changed (reading does it): recounts the bakes and checks every record once.
    void Refresh();
    // Whether evaluations skip the record.
    bool IsSkipped(size_t index) const { return index < m_Skipped.size() && m_Skipped[index] != 0; }

    // Every record once, in list order, into the values; pending bakes go into the texture when there is one.
    // A container the records were changed in since the last check is checked first.
    void Evaluate(VFXValueContainer& values, const VFXEvaluationContext& context, const VFXCameraInfo& cameraInfo,
                  Texture2D* bakedTexture);

    static const char* GetTypeString() { return "VFXExpressionContainer"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Expressions, "m_Expressions");
        transfer.Align();
        transfer.Transfer(m_NeedsLocalToWorld, "m_NeedsLocalToWorld");
        transfer.Transfer(m_NeedsWorldToLocal, "m_NeedsWorldToLocal");
        transfer.Align();
        transfer.Transfer(m_NeededMainCameraBuffers, "m_NeededMainCameraBuffers");
        if (transfer.IsReading())
            Refresh();
    }

private:
    bool CheckExpression(size_t index, uint32_t requiredValueCount) const;

    uint32_t m_CurveCount = 0;
    uint32_t m_GradientCount = 0;
    uint32_t m_RequiredValueCount = 0;
    // One byte per record, set for those the evaluation skips.
    dynamic_array<uint8_t> m_Skipped = dynamic_array<uint8_t>(kMemDynamicArray);
};
