/*
 * Supplies the field, array and fixed-buffer routines of one serialization pass and enters them in
 * the traits table. Each routine is instantiated for a pass type and picks its form at compile
 * time: fast read, fast write, type tree, safe read or remap; a form without a branch does
 * nothing. ArrayField fetches the script array, runs the element routine through
 * data.elementCallback and, after a read, stores the array back; the array and its count travel
 * between them in ArrayElementsTarget. Fast read and fast write must agree on count, element order
 * and alignment, and the type tree must describe that same layout, so a change to one branch
 * usually needs the others changed with it.
 */
#pragma once
// The routines of one pass and the table that binds them to the built-in types (see DirectMemoryRoutines.h).
// Included by exactly one file per pass.

#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/DirectMemoryRoutines.h"

namespace DirectMemory
{
// ---- Shared pieces of the type-tree and tolerant-read forms ----

// "vector" / "Array" / "data": describe gets the element's description.
template <class Describe>
void DescribeVector(TypeTreeBuilder& pass, const SerializationCommandData& data, const void* address, int elementSize,
                    Describe&& describe)
{
    // The nodes opened here stand for what the fast writer emits: a count, the elements, then
    // alignment. The count stays 0 and describe runs once, because one element describes the array
    // whatever its real length.
    pass.BeginTransfer(data.fieldName, "vector", address, data.metaFlags);
    int32_t count = 0;
    pass.BeginArrayTransfer("Array", "Array", count, kNoTransferFlags);
    describe();
    pass.EndArrayTransfer();
    pass.Align();
    pass.EndTransfer();
    // elementSize matters only for this test: elements of one or two bytes get a second Align
    // after the vector is closed. Callers whose elements are references or strings pass 8, which
    // keeps them out of it.
    if (elementSize > 0 && elementSize <= 2)
        pass.Align();
}

// The reader's array protocol with a per-element callback: read(index) reads the open "data" element. The
// stored count is checked before resize(count) runs; false when the array was not read.
template <class Resize, class Read>
bool SafeReadArray(SafeBinaryRead& pass, const char* elementType, bool nameOnly, Resize&& resize, Read&& read)
{
    // The caller must already have opened the enclosing vector, and closes it whatever the result.
    // A false return here means that the array level was never opened.
    int32_t count = 0;
    if (!pass.BeginArrayTransfer("Array", "Array", count))
        return false;
    // The two tests are in this order so that a count the reader rejects never reaches resize,
    // where it would set the size of an allocation.
    if (!pass.CheckElementCount(count) || !resize(count))
    {
        // The array level is open by now, so the failing path has to close it too, or the caller's
        // EndTransfer would close the wrong level.
        pass.EndArrayTransfer();
        return false;
    }
    // A stored count of 0 skips the element lookup but still returns true after resize(0), so an
    // empty array in the data empties the destination.
    if (count > 0)
    {
        ConversionFunction converter = nullptr;
        // This first lookup only decides which loop to use. With nameOnly, AcceptAnyType goes
        // along so that the element is accepted by its name, whatever its stored type is called.
        const int found = pass.BeginTransfer("data", elementType, &converter, nameOnly ? AcceptAnyType : 0);
        // The lookup above took element 0 and moved the index on: the elements below start again from 0.
        pass.GetActiveArrayRecord()->index = 0;
        if (found == SafeBinaryRead::kFastPathMatchesType)
        {
            // Fixed-size elements: the one open entry moves from element to element.
            const int64_t first = pass.GetActiveEntry().bytePosition;
            // The stride is the stored type's byte size, taken from the data's own type tree and
            // not from the script type.
            const int64_t size = pass.GetActiveEntry().type.GetNode().m_ByteSize;
            for (int32_t i = 0; i < count; ++i)
            {
                // The entry is fetched again for each element, so no reference to it is held
                // across read(i), which may open further entries.
                SafeBinaryRead::ReadEntry& entry = pass.GetActiveEntry();
                // With the first element at byte 100 and a size of 12, element 2 starts at 100 + 2
                // * 12 = 124.
                entry.bytePosition = first + i * size;
                entry.cachedBytePosition = entry.bytePosition;
                // Position, child iterator and call count all go back to the element's start.
                // Without this, the member lookups of element 1 would go on from where those of
                // element 0 stopped.
                entry.cachedIterator = entry.type.Children();
                entry.childCalls = 0;
                // No BeginTransfer runs per element on this path, so the index that it would have
                // moved on is moved by hand.
                pass.GetActiveArrayRecord()->index++;
                read(i);
            }
            // One close matches the one lookup above, however many elements were read through that
            // entry.
            pass.EndTransfer();
        }
        else if (found != SafeBinaryRead::kNotFound)
        {
            // The trial entry is closed first, because on this path each element does its own
            // lookup and has its own open and close.
            pass.EndTransfer();
            for (int32_t i = 0; i < count && !pass.GetCachedReader().HasReadOutOfBounds(); ++i)
            {
                // An element that can't be opened is passed over without a call to read, so its
                // destination keeps what resize left there.
                if (pass.BeginTransfer("data", elementType, &converter, nameOnly ? AcceptAnyType : 0) >
                    SafeBinaryRead::kNotFound)
                {
                    read(i);
                    pass.EndTransfer();
                }
            }
        }
    }
    pass.EndArrayTransfer();
    // True means that the array was opened and resized, not that each element was read. A caller
    // that needs the data whole must also test HasReadOutOfBounds, as EngineObjectArray does.
    return true;
}

// ---- Scalars (rows 1 to 3, 13 to 16, 28 to 32) ----

template <class Pass, class T> void ScalarField(const SerializationCommandData& data, TransferTarget& target)
{
    Pass& pass = PassOf<Pass>(target);
    // The local takes the field's place when there is no object. A fast read must still consume
    // the bytes, or each later field would start too early, and a fast write still emits a zero
    // value.
    T local{};
    T* value = target.object != nullptr ? reinterpret_cast<T*>(FieldAddress(data, target)) : &local;
    if constexpr (kFastRead<Pass>)
    {
        pass.GetCachedReader().Read(*value);
        // A one-byte value read at offset 8 leaves the reader at 9, and Align moves it on to 12.
        // The writer pads under the same condition, so the two tests must change together.
        if (sizeof(T) < 4)
            pass.Align();
    }
    else if constexpr (kFastWrite<Pass>)
    {
        pass.GetCachedWriter().Write(*value);
        if (sizeof(T) < 4)
            pass.Align();
    }
    else if constexpr (kTypeTree<Pass>)
    {
        pass.BeginTransfer(data.fieldName, SerializeTraits<T>::GetTypeString(), value, data.metaFlags);
        // A scalar has no child nodes to add up, so its size is set by hand. SafeReadArray relies
        // on this number as the stride between elements.
        pass.GetActiveNode().m_ByteSize = static_cast<int32_t>(sizeof(T));
        pass.EndTransfer();
        if (sizeof(T) < 4)
            pass.Align();
    }
    else if constexpr (kSafeRead<Pass>)
    {
        // Without an object there is nothing to do here: this pass finds fields by name, so
        // leaving one unread doesn't shift the others.
        if (target.object != nullptr)
            pass.TransferWithTypeString(*value, data.fieldName, SerializeTraits<T>::GetTypeString());
    }
}

// Elements move as one block, so T must have the same bytes in the stream as in the script array.
// ValueArray sends its value types through here as well, under that same condition.
template <class Pass, class T>
void ScalarArray(const SerializationCommandData& data, TransferTarget& target, ArrayElementsTarget& elements)
{
    Pass& pass = PassOf<Pass>(target);
    if constexpr (kFastRead<Pass>)
    {
        int32_t count = 0;
        // ResizeArray may put another array into elements, so the element pointer is taken only
        // after it has succeeded.
        if (!ReadCount(pass, sizeof(T), count) || !ResizeArray(data, elements, count))
            return;
        // The count test avoids asking for the address of element 0 in an empty array.
        if (count > 0)
            pass.GetCachedReader().Read(ScriptingArrayElementPtr(elements.array, sizeof(T), 0), sizeof(T) * count);
        // Five two-byte elements starting at offset 0 take 4 bytes of count and 10 of data; Align
        // then moves from 14 to 16. The align also runs for an empty array, as it does in the
        // writer.
        pass.Align();
    }
    else if constexpr (kFastWrite<Pass>)
    {
        // The count can be negative, as the -1 that ArrayField tests for shows. It is written as
        // 0, so the reader never meets a negative count from here.
        const int32_t count = elements.count > 0 ? elements.count : 0;
        pass.GetCachedWriter().Write(count);
        if (count > 0)
            pass.GetCachedWriter().Write(ScriptingArrayElementPtr(elements.array, sizeof(T), 0), sizeof(T) * count);
        pass.Align();
    }
    else if constexpr (kTypeTree<Pass>)
    {
        const void* address = target.object != nullptr ? FieldAddress(data, target) : nullptr;
        DescribeVector(pass, data, address, sizeof(T),
                       [&]
                       {
                           T element{};
                           pass.BeginTransfer("data", SerializeTraits<T>::GetTypeString(), nullptr, kNoTransferFlags);
                           // The same size as in ScalarField, set by hand because the element node
                           // gets no children.
                           pass.GetActiveNode().m_ByteSize = static_cast<int32_t>(sizeof(T));
                           pass.EndTransfer();
                           (void)element;
                       });
    }
    else if constexpr (kSafeRead<Pass>)
    {
        // If the data has no such field, the script array is left as it is.
        if (!BeginNameOnly(pass, data.fieldName, "vector"))
            return;
        // The values are gathered in temporary memory first, so a failed or truncated read returns
        // before the script array is resized or overwritten.
        dynamic_array<T> values(kMemTempAlloc);
        pass.TransferSTLStyleArray(values);
        // The vector is closed before the result is tested, so each return below leaves the
        // reader's levels balanced.
        pass.EndTransfer();
        if (!pass.DidReadLastProperty() || pass.GetCachedReader().HasReadOutOfBounds())
            return;
        if (!ResizeArray(data, elements, static_cast<int32_t>(values.size())))
            return;
        if (!values.empty())
            std::memcpy(ScriptingArrayElementPtr(elements.array, sizeof(T), 0), values.data(),
                        sizeof(T) * values.size());
    }
}

// A fixed-size buffer: stored as an array of its element type holding the buffer's capacity.
template <class Pass, class T> void FixedBuffer(const SerializationCommandData& data, TransferTarget& target)
{
    Pass& pass = PassOf<Pass>(target);
    // The capacity comes from the size of the buffer's class: 32 bytes of four-byte elements give
    // 8. It is fixed by the script type, so unlike an array the buffer can't grow to fit the data.
    const int32_t capacity = ScriptingClassGetValueSize(data.fieldClass) / static_cast<int32_t>(sizeof(T));
    T* buffer = target.object != nullptr ? reinterpret_cast<T*>(FieldAddress(data, target)) : nullptr;
    if constexpr (kFastRead<Pass>)
    {
        int32_t count = 0;
        if (!ReadCount(pass, sizeof(T), count))
            return;
        // With a capacity of 8 and 10 stored elements, 8 are read and 2 skipped. With 5 stored,
        // the first 5 are overwritten and the last 3 keep their values.
        const int32_t fill = count < capacity ? count : capacity;
        CachedReader& reader = pass.GetCachedReader();
        // Without a buffer the same number of bytes is skipped instead, so the stream position
        // comes out the same either way.
        if (buffer != nullptr && fill > 0)
            reader.Read(buffer, sizeof(T) * fill);
        else if (fill > 0)
            reader.Skip(sizeof(T) * fill);
        // The surplus has to be consumed before Align, or the next field would be read from the
        // middle of this one.
        if (count > fill)
            reader.Skip(sizeof(T) * static_cast<size_t>(count - fill));
        pass.Align();
    }
    else if constexpr (kFastWrite<Pass>)
    {
        pass.GetCachedWriter().Write(capacity);
        // The elements are written one by one because there may be no buffer to copy from; zero
        // values then fill the full capacity that the count has already announced.
        for (int32_t i = 0; i < capacity; ++i)
            pass.GetCachedWriter().Write(buffer != nullptr ? buffer[i] : T{});
        pass.Align();
    }
    else if constexpr (kTypeTree<Pass>)
    {
        DescribeVector(pass, data, buffer, sizeof(T),
                       [&]
                       {
                           pass.BeginTransfer("data", SerializeTraits<T>::GetTypeString(), nullptr, kNoTransferFlags);
                           pass.GetActiveNode().m_ByteSize = static_cast<int32_t>(sizeof(T));
                           pass.EndTransfer();
                       });
    }
    else if constexpr (kSafeRead<Pass>)
    {
        if (buffer == nullptr || !BeginNameOnly(pass, data.fieldName, "vector"))
            return;
        dynamic_array<T> values(kMemTempAlloc);
        pass.TransferSTLStyleArray(values);
        pass.EndTransfer();
        // The stored length may differ from the capacity, so the copy takes the smaller of the
        // two. When nothing was stored, the buffer isn't touched.
        const size_t fill =
            values.size() < static_cast<size_t>(capacity) ? values.size() : static_cast<size_t>(capacity);
        if (fill > 0)
            std::memcpy(buffer, values.data(), sizeof(T) * fill);
    }
}

// ---- Value types (rows 5 to 12, 17 to 24): Stored has the script value's layout ----

template <class Pass, class Stored> void ValueField(const SerializationCommandData& data, TransferTarget& target)
{
    Pass& pass = PassOf<Pass>(target);
    Stored local{};
    // The field's memory is used directly as a Stored, without conversion, so the two layouts have
    // to match member for member. The local again replaces a missing object.
    Stored* value = target.object != nullptr ? reinterpret_cast<Stored*>(FieldAddress(data, target)) : &local;
    // The fast passes run the members one after another with no name or header around them.
    if constexpr (kFastRead<Pass> || kFastWrite<Pass>)
        SerializeTraits<Stored>::Transfer(*value, pass);
    else if constexpr (kTypeTree<Pass>)
        pass.TransferWithTypeString(*value, data.fieldName, SerializeTraits<Stored>::GetTypeString(), data.metaFlags);
    else if constexpr (kSafeRead<Pass>)
    {
        // EndTransfer belongs only to a successful BeginNameOnly, so it stays inside this block.
        if (target.object != nullptr && BeginNameOnly(pass, data.fieldName, SerializeTraits<Stored>::GetTypeString()))
        {
            // The members are read straight into the live field, not into a copy.
            SerializeTraits<Stored>::Transfer(*value, pass);
            pass.EndTransfer();
        }
    }
}

// In the fast passes a matrix takes a route of its own, because a block copy would put its floats
// in memory order. The other value types share the block copy of ScalarArray.
template <class Pass, class Stored>
void ValueArray(const SerializationCommandData& data, TransferTarget& target, ArrayElementsTarget& elements)
{
    Pass& pass = PassOf<Pass>(target);
    if constexpr (std::is_same_v<Stored, Matrix4x4f> && (kFastRead<Pass> || kFastWrite<Pass>))
    {
        // The matrix's stored form names its floats row by row, unlike its memory: element by element.
        auto at = [&](int32_t i)
        { return reinterpret_cast<Stored*>(ScriptingArrayElementPtr(elements.array, sizeof(Stored), i)); };
        // The reader and the writer below must keep the same shape: a count, each matrix through
        // its own Transfer, then Align.
        if constexpr (kFastRead<Pass>)
        {
            int32_t count = 0;
            // The lambda above looks up elements.array at each call, so it reaches the array that
            // ResizeArray leaves there and not the one present when the lambda was made.
            if (!ReadCount(pass, sizeof(Stored), count) || !ResizeArray(data, elements, count))
                return;
            for (int32_t i = 0; i < count; ++i)
                SerializeTraits<Stored>::Transfer(*at(i), pass);
        }
        else
        {
            const int32_t count = elements.count > 0 ? elements.count : 0;
            pass.GetCachedWriter().Write(count);
            for (int32_t i = 0; i < count; ++i)
                SerializeTraits<Stored>::Transfer(*at(i), pass);
        }
        pass.Align();
    }
    else if constexpr (kFastRead<Pass> || kFastWrite<Pass> || kSafeRead<Pass>)
        ScalarArray<Pass, Stored>(data, target, elements);
    else if constexpr (kTypeTree<Pass>)
    {
        const void* address = target.object != nullptr ? FieldAddress(data, target) : nullptr;
        DescribeVector(pass, data, address, sizeof(Stored),
                       [&]
                       {
                           Stored element{};
                           // A default element is passed through its full Transfer, so that its
                           // members appear as child nodes. ScalarArray only sets a byte size,
                           // which would describe a value type as a single leaf.
                           pass.Transfer(element, "data");
                       });
    }
}

// ---- Strings (row 4) ----

template <class Pass> void StringField(const SerializationCommandData& data, TransferTarget& target)
{
    Pass& pass = PassOf<Pass>(target);
    void* slot = target.object != nullptr ? FieldAddress(data, target) : nullptr;
    core::string text(kMemTempAlloc);
    if constexpr (kFastRead<Pass>)
    {
        // The text is read even without a slot, because its length in the stream is known only by
        // reading it.
        SerializeTraits<core::string>::Transfer(text, pass);
        if (slot != nullptr)
            StoreReference(slot, ScriptingStringNewLen(text.c_str(), text.size()));
    }
    else if constexpr (kFastWrite<Pass>)
    {
        // Without a slot the text stays empty and is still written, so the stream keeps a string
        // at this place for the reader.
        if (slot != nullptr)
            text = ScriptingStringToUtf8(LoadReference(slot));
        SerializeTraits<core::string>::Transfer(text, pass);
    }
    else if constexpr (kTypeTree<Pass>)
        pass.TransferWithTypeString(text, data.fieldName, "string", data.metaFlags);
    else if constexpr (kSafeRead<Pass>)
    {
        if (slot == nullptr)
            return;
        pass.TransferWithTypeString(text, data.fieldName, "string");
        // The old string is replaced only if the property was found and read within bounds;
        // otherwise the field keeps its reference.
        if (pass.DidReadLastProperty() && !pass.GetCachedReader().HasReadOutOfBounds())
            StoreReference(slot, ScriptingStringNewLen(text.c_str(), text.size()));
    }
}

template <class Pass>
void StringArray(const SerializationCommandData& data, TransferTarget& target, ArrayElementsTarget& elements)
{
    Pass& pass = PassOf<Pass>(target);
    // The slot address is worked out at each call from the current elements.array, so the lambda
    // may be defined before ResizeArray swaps the array.
    auto slotAt = [&](int32_t i) { return ScriptingArrayElementPtr(elements.array, sizeof(ScriptingObjectPtr), i); };
    if constexpr (kFastRead<Pass>)
    {
        int32_t count = 0;
        if (!ReadCount(pass, 4, count) || !ResizeArray(data, elements, count))
            return;
        core::string text(kMemTempAlloc);
        // The loop stops once the reader has run past its data, so a damaged length doesn't cause
        // a new script string for each remaining slot.
        for (int32_t i = 0; i < count && !pass.GetCachedReader().HasReadOutOfBounds(); ++i)
        {
            SerializeTraits<core::string>::Transfer(text, pass);
            StoreReference(slotAt(i), ScriptingStringNewLen(text.c_str(), text.size()));
        }
        pass.Align();
    }
    else if constexpr (kFastWrite<Pass>)
    {
        const int32_t count = elements.count > 0 ? elements.count : 0;
        pass.GetCachedWriter().Write(count);
        for (int32_t i = 0; i < count; ++i)
        {
            core::string text = ScriptingStringToUtf8(LoadReference(slotAt(i)));
            SerializeTraits<core::string>::Transfer(text, pass);
        }
        pass.Align();
    }
    else if constexpr (kTypeTree<Pass>)
    {
        const void* address = target.object != nullptr ? FieldAddress(data, target) : nullptr;
        // The 8 only keeps DescribeVector from adding its second Align; it isn't the stored size
        // of a string.
        DescribeVector(pass, data, address, 8,
                       [&]
                       {
                           core::string element(kMemTempAlloc);
                           pass.Transfer(element, "data");
                       });
    }
    else if constexpr (kSafeRead<Pass>)
    {
        if (!BeginNameOnly(pass, data.fieldName, "vector"))
            return;
        // All strings are read into native memory before the script array is resized, so a failed
        // read creates no script strings and leaves the field alone.
        dynamic_array<core::string> values(kMemTempAlloc);
        pass.TransferSTLStyleArray(values);
        pass.EndTransfer();
        if (!pass.DidReadLastProperty() || pass.GetCachedReader().HasReadOutOfBounds() ||
            !ResizeArray(data, elements, static_cast<int32_t>(values.size())))
            return;
        for (size_t i = 0; i < values.size(); ++i)
            StoreReference(slotAt(static_cast<int32_t>(i)), ScriptingStringNewLen(values[i].c_str(), values[i].size()));
    }
}

// ---- Script objects with a native record (rows 25 to 27) ----

template <class Pass, class Native> void ConvertedField(const SerializationCommandData& data, TransferTarget& target)
{
    typedef ScriptingConverter<Native> Converter;
    Pass& pass = PassOf<Pass>(target);
    void* slot = target.object != nullptr ? FieldAddress(data, target) : nullptr;
    // Native is the form that goes through the stream. Script objects are converted to it before a
    // write and from it after a read, so the stream never depends on the script object's own
    // layout.
    Native native;
    if constexpr (kFastRead<Pass>)
    {
        SerializeTraits<Native>::Transfer(native, pass);
        // ToScript receives the object now in the slot along with the class, and whatever it
        // returns is stored. Don't assume that the slot still holds the same object afterwards.
        if (slot != nullptr)
            StoreReference(slot, Converter::ToScript(data.fieldClass, LoadReference(slot), native));
    }
    else if constexpr (kFastWrite<Pass>)
    {
        // If there is no slot, or the field's object can't be converted, a newly constructed
        // object is converted in its place. The stream then holds that object's initial values,
        // and the script field isn't changed by the write.
        if (slot == nullptr || !Converter::ToNative(LoadReference(slot), native))
            Converter::ToNative(NewObjectConstructedLogged(data.fieldClass), native);
        SerializeTraits<Native>::Transfer(native, pass);
    }
    else if constexpr (kTypeTree<Pass>)
        pass.TransferWithTypeString(native, data.fieldName, SerializeTraits<Native>::GetTypeString(), data.metaFlags);
    else if constexpr (kSafeRead<Pass>)
    {
        if (slot == nullptr || !BeginNameOnly(pass, data.fieldName, SerializeTraits<Native>::GetTypeString()))
            return;
        SerializeTraits<Native>::Transfer(native, pass);
        pass.EndTransfer();
        // Truncated data never reaches the script object: the native record is dropped and the
        // field stays as it was.
        if (!pass.GetCachedReader().HasReadOutOfBounds())
            StoreReference(slot, Converter::ToScript(data.fieldClass, LoadReference(slot), native));
    }
    else if constexpr (kRemap<Pass>)
    {
        // A null field gets a new object; references inside the record are remapped in place.
        if (slot != nullptr)
        {
            Converter::ToNative(LoadReference(slot), native);
            // Only records that can hold references have something to remap. The others still go
            // to native form and back, which is what fills a null field.
            if constexpr (kConvertedHoldsReferences<Native>)
                SerializeTraits<Native>::Transfer(native, pass);
            StoreReference(slot, Converter::ToScript(data.fieldClass, LoadReference(slot), native));
        }
    }
}

template <class Pass, class Native>
void ConvertedArray(const SerializationCommandData& data, TransferTarget& target, ArrayElementsTarget& elements)
{
    typedef ScriptingConverter<Native> Converter;
    Pass& pass = PassOf<Pass>(target);
    auto slotAt = [&](int32_t i) { return ScriptingArrayElementPtr(elements.array, sizeof(ScriptingObjectPtr), i); };
    if constexpr (kFastRead<Pass>)
    {
        int32_t count = 0;
        if (!ReadCount(pass, 4, count) || !ResizeArray(data, elements, count))
            return;
        for (int32_t i = 0; i < count && !pass.GetCachedReader().HasReadOutOfBounds(); ++i)
        {
            // A new record for each element keeps data of one element from carrying over into the
            // next.
            Native native;
            SerializeTraits<Native>::Transfer(native, pass);
            // The slot is read after the resize, so ToScript is offered whatever object the
            // resized array holds at this index.
            StoreReference(slotAt(i), Converter::ToScript(data.elementClass, LoadReference(slotAt(i)), native));
        }
        pass.Align();
    }
    else if constexpr (kFastWrite<Pass>)
    {
        const int32_t count = elements.count > 0 ? elements.count : 0;
        pass.GetCachedWriter().Write(count);
        for (int32_t i = 0; i < count; ++i)
        {
            Native native;
            Converter::ToNative(LoadReference(slotAt(i)), native);
            SerializeTraits<Native>::Transfer(native, pass);
        }
        pass.Align();
    }
    else if constexpr (kTypeTree<Pass>)
    {
        const void* address = target.object != nullptr ? FieldAddress(data, target) : nullptr;
        DescribeVector(pass, data, address, 8,
                       [&]
                       {
                           Native native;
                           pass.Transfer(native, "data");
                       });
    }
    else if constexpr (kSafeRead<Pass>)
    {
        if (!BeginNameOnly(pass, data.fieldName, "vector"))
            return;
        dynamic_array<Native> values(kMemTempAlloc);
        pass.TransferSTLStyleArray(values);
        pass.EndTransfer();
        if (!pass.DidReadLastProperty() || pass.GetCachedReader().HasReadOutOfBounds() ||
            !ResizeArray(data, elements, static_cast<int32_t>(values.size())))
            return;
        for (size_t i = 0; i < values.size(); ++i)
        {
            const int32_t index = static_cast<int32_t>(i);
            // This runs only after the whole array was read and the script array resized, so no
            // element is replaced on a failed read.
            StoreReference(slotAt(index),
                           Converter::ToScript(data.elementClass, LoadReference(slotAt(index)), values[i]));
        }
    }
    else if constexpr (kRemap<Pass>)
    {
        // A negative count simply gives no iterations, so no clamp is needed as in the writer.
        for (int32_t i = 0; i < elements.count; ++i)
        {
            Native native;
            Converter::ToNative(LoadReference(slotAt(i)), native);
            if constexpr (kConvertedHoldsReferences<Native>)
                SerializeTraits<Native>::Transfer(native, pass);
            StoreReference(slotAt(i), Converter::ToScript(data.elementClass, LoadReference(slotAt(i)), native));
        }
    }
}

// ---- References to engine objects ----

inline core::string PPtrTypeName(ScriptingClassPtr klass)
{
    // A class named Texture gives "PPtr<$Texture>", and a null class gives "PPtr<$>".
    core::string name("PPtr<$", kMemTempAlloc);
    if (klass != nullptr)
        name += ScriptingClassGetName(klass);
    name += ">";
    return name;
}

template <class Pass> void EngineObjectField(const SerializationCommandData& data, TransferTarget& target)
{
    Pass& pass = PassOf<Pass>(target);
    void* slot = target.object != nullptr ? FieldAddress(data, target) : nullptr;
    // The field's present reference is the starting value for the passes that write, describe or
    // remap. Without a slot it is kInstanceIDNone, so a null reference is written and the layout
    // doesn't change.
    InstanceID instanceID = slot != nullptr ? GetInstanceIDFromScriptingWrapper(LoadReference(slot)) : kInstanceIDNone;
    if constexpr (kFastRead<Pass>)
    {
        // The transfer comes before the slot test so that the stored reference is consumed even
        // when there is no object to receive it.
        pass.TransferPPtr(instanceID);
        if (slot != nullptr)
            StoreReference(slot, InstanceIDToScriptingObject(instanceID, pass.GetFlags(), data.fieldClass, slot));
    }
    else if constexpr (kFastWrite<Pass>)
        pass.TransferPPtr(instanceID);
    else if constexpr (kTypeTree<Pass>)
    {
        // The type name carries the field's class, while the safe read below asks for the bare
        // "PPtr<$>"; that works because the field is looked up by name only.
        const core::string typeName = PPtrTypeName(data.fieldClass);
        pass.BeginTransfer(data.fieldName, typeName.c_str(), slot, data.metaFlags);
        pass.TransferPPtr(instanceID);
        pass.EndTransfer();
    }
    else if constexpr (kSafeRead<Pass>)
    {
        if (slot == nullptr || !BeginNameOnly(pass, data.fieldName, "PPtr<$>"))
            return;
        // The id is cleared first, so if the transfer leaves it unset the field becomes a null
        // reference and doesn't keep its old one.
        instanceID = kInstanceIDNone;
        pass.TransferPPtr(instanceID);
        pass.EndTransfer();
        if (!pass.GetCachedReader().HasReadOutOfBounds())
            StoreReference(slot, InstanceIDToScriptingObject(instanceID, pass.GetFlags(), data.fieldClass, slot));
    }
    else if constexpr (kRemap<Pass>)
    {
        if (slot == nullptr)
            return;
        // The flags are on the stack only while this reference is remapped. Push and pop share one
        // condition, so the stack stays balanced for the fields that follow.
        if (data.metaFlags != 0)
            pass.PushMetaFlag(data.metaFlags);
        pass.TransferPPtr(instanceID);
        if (data.metaFlags != 0)
            pass.PopMetaFlag();
        // The remap may have changed the id, so the slot gets the script object belonging to the
        // new one.
        StoreReference(slot, InstanceIDToScriptingObject(instanceID, pass.GetFlags(), data.fieldClass, slot));
    }
}

template <class Pass>
void EngineObjectArray(const SerializationCommandData& data, TransferTarget& target, ArrayElementsTarget& elements)
{
    Pass& pass = PassOf<Pass>(target);
    auto slotAt = [&](int32_t i) { return ScriptingArrayElementPtr(elements.array, sizeof(ScriptingObjectPtr), i); };
    if constexpr (kFastRead<Pass>)
    {
        int32_t count = 0;
        if (!ReadCount(pass, 12, count) || !ResizeArray(data, elements, count))
            return;
        for (int32_t i = 0; i < count; ++i)
        {
            // The id is reset for each element, so no reference can be carried over from the
            // element before it.
            InstanceID instanceID = kInstanceIDNone;
            pass.TransferPPtr(instanceID);
            StoreReference(slotAt(i),
                           InstanceIDToScriptingObject(instanceID, pass.GetFlags(), data.elementClass, slotAt(i)));
        }
        pass.Align();
    }
    else if constexpr (kFastWrite<Pass>)
    {
        const int32_t count = elements.count > 0 ? elements.count : 0;
        pass.GetCachedWriter().Write(count);
        for (int32_t i = 0; i < count; ++i)
        {
            InstanceID instanceID = GetInstanceIDFromScriptingWrapper(LoadReference(slotAt(i)));
            pass.TransferPPtr(instanceID);
        }
        pass.Align();
    }
    else if constexpr (kTypeTree<Pass>)
    {
        const void* address = target.object != nullptr ? FieldAddress(data, target) : nullptr;
        const core::string typeName = PPtrTypeName(data.elementClass);
        DescribeVector(pass, data, address, 8,
                       [&]
                       {
                           InstanceID instanceID = kInstanceIDNone;
                           pass.BeginTransfer("data", typeName.c_str(), nullptr, kNoTransferFlags);
                           pass.TransferPPtr(instanceID);
                           pass.EndTransfer();
                       });
    }
    else if constexpr (kSafeRead<Pass>)
    {
        if (!BeginNameOnly(pass, data.fieldName, "vector"))
            return;
        const core::string typeName = PPtrTypeName(data.elementClass);
        dynamic_array<InstanceID> ids(kMemTempAlloc);
        // The elements need TransferPPtr, which the STL-style array transfer used for strings and
        // scalars wouldn't call, so the array is walked with callbacks. The ids are collected
        // first, and the script array is touched only once they are complete.
        const bool read = SafeReadArray(
            pass, typeName.c_str(), true,
            [&](int32_t count)
            {
                // Elements that SafeReadArray passes over keep this value and so end up as null
                // references.
                ids.resize_initialized(static_cast<size_t>(count), kInstanceIDNone);
                return true;
            },
            [&](int32_t i) { pass.TransferPPtr(ids[static_cast<size_t>(i)]); });
        pass.EndTransfer();
        if (!read || pass.GetCachedReader().HasReadOutOfBounds() ||
            !ResizeArray(data, elements, static_cast<int32_t>(ids.size())))
            return;
        for (size_t i = 0; i < ids.size(); ++i)
            StoreReference(slotAt(static_cast<int32_t>(i)),
                           InstanceIDToScriptingObject(ids[i], pass.GetFlags(), data.elementClass,
                                                       slotAt(static_cast<int32_t>(i))));
    }
    else if constexpr (kRemap<Pass>)
    {
        // One push covers the whole loop, since all elements share the field's flags.
        if (data.metaFlags != 0)
            pass.PushMetaFlag(data.metaFlags);
        for (int32_t i = 0; i < elements.count; ++i)
        {
            InstanceID instanceID = GetInstanceIDFromScriptingWrapper(LoadReference(slotAt(i)));
            pass.TransferPPtr(instanceID);
            StoreReference(slotAt(i),
                           InstanceIDToScriptingObject(instanceID, pass.GetFlags(), data.elementClass, slotAt(i)));
        }
        if (data.metaFlags != 0)
            pass.PopMetaFlag();
    }
}

// ---- Nested script objects ----

template <class Pass> void NestedField(const SerializationCommandData& data, TransferTarget& target)
{
    Pass& pass = PassOf<Pass>(target);
    // The nested commands are taken before any branch can return, so they are claimed in each
    // pass, even when the field turns out to be missing from the data.
    const NestedRun run = TakeNestedCommands(data, target);
    const TransferTarget nested = NestedTarget(data, target);
    if constexpr (kTypeTree<Pass>)
    {
        const void* address = target.object != nullptr ? FieldAddress(data, target) : nullptr;
        pass.BeginTransfer(data.fieldName, NestedTypeName(data.fieldClass), address, data.metaFlags);
        RunSerializationCommands(run.begin, run.end, nested);
        pass.EndTransfer();
    }
    else if constexpr (kSafeRead<Pass>)
    {
        // When the data has no such field, the nested commands aren't run at all, and the nested
        // object's fields keep their values.
        if (!BeginNameOnly(pass, data.fieldName, NestedTypeName(data.fieldClass)))
            return;
        RunSerializationCommands(run.begin, run.end, nested);
        pass.EndTransfer();
    }
    else if constexpr (kRemap<Pass>)
    {
        if (data.metaFlags != 0)
            pass.PushMetaFlag(data.metaFlags);
        RunSerializationCommands(run.begin, run.end, nested);
        if (data.metaFlags != 0)
            pass.PopMetaFlag();
    }
    else
    {
        (void)pass;
        // In the fast passes a nested object is just its fields in sequence: no header, count or
        // alignment of its own.
        RunSerializationCommands(run.begin, run.end, nested);
    }
}

template <class Pass>
void NestedArray(const SerializationCommandData& data, TransferTarget& target, ArrayElementsTarget& elements)
{
    Pass& pass = PassOf<Pass>(target);
    const NestedRun run = TakeNestedCommands(data, target);
    // The commands are run again for each element with a target made from elements.array at that
    // moment, so this also works once ResizeArray has replaced the array.
    auto runElement = [&](int32_t i)
    { RunSerializationCommands(run.begin, run.end, ElementTarget(data, target, elements.array, i)); };
    if constexpr (kFastRead<Pass>)
    {
        int32_t count = 0;
        if (!ReadCount(pass, 1, count) || !ResizeArray(data, elements, count))
            return;
        // No Align follows the elements here, in the writer or in the type tree branch, unlike the
        // other array routines. The three have to stay alike in this.
        for (int32_t i = 0; i < count && !pass.GetCachedReader().HasReadOutOfBounds(); ++i)
            runElement(i);
    }
    else if constexpr (kFastWrite<Pass>)
    {
        const int32_t count = elements.count > 0 ? elements.count : 0;
        pass.GetCachedWriter().Write(count);
        for (int32_t i = 0; i < count; ++i)
            runElement(i);
    }
    else if constexpr (kTypeTree<Pass>)
    {
        const void* address = target.object != nullptr ? FieldAddress(data, target) : nullptr;
        // The description is written out here and doesn't go through DescribeVector, which would
        // add an Align that the fast passes don't perform.
        pass.BeginTransfer(data.fieldName, "vector", address, data.metaFlags);
        int32_t count = 0;
        pass.BeginArrayTransfer("Array", "Array", count, kNoTransferFlags);
        pass.BeginTransfer("data", NestedTypeName(data.elementClass), nullptr, kNoTransferFlags);
        // A target without an object lets the nested commands describe an element although none
        // exists: the routines see a null object and fall back to their locals or to null
        // addresses. Only the class and the pass are real.
        TransferTarget none = {};
        none.isObject = true;
        none.structOffset = -1;
        none.klass = data.elementClass;
        none.transfer = target.transfer;
        RunSerializationCommands(run.begin, run.end, none);
        pass.EndTransfer();
        pass.EndArrayTransfer();
        pass.EndTransfer();
    }
    else if constexpr (kSafeRead<Pass>)
    {
        if (!BeginNameOnly(pass, data.fieldName, "vector"))
            return;
        // The elements are read in place, so the script array is resized inside the callback,
        // before the first element. After an unreadable array or a rejected count, no element
        // command has run.
        SafeReadArray(
            pass, NestedTypeName(data.elementClass), true,
            [&](int32_t count) { return ResizeArray(data, elements, count); }, runElement);
        pass.EndTransfer();
    }
    else if constexpr (kRemap<Pass>)
    {
        if (data.metaFlags != 0)
            pass.PushMetaFlag(data.metaFlags);
        for (int32_t i = 0; i < elements.count; ++i)
            runElement(i);
        if (data.metaFlags != 0)
            pass.PopMetaFlag();
    }
}

// ---- Fields serialized by reference ----

template <class Pass> void ManagedReferenceField(const SerializationCommandData& data, TransferTarget& target)
{
    Pass& pass = PassOf<Pass>(target);
    ManagedReferencesRegistry* registry = pass.GetManagedReferencesRegistry();
    void* slot = target.object != nullptr ? FieldAddress(data, target) : nullptr;
    // Without a registry the field is passed over entirely. Reader and writer both do this before
    // touching the stream, so they agree only if both have a registry or both have none.
    if (registry == nullptr)
        return;
    if constexpr (kFastRead<Pass>)
    {
        int32_t id = -1;
        // Only an id is stored at this place. It is read before the slot is tested, so the stream
        // position doesn't depend on there being an object.
        pass.GetCachedReader().Read(id);
        // The referenced object may not exist yet, so the field isn't set here; the registry is
        // asked to fill it in later. A negative id asks for nothing and leaves the field
        // unchanged.
        if (slot != nullptr && id >= 0 && !pass.GetCachedReader().HasReadOutOfBounds())
            registry->AddFieldFixup(id, target, data.fieldOffset, data.fieldClass);
    }
    else if constexpr (kFastWrite<Pass>)
    {
        // Register turns the object into the id that is written; the object's own data isn't
        // written here. Without a slot, null is registered, so an id still goes out.
        const int32_t id = registry->Register(slot != nullptr ? LoadReference(slot) : nullptr);
        pass.GetCachedWriter().Write(id);
    }
    else if constexpr (kTypeTree<Pass>)
    {
        // Describing the field registers its object too, so the registry knows of it after this
        // pass; the id below serves only to describe the node.
        if (slot != nullptr)
            registry->Register(LoadReference(slot));
        int32_t id = 0;
        pass.BeginTransfer(data.fieldName, "managedReferenceLabel", slot, data.metaFlags);
        pass.Transfer(id, "id");
        pass.EndTransfer();
    }
    else if constexpr (kSafeRead<Pass>)
    {
        if (slot == nullptr || !BeginNameOnly(pass, data.fieldName, "managedReferenceLabel"))
            return;
        int32_t id = -1;
        pass.TransferWithTypeString(id, "id", "int");
        // The result is taken before EndTransfer, directly after the id's transfer, so that it
        // speaks of the id itself.
        const bool read = pass.DidReadLastProperty();
        pass.EndTransfer();
        if (read && id >= 0 && !pass.GetCachedReader().HasReadOutOfBounds())
            registry->AddFieldFixup(id, target, data.fieldOffset, data.fieldClass);
    }
    else if constexpr (kRemap<Pass>)
    {
        if (slot == nullptr)
            return;
        const int32_t id = registry->Register(LoadReference(slot));
        if (data.metaFlags != 0)
        {
            pass.PushMetaFlag(data.metaFlags);
            pass.PopMetaFlag();
        }
        // The slot isn't written in this pass either: the field is queued under its id, and the
        // registry sets it.
        registry->AddFieldFixup(id, target, data.fieldOffset, data.fieldClass);
    }
}

template <class Pass>
void ManagedReferenceArray(const SerializationCommandData& data, TransferTarget& target, ArrayElementsTarget& elements)
{
    Pass& pass = PassOf<Pass>(target);
    ManagedReferencesRegistry* registry = pass.GetManagedReferencesRegistry();
    auto slotAt = [&](int32_t i) { return ScriptingArrayElementPtr(elements.array, sizeof(ScriptingObjectPtr), i); };
    if (registry == nullptr)
        return;
    if constexpr (kFastRead<Pass>)
    {
        int32_t count = 0;
        if (!ReadCount(pass, 4, count) || !ResizeArray(data, elements, count))
            return;
        for (int32_t i = 0; i < count; ++i)
        {
            int32_t id = -1;
            pass.GetCachedReader().Read(id);
            // The fixup names the array and an index, so it must be added after ResizeArray has
            // settled which array is in use.
            if (id >= 0 && !pass.GetCachedReader().HasReadOutOfBounds())
                registry->AddArrayElementFixup(id, elements.array, i, data.elementClass);
        }
    }
    else if constexpr (kFastWrite<Pass>)
    {
        const int32_t count = elements.count > 0 ? elements.count : 0;
        pass.GetCachedWriter().Write(count);
        for (int32_t i = 0; i < count; ++i)
            pass.GetCachedWriter().Write(registry->Register(LoadReference(slotAt(i))));
    }
    else if constexpr (kTypeTree<Pass>)
    {
        const void* address = target.object != nullptr ? FieldAddress(data, target) : nullptr;
        // Each element is registered, although the description below is the same for any number of
        // elements.
        for (int32_t i = 0; i < elements.count; ++i)
            registry->Register(LoadReference(slotAt(i)));
        DescribeVector(pass, data, address, 8,
                       [&]
                       {
                           int32_t id = 0;
                           // Each item wraps a "reference" node that holds the "id". The safe read
                           // opens the same names in the same order, so a rename must be made in
                           // both.
                           pass.BeginTransfer("data", "managedRefArrayItem", nullptr, kNoTransferFlags);
                           pass.BeginTransfer("reference", "managedReferenceLabel", nullptr, kNoTransferFlags);
                           pass.Transfer(id, "id");
                           pass.EndTransfer();
                           pass.EndTransfer();
                       });
    }
    else if constexpr (kSafeRead<Pass>)
    {
        if (!BeginNameOnly(pass, data.fieldName, "vector"))
            return;
        SafeReadArray(
            pass, "managedRefArrayItem", true, [&](int32_t count) { return ResizeArray(data, elements, count); },
            [&](int32_t i)
            {
                // An item without a readable reference adds no fixup, so its slot stays as the
                // resize left it.
                if (!BeginNameOnly(pass, "reference", "managedReferenceLabel"))
                    return;
                int32_t id = -1;
                pass.TransferWithTypeString(id, "id", "int");
                const bool read = pass.DidReadLastProperty();
                pass.EndTransfer();
                if (read && id >= 0)
                    registry->AddArrayElementFixup(id, elements.array, i, data.elementClass);
            });
        pass.EndTransfer();
    }
    else if constexpr (kRemap<Pass>)
    {
        if (data.metaFlags != 0)
        {
            pass.PushMetaFlag(data.metaFlags);
            pass.PopMetaFlag();
        }
    }
}

// ---- Serialization callbacks and array fields ----

template <class Pass> void CallbackCommand(const SerializationCommandData& data, TransferTarget& target)
{
    Pass& pass = PassOf<Pass>(target);
    // This flag stops the callbacks in each branch below except one: the remap's write-back call
    // doesn't look at it.
    const bool suppressed = (pass.GetFlags() & TransferNoSerializationCallbacks) != 0;
    if constexpr (kFastRead<Pass> || kSafeRead<Pass>)
    {
        // A command marked before is left out when reading and one marked after when writing; a
        // command with neither mark runs in both. Describing the type tree calls no script code.
        if (!data.before && !suppressed)
            InvokeCallbackMethod(data, target);
    }
    else if constexpr (kFastWrite<Pass>)
    {
        if (!data.after && !suppressed)
            InvokeCallbackMethod(data, target);
    }
    else if constexpr (kRemap<Pass>)
    {
        // One remap can stand for both halves: commands not marked after run first, as for a
        // write, and those marked after run only if the results go back into the script object, as
        // for a read.
        if (data.after ? pass.IsWritingBack() : !suppressed)
            InvokeCallbackMethod(data, target);
    }
}

template <class Pass> void ArrayField(const SerializationCommandData& data, TransferTarget& target)
{
    ArrayElementsTarget elements;
    // The access result is kept because StoreArrayBack needs it to return the array to the same
    // field.
    const ArrayFieldAccess access = AccessArrayField(data, target, elements);
    if constexpr (kFastWrite<Pass>)
    {
        // A null array is written as an empty one. The substitute exists only for this write and
        // isn't stored back, so the script field stays null.
        if (elements.array == nullptr)
        {
            elements.array = NewArray(data, 0);
            elements.count = 0;
        }
        data.elementCallback(data, target, elements);
    }
    else if constexpr (kTypeTree<Pass>)
        data.elementCallback(data, target, elements);
    else if constexpr (kRemap<Pass>)
    {
        // Here -1 marks a field without an array. It gets an empty one only when there is an
        // object to hold it.
        if (elements.count == -1 && target.object != nullptr)
        {
            elements.array = NewArray(data, 0);
            elements.count = 0;
        }
        data.elementCallback(data, target, elements);
        // The elements are always remapped, but the array itself returns to the field only when
        // the pass writes its results back.
        if (PassOf<Pass>(target).IsWritingBack())
            StoreArrayBack(access, elements);
    }
    else
    {
        data.elementCallback(data, target, elements);
        // This has to come after the element routine, because ResizeArray may have put a different
        // array into elements; without it the field would keep the old one.
        StoreArrayBack(access, elements);
    }
}

// ---- The table ----

template <class Pass> struct Rows
{
    // Scalars are the only rows with a fixed-buffer routine; the other rows leave that entry null.
    template <class T> static ScriptingTypeTraits Scalar(ScriptingClassPtr klass, uint32_t metaFlags = 0)
    {
        return ScriptingTypeTraits{
            klass, &ScalarField<Pass, T>, &ScalarArray<Pass, T>, &FixedBuffer<Pass, T>, metaFlags, 0};
    }
    template <class Stored> static ScriptingTypeTraits Value(ScriptingClassPtr klass)
    {
        return ScriptingTypeTraits{klass, &ValueField<Pass, Stored>, &ValueArray<Pass, Stored>, nullptr, 0, 0};
    }
    template <class Native> static ScriptingTypeTraits Converted(ScriptingClassPtr klass)
    {
        // The last entry is 1 only for records that can hold object references, the same test that
        // ConvertedField uses to decide whether to remap. Engine objects carry a 1 there as well.
        return ScriptingTypeTraits{klass, &ConvertedField<Pass, Native>, &ConvertedArray<Pass, Native>, nullptr, 0,
                                   uint8_t(kConvertedHoldsReferences<Native> ? 1 : 0)};
    }
    static ScriptingTypeTraits String(ScriptingClassPtr klass)
    {
        return ScriptingTypeTraits{klass, &StringField<Pass>, &StringArray<Pass>, nullptr, 0, 0};
    }
};

template <class Pass> void FillTransferFunctionScriptingTraits(TransferFunctionScriptingTraits& traits)
{
    const CoreScriptingClasses& core = CoreScriptingClasses::Get();
    // The shared row list is filled through Rows<Pass>, so the order of the types is set in one
    // place and only the routines behind them differ from pass to pass.
    FillScriptingTypeRows<Rows<Pass>>(traits.types);

    traits.invokeCallbackMethod = &CallbackCommand<Pass>;
    traits.transferArrayField = &ArrayField<Pass>;
    // Nested objects and fields held by reference stand for many script classes, so they have no
    // class of their own and live outside the rows. Engine objects are entered under the core
    // object class.
    traits.nestedObjectTraits = ScriptingTypeTraits{nullptr, &NestedField<Pass>, &NestedArray<Pass>, nullptr, 0, 0};
    traits.managedReferenceTraits =
        ScriptingTypeTraits{nullptr, &ManagedReferenceField<Pass>, &ManagedReferenceArray<Pass>, nullptr, 0, 0};
    traits.engineObjectTraits =
        ScriptingTypeTraits{core.object, &EngineObjectField<Pass>, &EngineObjectArray<Pass>, nullptr, 0, 1};
}
} // namespace DirectMemory
