/*
 * Binds script types to the callbacks that carry them through a JSON pass, written once so that
 * the passes share one layout. FillJSONTraits hands JSONRows to FillScriptingTypeRows for the rows
 * of known types, then fills the callback, array, nested, managed-reference and engine-object
 * entries itself. R is resolved at compile time, so a routine that is used but missing from R
 * stops the build instead of leaving an empty entry.
 */
#pragma once
// One JSON pass's routine table from its routines: R names each routine (kScalarField<T>, kScalarArray<T>,
// kFixedBuffer<T>, kConvertedField<Native>, kConvertedArray<Native>, kStringField, kStringArray, the nested,
// managed-reference and engine-object pairs, kCallbackCommand and kArrayField). Included by the two pass
// files only.

#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/DirectMemoryRoutines.h"

template <class R> struct JSONRows
{
    template <class T> static ScriptingTypeTraits Scalar(ScriptingClassPtr klass, uint32_t metaFlags = 0)
    {
        return ScriptingTypeTraits{
            klass, R::template kScalarField<T>, R::template kScalarArray<T>, R::template kFixedBuffer<T>, metaFlags, 0};
    }
    template <class Stored> static ScriptingTypeTraits Value(ScriptingClassPtr klass)
    {
        // The fixed-buffer entry is null: among these row makers only Scalar supplies one.
        return ScriptingTypeTraits{
            klass, R::template kScalarField<Stored>, R::template kScalarArray<Stored>, nullptr, 0, 0};
    }
    template <class Native> static ScriptingTypeTraits Converted(ScriptingClassPtr klass)
    {
        return ScriptingTypeTraits{
            klass, R::template kConvertedField<Native>, R::template kConvertedArray<Native>, nullptr, 0, 0};
    }
    static ScriptingTypeTraits String(ScriptingClassPtr klass)
    {
        return ScriptingTypeTraits{klass, R::kStringField, R::kStringArray, nullptr, 0, 0};
    }
};

template <class R> void FillJSONTraits(TransferFunctionScriptingTraits& traits)
{
    DirectMemory::FillScriptingTypeRows<JSONRows<R>>(traits.types);
    traits.invokeCallbackMethod = R::kCallbackCommand;
    traits.transferArrayField = R::kArrayField;
    // No script class is bound here, as the routines take the class from each command's data.
    traits.nestedObjectTraits = ScriptingTypeTraits{nullptr, R::kNestedField, R::kNestedArray, nullptr, 0, 0};
    traits.managedReferenceTraits =
        ScriptingTypeTraits{nullptr, R::kManagedReferenceField, R::kManagedReferenceArray, nullptr, 0, 0};
    traits.engineObjectTraits = ScriptingTypeTraits{
        CoreScriptingClasses::Get().object, R::kEngineObjectField, R::kEngineObjectArray, nullptr, 0, 1};
}
