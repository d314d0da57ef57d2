// References kept back on a loading thread until the load integrates: stored when their object has its script
// side and is of the field's class, dropped otherwise, and never kept past the resolution.

#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/DeferredScriptReferences.h"
#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/Tests/ScriptFieldTestSupport.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "Runtime/Scripting/TextAsset.h"

#include <gtest/gtest.h>

using namespace FieldTests;
using namespace fieldtest;

namespace
{
class DeferredReferenceTest : public ScriptFieldTest
{
};

TEST_F(DeferredReferenceTest, ResolutionStoresLiveObjectsOfTheFieldClassAndForgetsTheRest)
{
    ::TextAsset* file = CreateObjectFromCode<::TextAsset>();
    ::TextAsset* gone = CreateObjectFromCode<::TextAsset>();
    const InstanceID goneID = gone->GetInstanceID();
    DestroyObjectHighLevel(gone);
    EngineReference* stored = New<EngineReference>();
    EngineReference* otherClass = New<EngineReference>();
    EngineReference* destroyed = New<EngineReference>();
    DeferScriptReference(&stored->target, file->GetInstanceID(), K<ZorvaEngine::Object>());
    DeferScriptReference(&otherClass->target, file->GetInstanceID(), K<Leaf>());
    DeferScriptReference(&destroyed->target, goneID, nullptr);
    EXPECT_EQ(3u, GetDeferredScriptReferenceCount());
    EXPECT_EQ(nullptr, stored->target) << "nothing is stored before the load integrates";

    ResolveDeferredScriptReferences();
    EXPECT_EQ(0u, GetDeferredScriptReferenceCount());
    EXPECT_EQ(GetOrCreateScriptingWrapper(file), Script(stored->target));
    EXPECT_EQ(nullptr, otherClass->target);
    EXPECT_EQ(nullptr, destroyed->target);
    // Resolved once: a later resolution leaves the fields alone.
    stored->target = nullptr;
    ResolveDeferredScriptReferences();
    EXPECT_EQ(nullptr, stored->target);
    DestroyObjectHighLevel(file);
}
} // namespace
