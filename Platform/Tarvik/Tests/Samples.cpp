/*
 * Defines the samples' static members and out-of-line methods, then registers the classes under
 * one image name. Each registration body ties member names to C++ member pointers through r. The
 * run counters only grow here, so tests in one process should compare differences or allow for
 * earlier runs.
 */
#include "Samples.h"

#include "Tarvik/Registration.h"

#include <thread>

namespace Samples
{

// Atomic because finalizers may run on a different thread from the one reading the results.
std::atomic<int32_t> Finalizable::s_finalized{0};
std::atomic<bool> Finalizable::s_onOtherThread{false};
int32_t WithStatics::s_value = 0;
int32_t WithStatics::s_runs = 0;
int32_t BrokenStatics::s_runs = 0;

void BrokenStatics::StaticConstructor()
{
    // Counted before the throw, so a failed run is recorded too.
    ++s_runs;
    Tarvik::Throw<Tarvik::InvalidOperationException>("static constructor failed");
}

namespace
{
// Captured during static initialisation, so it names the thread that ran the initialisers.
const std::thread::id s_mainThread = std::this_thread::get_id();
}

void Finalizable::Finalize()
{
    // The flag is set before the count goes up, so a reader who sees the new count also sees the
    // flag.
    if (std::this_thread::get_id() != s_mainThread)
        s_onOtherThread = true;
    ++s_finalized;
}

void WithStatics::StaticConstructor()
{
    ++s_runs;
    // Get returns 0 until this has run, which makes a missed run visible.
    s_value = 42;
}

Tarvik::Enumerator Animal::Walk(int32_t steps)
{
    // Walk(3) yields boxed 0, 1 and 2; zero or negative steps yield nothing.
    for (int32_t i = 0; i < steps; ++i)
        co_yield Tarvik::Box(i);
}

} // namespace Samples

using namespace Samples;

TARVIK_REGISTER(Samples::Animal, kImage, "Samples", "Animal")
{
    r.Field("legs", &Animal::legs);
    r.Field("name", &Animal::name).Attribute<Marker>();
    r.Method("Speak", &Animal::Speak);
    r.Method("Rename", &Animal::Rename);
    // Out marks parameter 0, since a C++ reference alone does not tell out from ref; Replace takes
    // a reference without the mark.
    r.Method("TryGetLegs", &Animal::TryGetLegs).Out(0);
    r.Method("Replace", &Animal::Replace);
    r.Method("Fail", &Animal::Fail);
    r.Method("Add", &Animal::Add);
    r.Method("Half", &Animal::Half);
    r.Method("Walk", &Animal::Walk);
    r.GenericDefinition("Make", 0);
    // The unary plus turns the lambda into a plain function pointer, and the Marker it makes
    // carries 7.
    r.Attribute<Marker>(+[]() -> Tarvik::Object* { return Tarvik::New<Marker>(7); });
}

TARVIK_REGISTER(Samples::Dog, kImage, "Samples", "Dog")
{
    r.Method("Speak", &Dog::Speak);
    r.Method("Fetch", &Dog::Fetch);
    // Takes three integers where Animal's Add takes two, so the name alone does not identify a
    // method.
    r.Method("Add", &Dog::Add);
}

TARVIK_REGISTER(Samples::Shape, kImage, "Samples", "Shape")
{
    r.Method("Area", &Shape::Area);
}

TARVIK_REGISTER(Samples::Point, kImage, "Samples", "Point")
{
    r.Field("x", &Point::x);
    r.Field("y", &Point::y);
    r.Method("Sum", &Point::Sum);
    r.Method("Scale", &Point::Scale);
}

TARVIK_REGISTER_ENUM(Samples::Color, kImage, "Samples", "Color");

TARVIK_REGISTER(Samples::IGreeter, kImage, "Samples", "IGreeter")
{
    r.Method("Greet", &IGreeter::Greet);
}

TARVIK_REGISTER(Samples::Greeter, kImage, "Samples", "Greeter")
{
    // TARVIK_CLASS names only Object as Greeter's base, so the interface is stated here.
    r.Implements<IGreeter>();
    r.Method("Greet", &Greeter::Greet);
}

TARVIK_REGISTER(Samples::Outer, kImage, "Samples", "Outer") {}
// A nested class is registered with its enclosing class in place of a namespace string.
TARVIK_REGISTER_NESTED(Samples::Outer::Inner, Samples::Outer, kImage, "Inner") {}
TARVIK_REGISTER(Samples::Marker, kImage, "Samples", "Marker") {}
TARVIK_REGISTER(Samples::Finalizable, kImage, "Samples", "Finalizable") {}
TARVIK_REGISTER(Samples::WithStatics, kImage, "Samples", "WithStatics")
{
    r.StaticConstructor(&WithStatics::StaticConstructor);
    r.Method("Get", &WithStatics::Get);
}
TARVIK_REGISTER(Samples::BrokenStatics, kImage, "Samples", "BrokenStatics")
{
    r.StaticConstructor(&BrokenStatics::StaticConstructor);
}
TARVIK_REGISTER(Samples::Throwing, kImage, "Samples", "Throwing") {}
TARVIK_REGISTER(Samples::Node, kImage, "Samples", "Node")
{
    r.Field("value", &Node::value);
    r.Field("next", &Node::next);
}
