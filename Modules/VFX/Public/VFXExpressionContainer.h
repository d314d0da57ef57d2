#pragma once
// The flat expression list of a compiled effect, evaluated on the main thread before its systems update, with
// what the evaluation needs of the effect's transform and of the main camera. Expressions refer to each other
// by their index in the list. Reading the list recounts its curve and gradient bakes, which size the texture
// an effect bakes them into.

#include "Runtime/Serialize/SerializeTraits.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

// Operation codes the container itself knows of.
enum VFXExpressionOperation : int32_t
{
    // A parameter whose initial value comes from the property sheet; data[3] is its VFXValueType.
    kVFXValueOp = 1,
    kVFXBakeCurveOp = 50,
    kVFXBakeGradientOp = 51,
};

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
            RecountBakes();
    }

private:
    void RecountBakes();

    uint32_t m_CurveCount = 0;
    uint32_t m_GradientCount = 0;
};
