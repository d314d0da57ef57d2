// Classes by assembly-qualified name, as stored type names are read back.
#include "Tarvik/Domain.h"
#include "Tarvik/Invoke.h"
#include "Tarvik/String.h"
#include "Tarvik/Threading.h"
#include "Tarvik/TypeName.h"

#include "Samples.h"

#include <gtest/gtest.h>

using namespace Tarvik;

TEST(TypeName, AssemblyQualifiedNamesFindTheirClass)
{
    struct Case
    {
        const char* name;
        // Counts only for a name that gives no assembly of its own.
        const char* defaultAssembly;
        Class* expected;
    };
    // The version and culture after the assembly name do not keep the class from being found, and
    // a plus sign leads from the outer class to a nested one. A name that leads nowhere gives null
    // instead of raising.
    const Case cases[] = {
        {"System.Threading.ManualResetEvent, mscorlib, Version=4.0.0.0, Culture=neutral", "",
         ManualResetEvent::StaticClass()},
        {"Samples.Outer+Inner, Samples", "", Samples::Outer::Inner::StaticClass()},
        {"Samples.Outer", "", Samples::Outer::StaticClass()},          // no assembly: every image is searched
        {"Samples.Outer", "mscorlib", nullptr},                       // but only the default one when given
        {"Samples.Outer, NoSuchAssembly", "", nullptr},
        {"Samples.NoSuchClass, Samples", "", nullptr},
        {" , Samples", "", nullptr},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, ClassFromAssemblyQualifiedName(c.name, c.defaultAssembly)) << c.name;
    // The lookups above take C strings; those below make script strings, so the thread attaches
    // first.
    ThreadAttach(nullptr);
    // Compares pointers: both ways must lead to the same SystemType object.
    EXPECT_EQ(ManualResetEvent::StaticClass()->GetSystemType(),
              SystemType::GetType(String::New("System.Threading.ManualResetEvent, mscorlib")));
    EXPECT_EQ(nullptr, SystemType::GetType(String::New("Nope.Nothing")));
}
