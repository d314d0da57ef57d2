#pragma once
// The flexbox layout kit, as far as the engine reaches it: layout nodes made and freed through memory hooks
// the UI module sets, each carrying a context (the script node it stands for) and the measure and baseline
// functions a layout pass asks of a leaf. There is no layout pass: nothing in the player lays out a tree.

#include <cstddef>
#include <cstdint>

namespace Yoga
{
// How a measured extent is bounded, numbered as the script side's measure modes.
enum MeasureMode : int32_t
{
    kMeasureModeUndefined = 0,
    kMeasureModeExactly = 1,
    kMeasureModeAtMost = 2,
};

struct Size
{
    float width;
    float height;
};

struct Node;
typedef Size (*MeasureFunction)(Node* node, float width, MeasureMode widthMode, float height, MeasureMode heightMode);
typedef float (*BaselineFunction)(Node* node, float width, float height);

// Where nodes come from. Either member null means the C heap for both.
struct MemoryHooks
{
    void* (*allocate)(size_t size);
    void (*free)(void* block);
};

// Refused (false) while a node lives: it would go back to an allocator that never made it.
bool SetMemoryHooks(const MemoryHooks& hooks);
MemoryHooks GetMemoryHooks();

// A node with no context and no functions; null when the hook's allocation failed.
Node* NewNode();
// Null does nothing.
void FreeNode(Node* node);
size_t GetLiveNodeCount();

void SetContext(Node* node, void* context);
void* GetContext(const Node* node);
void SetMeasureFunction(Node* node, MeasureFunction measure);
bool HasMeasureFunction(const Node* node);
void SetBaselineFunction(Node* node, BaselineFunction baseline);
bool HasBaselineFunction(const Node* node);

// What a layout pass asks of a leaf: its measure function's size (0 x 0 without one), its baseline function's
// answer (the height without one).
Size Measure(Node* node, float width, MeasureMode widthMode, float height, MeasureMode heightMode);
float Baseline(Node* node, float width, float height);
} // namespace Yoga
