#pragma once
// What the reward windows show: one row per reward item (its icon and caption), the argument record that
// names the reward's source and id with its rows, and the pre-placed row component. The records' setters
// store and return the record so that a caller builds an argument in one expression.

#include "ScriptAPI/Core/MonoBehaviour.h"

#include "Tarvik/ClassOf.h"
#include "Tarvik/List.h"
#include "Tarvik/Object.h"
#include "Tarvik/String.h"

#include <cstdint>

namespace ZorvaEngine
{
class Sprite;
namespace UI
{
class Image;
}
} // namespace ZorvaEngine

namespace Zorva::Text
{
class RGX_TextBase;
}

namespace Game
{
class RewardItem final : public Tarvik::Object
{
    TARVIK_CLASS(RewardItem, Tarvik::Object)

public:
    RewardItem() = default;

    ZorvaEngine::Sprite* get_Icon() const { return Icon; }
    void set_Icon(ZorvaEngine::Sprite* value) { Icon = value; }
    Tarvik::String* get_Caption() const { return Caption; }
    void set_Caption(Tarvik::String* value) { Caption = value; }

    ZorvaEngine::Sprite* Icon = nullptr;
    Tarvik::String* Caption = nullptr;
};

class RewardArgs : public Tarvik::Object
{
    TARVIK_CLASS(RewardArgs, Tarvik::Object)

public:
    RewardArgs() = default;

    int32_t get_Source() const { return Source; }
    int32_t get_SourceId() const { return SourceId; }
    int32_t get_ColorIndex() const { return ColorIndex; }
    int32_t get_SkinIndex() const { return SkinIndex; }
    Tarvik::List<RewardItem*>* get_Items() const { return Items; }
    Tarvik::List<RewardItem*>* get_ExtraItems() const { return ExtraItems; }
    RewardArgs* SetSource(int32_t value) { return Source = value, this; }
    RewardArgs* SetSourceId(int32_t value) { return SourceId = value, this; }
    RewardArgs* SetColorIndex(int32_t value) { return ColorIndex = value, this; }
    RewardArgs* SetSkinIndex(int32_t value) { return SkinIndex = value, this; }
    RewardArgs* SetItems(Tarvik::List<RewardItem*>* value) { return Items = value, this; }
    RewardArgs* SetExtraItems(Tarvik::List<RewardItem*>* value) { return ExtraItems = value, this; }

    // The rows shown: Items with ExtraItems appended to that same list (so a second show appends again).
    Tarvik::List<RewardItem*>* AppendExtras();

    int32_t Source = 0;
    int32_t SourceId = 0;
    int32_t ColorIndex = 0;
    int32_t SkinIndex = 0;
    Tarvik::List<RewardItem*>* Items = nullptr;
    Tarvik::List<RewardItem*>* ExtraItems = nullptr;
};

// The chapter reward's argument: the rows and the coins it grants beside them.
class CountedItemArgs final : public RewardArgs
{
    TARVIK_CLASS(CountedItemArgs, RewardArgs)

public:
    CountedItemArgs() = default;

    int32_t get_Count() const { return Count; }
    CountedItemArgs* SetCount(int32_t value) { return Count = value, this; }

    int32_t Count = 0;
};

// One pre-placed reward row.
class RewardItemView final : public ZorvaEngine::MonoBehaviour
{
    TARVIK_CLASS(RewardItemView, ZorvaEngine::MonoBehaviour)

public:
    RewardItemView() = default;

    bool get_Shown() const { return shown; }
    // The flag and the row's own object.
    void SetShown(bool value);
    // The sprite is cleared before it is set so that the image rebuilds even for the same sprite.
    void Setup(RewardItem* item, bool value);

    ZorvaEngine::UI::Image* icon = nullptr;
    Zorva::Text::RGX_TextBase* caption = nullptr;
    bool shown = false;
};
} // namespace Game
