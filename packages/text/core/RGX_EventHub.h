#pragma once
// The text package's notification channels, each an ordered callback set. One carries traffic: text changed,
// raised by a text component once its mesh is generated, with the text object. The twelve others are kept with
// their raise members; nothing in the package raises or joins them yet. Main thread only.

#include "packages/text/core/RGX_CallbackSet.h"
#include "packages/text/core/TextImage.h"

#include "Tarvik/Array.h"
#include "Tarvik/ClassOf.h"
#include "Tarvik/Delegate.h"
#include "Tarvik/Object.h"

#include <cstdint>

namespace Zorva::Text
{
class RGX_EventHub final : public Tarvik::Object
{
    TARVIK_CLASS(RGX_EventHub, Tarvik::Object)

public:
    static constexpr int32_t kChannelCount = 13;
    static constexpr int32_t kTextChangedChannel = 13;

    using ObjectValueCallback = Tarvik::Action<Tarvik::Object*, bool>;
    using ObjectPairCallback = Tarvik::Action<Tarvik::Object*, Tarvik::Object*>;
    using ObjectTripleCallback = Tarvik::Action<Tarvik::Object*, Tarvik::Object*, Tarvik::Object*>;
    using ObjectCallback = Tarvik::Action<Tarvik::Object*>;
    using PlainCallback = Tarvik::Action<>;

    // Channels 1 to 13, where subscribers add and remove themselves. System.IndexOutOfRangeException otherwise.
    static RGX_CallbackSet* Channel(int32_t number);
    static RGX_CallbackSet* TextChanged() { return Channel(kTextChangedChannel); }

    static void RaiseTextChanged(Tarvik::Object* text);
    // Channel 1.
    static void RaiseObjectValueChanged(Tarvik::Object* object, bool value);
    // Channels 2 to 5 and 11.
    static void RaiseObjectPairChanged(int32_t number, Tarvik::Object* first, Tarvik::Object* second);
    // Channel 6.
    static void RaiseObjectTripleChanged(Tarvik::Object* first, Tarvik::Object* second, Tarvik::Object* third);
    // Channels 7 and 8.
    static void RaiseObjectChanged(int32_t number, Tarvik::Object* object);
    // Channels 9, 10 and 12.
    static void RaiseChanged(int32_t number);

    static Tarvik::Array<RGX_CallbackSet*>* s_Channels;
    static void InitializeClass();
};
} // namespace Zorva::Text
