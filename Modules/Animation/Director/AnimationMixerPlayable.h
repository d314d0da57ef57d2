#pragma once
// The mixer blends its inputs by their connection weights, filling what they leave below a total of 1 with
// the defaults; the layer mixer stacks its inputs as layers, each with its own weight, body and skeleton masks
// and override or additive blending. Both run inside the two evaluation passes.

#include "Modules/Animation/Director/AnimationPlayable.h"

#include <cstdint>

namespace kestrane
{
struct SkeletonMask;
struct ValueArrayWeight;
} // namespace kestrane

class AnimationMixerPlayable : public AnimationPlayable
{
public:
    explicit AnimationMixerPlayable(bool passThrough = false);
    ~AnimationMixerPlayable() override;

    int32_t ScriptClassPlace() const override;
    bool ConnectInput(Playable* source, int index, int sourcePort) override;
    void MotionPass(const EvalConstant& constant, const EvalInput& input, EvalOutput& output) override;
    void PosePass(const EvalConstant& constant, const EvalInput& input, EvalOutput& output) override;
    void Bind(const EvalConstant& constant) override;
    void Unbind() override;

protected:
    void Blend(bool motion, const EvalConstant& constant, const EvalInput& input, EvalOutput& output);
    void FreeBlocks();

    kestrane::ValueArrayWeight* m_WeightSums = nullptr;
    kestrane::ValueArrayMask* m_WorkMask = nullptr;
    EvalOutput* m_WorkOutput = nullptr;
    dynamic_array<float> m_ActiveWeights{kMemAnimation};
    dynamic_array<AnimationPlayable*> m_ActiveInputs{kMemAnimation};
};

struct AnimationLayer
{
    // An owned copy, or none.
    kestrane::SkeletonMask* skeletonMask = nullptr;
    kestrane::HumanPoseMask bodyMask = kestrane::HumanPoseMaskFull();
    float weight = 0.0f;
    uint8_t unused = 0;
    uint8_t additive = 0;
};

class AnimationLayerMixerPlayable : public AnimationPlayable
{
public:
    explicit AnimationLayerMixerPlayable(bool passThrough = false);
    ~AnimationLayerMixerPlayable() override;

    int32_t ScriptClassPlace() const override;
    void SetInputCount(int count) override;
    // Also the layer's weight, negative weights included.
    void SetInputWeight(int index, float weight) override;
    void Destroy() override;
    bool ConnectInput(Playable* source, int index, int sourcePort) override;
    void MotionPass(const EvalConstant& constant, const EvalInput& input, EvalOutput& output) override;
    void PosePass(const EvalConstant& constant, const EvalInput& input, EvalOutput& output) override;
    void CollectClipEvents(dynamic_array<ClipEventSpan>& spans, float weight) override;
    void Bind(const EvalConstant& constant) override;
    void Unbind() override;

    // Setters ignore an index at or past the layer count.
    void SetLayerWeight(int index, float weight);
    void SetLayerAdditive(int index, bool additive);
    void SetLayerMasks(int index, const kestrane::HumanPoseMask& bodyMask, const kestrane::SkeletonMask* skeletonMask);
    void SyncLayers();
    int GetLayerCount() const { return (int)m_Layers.size(); }
    const AnimationLayer& GetLayer(int index) const { return m_Layers[index]; }
    bool LayerAffectsRoot(int index) const { return m_LayerAffectsRoot[index] != 0; }
    const kestrane::ValueArrayMask* GetLayerValueMask(int index) const { return m_LayerValueMasks[index]; }
    // What layer index evaluated last; null while unbound.
    const EvalOutput* GetLayerOutput(int index) const
    {
        return index >= 0 && (size_t)index < m_LayerOutputs.size() ? m_LayerOutputs[index] : nullptr;
    }

private:
    void Pass(bool motion, const EvalConstant& constant, const EvalInput& input, EvalOutput& output);
    void FreeBlocks();
    void FreeSkeletonMasks();

    dynamic_array<EvalOutput*> m_LayerOutputs{kMemDynamicArray};
    dynamic_array<kestrane::ValueArrayMask*> m_LayerValueMasks{kMemAnimation};
    // 1 where the layer's mask lets every value through: combining with it changes nothing.
    dynamic_array<uint8_t> m_LayerMaskPasses{kMemAnimation};
    dynamic_array<uint8_t> m_LayerAffectsRoot{kMemAnimation};
    kestrane::ValueArray* m_BaseValues = nullptr;
    dynamic_array<AnimationLayer> m_Layers{kMemDynamicArray};
};
