#pragma once
// The shape of a line or trail ribbon: width multiplier and curve, colour gradient, corner and cap vertices,
// alignment, texture mode, shadow bias and whether lighting data is written. One record is shared by its
// renderer and by every geometry job reading it, counted atomically; whoever changes it first makes it unique
// (MakeUnique), so a running job always reads the state of the moment it was scheduled.

#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Math/AnimationCurve.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Gradient.h"

#include <atomic>
#include <cstdint>

class LineParameters
{
public:
    static constexpr int32_t kMaxCornerOrCapVertices = 90;

    // Count 1, the defaults.
    static LineParameters* Create(MemLabelId label);
    // Only through Release.
    ~LineParameters() = default;
    // Relaxed: the owner's reference keeps the record alive while the count is raised.
    void AddRef() { m_RefCount.fetch_add(1, std::memory_order_relaxed); }
    // Frees the record with the last reference.
    void Release();
    int32_t GetRefCount() const { return m_RefCount.load(std::memory_order_acquire); }
    // Copy on write: a record held by anyone else is replaced in `slot` by a private copy.
    static LineParameters* MakeUnique(LineParameters*& slot);

    void ResetToDefaults();
    // Negative or NaN width multiplier and shadow bias become 0; corner and cap counts are kept in 0..90.
    void CheckConsistency();

    // Colours as 8 bits per channel go into the first, or the last, colour and alpha keys.
    void SetStartColor(const ColorRGBAf& color);
    void SetEndColor(const ColorRGBAf& color);

    static const char* GetTypeString() { return "LineParameters"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);

    MemLabelId label;
    float widthMultiplier;
    AnimationCurve widthCurve;
    Gradient colorGradient;
    int32_t numCornerVertices;
    int32_t numCapVertices;
    int32_t alignment;
    int32_t textureMode;
    float shadowBias;
    bool generateLightingData;

private:
    explicit LineParameters(MemLabelId memLabel);
    LineParameters(const LineParameters& other);
    LineParameters& operator=(const LineParameters&) = delete;

    std::atomic<int32_t> m_RefCount{1};
};

// Stored colours of 8 bits per channel as floats (each channel / 255).
ColorRGBAf LineColorFromBytes(const ColorRGBA32& color);
// A width pair of old files: the multiplier is the larger width when above 1, else 1, and the curve gets the
// two keys (0, start / multiplier) and (1, end / multiplier).
void ConvertLegacyWidths(float startWidth, float endWidth, float& multiplier, AnimationCurve& curve);
