// Script classes the runtime's tests register, written as script code would be.
#pragma once

#include "Tarvik/Enumerator.h"
#include "Tarvik/Exception.h"
#include "Tarvik/Invoke.h"
#include "Tarvik/Object.h"
#include "Tarvik/String.h"

#include <atomic>
#include <cstdint>
#include <cstring>

namespace Samples
{

constexpr const char* kImage = "Samples.dll";

class Animal : public Tarvik::Object
{
    TARVIK_CLASS(Animal, Tarvik::Object)

public:
    Animal() { classDuringConstruction = GetClass(); }

    virtual int32_t Speak(int32_t times) { return times * legs; }
    void Rename(Tarvik::String* newName) { name = newName; }
    bool TryGetLegs(int32_t& out) const
    {
        out = legs;
        return true;
    }
    void Replace(Animal*& slot) { slot = this; }
    void Fail() { Tarvik::Throw<Tarvik::ArgumentException>("bad animal", "name"); }
    static int32_t Add(int32_t a, int32_t b) { return a + b; }
    static double Half(double v) { return v / 2; }
    Tarvik::Enumerator Walk(int32_t steps);

    int32_t legs = 4;
    Tarvik::String* name = nullptr;
    Tarvik::Class* classDuringConstruction = nullptr;
};

class Dog final : public Animal
{
    TARVIK_CLASS(Dog, Animal)

public:
    int32_t Speak(int32_t times) override { return times * 100; }
    void Fetch() {}
    static int32_t Add(int32_t a, int32_t b, int32_t c) { return a + b + c; }
};

// Abstract: no object can be made of it.
class Shape : public Tarvik::Object
{
    TARVIK_CLASS(Shape, Tarvik::Object)

public:
    virtual double Area() = 0;
};

struct Point
{
    TARVIK_STRUCT(Point)
    int32_t x;
    int32_t y;
    int32_t Sum() const { return x + y; }
    void Scale(int32_t k)
    {
        x *= k;
        y *= k;
    }
};

enum class Color : int16_t
{
    Red,
    Green,
};

class IGreeter
{
    TARVIK_INTERFACE(IGreeter)

public:
    virtual Tarvik::String* Greet() = 0;

protected:
    ~IGreeter() = default;
};

class Greeter final : public Tarvik::Object, public IGreeter
{
    TARVIK_CLASS(Greeter, Tarvik::Object)

public:
    Tarvik::String* Greet() override { return Tarvik::String::New("hello"); }
};

class Outer : public Tarvik::Object
{
    TARVIK_CLASS(Outer, Tarvik::Object)

public:
    class Inner : public Tarvik::Object
    {
        TARVIK_CLASS(Inner, Tarvik::Object)

    public:
        Inner() = default;
    };
    Outer() = default;
};

class Marker : public Tarvik::Attribute
{
    TARVIK_CLASS(Marker, Tarvik::Attribute)

public:
    Marker() = default;
    explicit Marker(int32_t v) : value(v) {}
    int32_t value = 0;
};

// Counts finalizer runs and the thread they ran on.
class Finalizable : public Tarvik::Object
{
    TARVIK_CLASS(Finalizable, Tarvik::Object)

public:
    Finalizable() = default;
    void Finalize() override;

    static std::atomic<int32_t> s_finalized;
    static std::atomic<bool> s_onOtherThread;
};

// A class whose static constructor counts its runs.
class WithStatics : public Tarvik::Object
{
    TARVIK_CLASS(WithStatics, Tarvik::Object)

public:
    WithStatics() = default;
    static int32_t Get() { return s_value; }
    static void StaticConstructor();

    static int32_t s_value;
    static int32_t s_runs;
};

class BrokenStatics : public Tarvik::Object
{
    TARVIK_CLASS(BrokenStatics, Tarvik::Object)

public:
    static void StaticConstructor();
    static int32_t s_runs;
};

class Throwing : public Tarvik::Object
{
    TARVIK_CLASS(Throwing, Tarvik::Object)

public:
    Throwing() { Tarvik::Throw<Tarvik::InvalidOperationException>("constructor failed"); }
};

// A node with a payload, for collector tests.
class Node : public Tarvik::Object
{
    TARVIK_CLASS(Node, Tarvik::Object)

public:
    Node() = default;
    explicit Node(int32_t v) : value(v) {}
    int32_t value = 0;
    Node* next = nullptr;
};

// Clears the stack below the caller so that stale copies of pointers do not keep objects alive
// for the conservative scan.
[[gnu::noinline]] inline void WipeStack()
{
    volatile char buffer[64 * 1024];
    std::memset(const_cast<char*>(buffer), 0, sizeof(buffer));
}

// The bytes the collector gives a small scanned request of `bytes`, the byte past the end included.
inline std::size_t BlockBytes(std::size_t bytes)
{
    return Tarvik::detail::GranulesFor(bytes) * Tarvik::detail::kGranuleBytes;
}

// Allocates enough garbage to make the collector run.
[[gnu::noinline]] inline void Churn()
{
    for (int i = 0; i < 20000; ++i)
        Tarvik::New<Node>(i);
}

} // namespace Samples

TARVIK_DECLARE_ENUM(Samples::Color)
