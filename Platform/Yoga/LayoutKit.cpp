/*
 * Makes and frees layout nodes through one process-wide pair of memory hooks, and passes measure
 * and baseline questions on to the functions set on a node. A count of live nodes links the two
 * sides: NewNode raises it, FreeNode lowers it, and SetMemoryHooks changes nothing until it is
 * back at zero. A block therefore returns to the allocator it came from.
 */
#include "Platform/Yoga/LayoutKit.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace Yoga
{
struct Node
{
    void* context = nullptr;
    MeasureFunction measure = nullptr;
    BaselineFunction baseline = nullptr;
};

namespace
{
MemoryHooks s_Hooks = {nullptr, nullptr};
std::atomic<size_t> s_LiveNodes{0};

void* AllocateBlock(size_t size)
{
    // One hook alone is not used. FreeBlock tests the same pair, so a half-filled MemoryHooks
    // cannot hand a malloc block to a foreign free.
    return s_Hooks.allocate != nullptr && s_Hooks.free != nullptr ? s_Hooks.allocate(size) : std::malloc(size);
}
void FreeBlock(void* block)
{
    if (s_Hooks.allocate != nullptr && s_Hooks.free != nullptr)
        s_Hooks.free(block);
    else
        std::free(block);
}
} // namespace

bool SetMemoryHooks(const MemoryHooks& hooks)
{
    if (s_LiveNodes.load(std::memory_order_relaxed) != 0)
        return false;
    s_Hooks = hooks;
    return true;
}

MemoryHooks GetMemoryHooks()
{
    return s_Hooks;
}

Node* NewNode()
{
    void* block = AllocateBlock(sizeof(Node));
    if (block == nullptr)
        return nullptr;
    // Counted after the null check, so a failed allocation does not block a later change of hooks.
    s_LiveNodes.fetch_add(1, std::memory_order_relaxed);
    return new (block) Node();
}

void FreeNode(Node* node)
{
    if (node == nullptr)
        return;
    // Placement new built the node, so its destructor is run by hand before the raw block goes
    // back.
    node->~Node();
    FreeBlock(node);
    s_LiveNodes.fetch_sub(1, std::memory_order_relaxed);
}

size_t GetLiveNodeCount()
{
    return s_LiveNodes.load(std::memory_order_relaxed);
}

void SetContext(Node* node, void* context)
{
    node->context = context;
}
void* GetContext(const Node* node)
{
    return node->context;
}
void SetMeasureFunction(Node* node, MeasureFunction measure)
{
    node->measure = measure;
}
bool HasMeasureFunction(const Node* node)
{
    return node->measure != nullptr;
}
void SetBaselineFunction(Node* node, BaselineFunction baseline)
{
    node->baseline = baseline;
}
bool HasBaselineFunction(const Node* node)
{
    return node->baseline != nullptr;
}

Size Measure(Node* node, float width, MeasureMode widthMode, float height, MeasureMode heightMode)
{
    if (node->measure == nullptr)
        return {0.0f, 0.0f};
    return node->measure(node, width, widthMode, height, heightMode);
}

float Baseline(Node* node, float width, float height)
{
    if (node->baseline == nullptr)
        return height;
    return node->baseline(node, width, height);
}
} // namespace Yoga
