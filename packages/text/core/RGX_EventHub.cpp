/*
 * Holds the channels in one static array, filled by the class initializer and reached through
 * Channel, which checks the number. Raises that could name a wrong channel go through Checked,
 * which compares the channel's shape with the arguments about to be passed. This matters because
 * Invoke casts each stored delegate without a test; for the same reason subscribers must add the
 * delegate class that fits the channel.
 */
#include "packages/text/core/RGX_EventHub.h"

#include "Tarvik/Exception.h"
#include "Tarvik/Invoke.h"
#include "Tarvik/Registration.h"

namespace Zorva::Text
{
Tarvik::Array<RGX_CallbackSet*>* RGX_EventHub::s_Channels = nullptr;

namespace
{
// The arity each channel passes, in channel order.
enum class Shape
{
    ObjectValue,
    ObjectPair,
    ObjectTriple,
    Object,
    Plain
};
// Indexed by channel number minus one: channel 11 is entry 10, an object pair. It must stay in
// step with the raise members' channel numbers.
constexpr Shape kShapes[RGX_EventHub::kChannelCount] = {
    Shape::ObjectValue, Shape::ObjectPair, Shape::ObjectPair, Shape::ObjectPair, Shape::ObjectPair,
    Shape::ObjectTriple, Shape::Object,    Shape::Object,     Shape::Plain,      Shape::Plain,
    Shape::ObjectPair,   Shape::Plain,     Shape::Object};

// A channel of the shape the raise passes.
RGX_CallbackSet* Checked(int32_t number, Shape shape)
{
    // Channel comes first because it throws for a number outside 1 to 13, before that number
    // indexes kShapes.
    RGX_CallbackSet* channel = RGX_EventHub::Channel(number);
    // RaiseChanged(7), for example, finds Object where Plain is expected and throws.
    if (kShapes[number - 1] != shape)
        Tarvik::Throw<Tarvik::ArgumentException>();
    return channel;
}
} // namespace

void RGX_EventHub::InitializeClass()
{
    s_Channels = Tarvik::Array<RGX_CallbackSet*>::New(kChannelCount);
    for (int32_t i = 0; i < kChannelCount; ++i)
        (*s_Channels)[i] = Tarvik::New<RGX_CallbackSet>();
}

RGX_CallbackSet* RGX_EventHub::Channel(int32_t number)
{
    // Being static, this can be the first use of the class, and s_Channels is null until the
    // initializer has run.
    Tarvik::EnsureClassInitialized<RGX_EventHub>();
    if (number < 1 || number > kChannelCount)
        Tarvik::Throw<Tarvik::IndexOutOfRangeException>();
    return (*s_Channels)[number - 1];
}

void RGX_EventHub::RaiseTextChanged(Tarvik::Object* text)
{
    // No shape check is needed with a fixed channel; its entry in kShapes is Object, matching
    // ObjectCallback.
    TextChanged()->Invoke<ObjectCallback>(text);
}

void RGX_EventHub::RaiseObjectValueChanged(Tarvik::Object* object, bool value)
{
    Checked(1, Shape::ObjectValue)->Invoke<ObjectValueCallback>(object, value);
}

void RGX_EventHub::RaiseObjectPairChanged(int32_t number, Tarvik::Object* first, Tarvik::Object* second)
{
    Checked(number, Shape::ObjectPair)->Invoke<ObjectPairCallback>(first, second);
}

void RGX_EventHub::RaiseObjectTripleChanged(Tarvik::Object* first, Tarvik::Object* second, Tarvik::Object* third)
{
    Checked(6, Shape::ObjectTriple)->Invoke<ObjectTripleCallback>(first, second, third);
}

void RGX_EventHub::RaiseObjectChanged(int32_t number, Tarvik::Object* object)
{
    Checked(number, Shape::Object)->Invoke<ObjectCallback>(object);
}

void RGX_EventHub::RaiseChanged(int32_t number)
{
    Checked(number, Shape::Plain)->Invoke<PlainCallback>();
}
} // namespace Zorva::Text

using namespace Zorva::Text;

TARVIK_REGISTER(RGX_EventHub, kTextImage, "Zorva.Text", "RGX_EventHub")
{
    r.StaticConstructor(&RGX_EventHub::InitializeClass);
    r.StaticField("s_Channels", &RGX_EventHub::s_Channels);
    r.Method("Channel", &RGX_EventHub::Channel);
    r.Method("RaiseTextChanged", &RGX_EventHub::RaiseTextChanged);
}
