#pragma once
// The view of one object spread over several cells: its own cell, the other cells it covers, their centre,
// and the bar and hit effect of the whole group. Each covered cell carries a GroupPartView pointing back.

#include "game/views/pieces/PooledView.h"

#include "ScriptAPI/Core/Vector2.h"
#include "ScriptAPI/Core/Vector2Int.h"

#include "Tarvik/List.h"

namespace Game
{
class BarView;

class GroupView : public AttachedView
{
    TARVIK_CLASS(GroupView, AttachedView)

public:
    GroupView();

    Tarvik::String* get_SoundKey() override;
    // Adds the cells; the centre becomes the mean of the anchor and every covered cell.
    void Init(Tarvik::List<ZorvaEngine::Vector2Int>* added);
    // The group's bar at (-0.5, 0.5) under the view, then the hit effect at the centre.
    void ShowDamage(int32_t amount, int32_t style, float ratio);
    // A cell marker on every covered cell and one on the anchor, then the group's sound.
    void ShowCells();
    void RefreshGroup() { RefreshView(); }
    void RefreshAll() { RefreshView(); }
    void Relay();
    virtual void RefreshView() {}

    ZorvaEngine::Vector2Int anchor{0, 0};
    BarView* bar = nullptr;
    ZorvaEngine::Vector2 center;
    Tarvik::List<ZorvaEngine::Vector2Int>* cells = nullptr;
};

class GroupPartView : public AttachedView
{
    TARVIK_CLASS(GroupPartView, AttachedView)

public:
    GroupView* get_Group() { return group; }
    void set_Group(GroupView* value) { group = value; }
    ZorvaEngine::Vector2 get_Offset() { return offset; }
    void set_Offset(ZorvaEngine::Vector2 value) { offset = value; }

    GroupView* group = nullptr;
    ZorvaEngine::Vector2 offset;
};
} // namespace Game
