// The serialization tests' classes (TestRecord and the awake recorders) serve this program too.
#include "Runtime/Serialize/Tests/SerializeTestClasses.cpp"
