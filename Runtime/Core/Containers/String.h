/*
 * Implements the text operations of a string on top of a storage base that supplies the memory,
 * the label and the borrowed state. Changes of text go through assign, append or resize, which
 * move a borrowed string to storage of its own, set the size and write a terminating NUL. Append
 * and InitFromRange rely on resize for their length and terminator. Searches and comparisons that
 * are given a length treat a NUL as an ordinary character, while the C-string forms stop at the
 * first one.
 */
#pragma once
// core::string, the engine's byte string: short texts inline, longer ones under the string's own memory
// label (73 "String" unless given), and borrowed texts that cost no allocation. Appends grow the capacity
// geometrically; assignments take exactly what they need.

#include "Runtime/Core/Containers/StringStorageDefault.h"

#include <cstddef>
#include <cstring>
#include <utility>

namespace core
{
template <class T, class Storage = StringStorageDefault<T>> class basic_string : public Storage
{
public:
    typedef T value_type;
    typedef size_t size_type;
    typedef const T* const_iterator;
    typedef T* iterator;
    static constexpr size_t npos = (size_t)-1;

    using Storage::capacity;
    using Storage::data;
    using Storage::get_memory_label;
    using Storage::size;

    basic_string() : Storage(kMemString) {}
    explicit basic_string(MemLabelId label) : Storage(label) {}
    basic_string(const T* text) : Storage(kMemString) { assign(text); }
    basic_string(const T* text, MemLabelId label) : Storage(label) { assign(text); }
    basic_string(const T* text, size_t length, MemLabelId label = kMemString) : Storage(label) { assign(text, length); }
    basic_string(const T* first, const T* last, MemLabelId label = kMemString) : Storage(label)
    {
        InitFromRange(first, last, label);
    }
    // Takes the source's label before assigning, so the copy lives under the same label unless the
    // next constructor is used to choose another.
    basic_string(const basic_string& other) : Storage(other.get_memory_label()) { *this = other; }
    basic_string(const basic_string& other, MemLabelId label) : Storage(label) { *this = other; }
    basic_string(basic_string&& other) noexcept : Storage(other.get_memory_label()) { this->move_from(other); }

    basic_string& operator=(const basic_string& other)
    {
        if (this == &other)
            return *this;
        // Owned text is copied into this string's storage; only a borrowed source goes through
        // share.
        if (other.is_borrowed())
            this->share(other);
        else
            assign(other.data(), other.size());
        return *this;
    }
    basic_string& operator=(basic_string&& other) noexcept
    {
        if (this == &other)
            return *this;
        // With different labels the move falls back to copy assignment, so this string keeps its
        // own label and the source is left unchanged.
        if (other.get_memory_label() != get_memory_label())
            return *this = static_cast<const basic_string&>(other);
        this->free_owned();
        this->move_from(other);
        return *this;
    }
    basic_string& operator=(const T* text) { return assign(text); }

    const T* c_str() const { return data(); }
    size_t length() const { return size(); }
    bool empty() const { return size() == 0; }
    const T* begin() const { return data(); }
    const T* end() const { return data() + size(); }
    const T& operator[](size_t i) const { return data()[i]; }
    // Goes through data_mutable, so even reading a character of a non-const borrowed string makes
    // it take a copy, and pointers obtained from data() before that no longer refer to its text.
    T& operator[](size_t i) { return data_mutable()[i]; }
    const T& front() const { return data()[0]; }
    // The string must not be empty: size() - 1 would wrap round.
    const T& back() const { return data()[size() - 1]; }

    // Writable text; a borrowed string first takes a copy of its own.
    T* data_mutable()
    {
        if (this->is_borrowed())
            this->reallocate(size());
        return this->mutable_data();
    }
    T* end_mutable() { return data_mutable() + size(); }
    T* begin_mutable() { return data_mutable(); }

    basic_string& assign(const T* text, size_t n);
    // Null counts as empty text here; the C-string forms of append, find, rfind and comparison
    // need a real pointer.
    basic_string& assign(const T* text) { return assign(text ? text : empty_text(), text ? length_of(text) : 0); }
    basic_string& assign(const basic_string& other) { return *this = other; }

    basic_string& append(const T* text, size_t n);
    basic_string& append(const T* text) { return append(text, length_of(text)); }
    basic_string& append(const basic_string& other) { return append(other.data(), other.size()); }
    basic_string& append(size_t count, T c)
    {
        size_t old = size();
        // Resized first, then filled, since this resize leaves new characters uninitialised.
        // Appending three characters to "ab" has old = 2 and fills indices 2 to 4.
        resize(old + count, true);
        T* p = this->mutable_data();
        for (size_t i = 0; i < count; ++i)
            p[old + i] = c;
        return *this;
    }
    basic_string& operator+=(const basic_string& other) { return append(other.data(), other.size()); }
    basic_string& operator+=(const T* text) { return append(text); }
    // c is a copy of the character, so s += s[0] stays correct when the append moves the buffer.
    basic_string& operator+=(T c) { return append(&c, 1); }
    void push_back(T c) { append(&c, 1); }

    // New length n; new characters are not initialised. With grow, the capacity at least doubles.
    void resize(size_t n, bool grow);
    // New length n; new characters are NUL.
    void resize(size_t n)
    {
        // The old length is read before it changes, so that only the added tail is zeroed.
        // Shrinking skips the memset.
        size_t old = size();
        resize(n, false);
        if (n > old)
            memset(this->mutable_data() + old, 0, (n - old) * sizeof(T));
    }
    void reserve(size_t n)
    {
        if (n > capacity() || this->is_borrowed())
            this->reallocate(n);
    }
    void clear()
    {
        // Resizing a borrowed string would first allocate a copy of text that is about to vanish,
        // so it is dropped instead. Owned storage keeps its capacity for reuse.
        if (this->is_borrowed())
            this->deallocate();
        else
            resize(0, false);
    }

    // Drops the current text and takes [first, last), one character at a time without doubling.
    void InitFromRange(const T* first, const T* last, MemLabelId label);

    size_t find(const T* needle, size_t position, size_t n) const;
    size_t find(const T* needle, size_t position = 0) const { return find(needle, position, length_of(needle)); }
    size_t find(const basic_string& needle, size_t position = 0) const
    {
        return find(needle.data(), position, needle.size());
    }
    size_t find(T c, size_t position = 0) const { return find(&c, position, 1); }
    size_t rfind(const T* needle, size_t position, size_t n) const;
    size_t rfind(const T* needle, size_t position = npos) const { return rfind(needle, position, length_of(needle)); }
    size_t rfind(const basic_string& needle, size_t position = npos) const
    {
        return rfind(needle.data(), position, needle.size());
    }
    size_t rfind(T c, size_t position = npos) const { return rfind(&c, position, 1); }

    basic_string substr(size_t position, size_t n = npos) const
    {
        // Position is clamped before n, so the subtraction cannot wrap. For "hello" with position
        // 3 and n = npos, n becomes 5 - 3 = 2 and the result is "lo"; a position past the end
        // gives an empty string.
        if (position > size())
            position = size();
        if (n > size() - position)
            n = size() - position;
        return basic_string(data() + position, n, get_memory_label());
    }

    // Byte-wise: <0, 0 or >0; on equal prefixes the shorter comes first.
    int compare(const T* text, size_t n) const
    {
        size_t common = size() < n ? size() : n;
        // memcmp compares unsigned bytes, so bytes above 127 sort after ASCII even where char is
        // signed.
        int c = memcmp(data(), text, common * sizeof(T));
        if (c != 0)
            return c;
        return size() < n ? -1 : (size() > n ? 1 : 0);
    }
    int compare(const basic_string& other) const { return compare(other.data(), other.size()); }

    bool operator==(const basic_string& other) const
    {
        // The sizes are compared first, so memcmp does not read past the shorter text.
        return size() == other.size() && memcmp(data(), other.data(), size() * sizeof(T)) == 0;
    }
    bool operator!=(const basic_string& other) const { return !(*this == other); }
    bool operator<(const basic_string& other) const { return compare(other) < 0; }
    // Equal when the C string has exactly these characters; a NUL inside the string makes it unequal.
    bool EqualsCString(const T* text) const
    {
        const T* p = data();
        for (size_t i = 0; i < size(); ++i)
        {
            // The NUL test ends the loop at the end of a shorter C string. With "a", NUL, "b"
            // against "a", both hold NUL at index 1, and without the test the loop would read on
            // past the terminator.
            if (text[i] != p[i] || text[i] == 0)
                return false;
        }
        return text[size()] == 0;
    }
    bool operator==(const T* text) const { return EqualsCString(text); }
    bool operator!=(const T* text) const { return !EqualsCString(text); }

    // The result takes the left operand's label.
    static basic_string Concat(const basic_string& left, const basic_string& right)
    {
        return Concat(left, right.data(), right.size(), left.get_memory_label());
    }
    static basic_string ConcatCString(const basic_string& left, const T* right)
    {
        return Concat(left, right, length_of(right), left.get_memory_label());
    }

    static size_t length_of(const T* text)
    {
        size_t n = 0;
        while (text[n])
            ++n;
        return n;
    }

private:
    // Gives assign a valid pointer for its zero-length copy when the caller passed null.
    static const T* empty_text()
    {
        static const T kEmpty[1] = {0};
        return kEmpty;
    }
    static basic_string Concat(const basic_string& left, const T* right, size_t rightLength, MemLabelId label)
    {
        basic_string result(label);
        size_t total = left.size() + rightLength;
        // Reserving for both parts lets an owned left be copied and right be appended without a
        // second allocation.
        if (total > 14)
            result.reserve(total);
        result = left;
        result.append(right, rightLength);
        return result;
    }
};

// Chooses its route by where the characters live: text inside this string's own buffer is shifted
// in place, while other text is copied once the storage is large enough. The capacity asked for is
// n, without doubling.
template <class T, class S> basic_string<T, S>& basic_string<T, S>::assign(const T* text, size_t n)
{
    const T* current = data();
    if (this->is_borrowed())
    {
        // The borrowed text is never written; take fresh storage and copy from wherever text points.
        this->m_Data = nullptr;
        this->take_storage(n);
    }
    else if (text >= current && text <= current + size())
    {
        // The source lies in this buffer, so nothing may be freed before the copy, and memmove
        // handles the overlap. The length is cut to what remains: on "abcdef", assign(data() + 2,
        // 9) has available = 4 and leaves "cdef".
        size_t available = (size_t)(current + size() - text);
        if (n > available)
            n = available;
        T* p = this->mutable_data();
        memmove(p, text, n * sizeof(T));
        p[n] = 0;
        this->m_Size = n;
        return *this;
    }
    else if (capacity() < n)
    {
        // The old characters are not needed, so the buffer is freed rather than reallocated. Text
        // pointing into them has already been handled above.
        this->free_owned();
        this->take_storage(n);
    }
    T* p = this->mutable_data();
    memcpy(p, text, n * sizeof(T));
    p[n] = 0;
    this->m_Size = n;
    return *this;
}

template <class T, class S> basic_string<T, S>& basic_string<T, S>::append(const T* text, size_t n)
{
    // With nothing to add, a borrowed string stays borrowed.
    if (n == 0)
        return *this;
    const T* old = data();
    size_t oldSize = size();
    // Allows a string to append part of itself. resize may move the buffer, so the source is kept
    // as an offset: on "abc", append(data() + 1, 2) has offset 1 and copies from the new buffer,
    // giving "abcbc".
    bool inside = text >= old && text <= old + oldSize;
    size_t offset = inside ? (size_t)(text - old) : 0;
    resize(oldSize + n, true);
    T* p = this->mutable_data();
    memcpy(p + oldSize, inside ? p + offset : text, n * sizeof(T));
    return *this;
}

template <class T, class S> void basic_string<T, S>::resize(size_t n, bool grow)
{
    size_t cap = capacity();
    if (cap < n || this->is_borrowed())
    {
        // With a capacity of 20 and grow set, length 21 asks for 40, while length 50 asks for
        // exactly 50. Without grow the request is n itself.
        size_t wanted = n;
        if (cap < n && grow && n < 2 * cap)
            wanted = 2 * cap;
        this->reallocate(wanted);
    }
    this->m_Size = n;
    // capacity() does not count the terminator: n may equal it without a reallocation, and index n
    // is still written.
    this->mutable_data()[n] = 0;
}

template <class T, class S> void basic_string<T, S>::InitFromRange(const T* first, const T* last, MemLabelId label)
{
    // Released before the label changes, so the old memory goes back under the label it was taken
    // with. The range must therefore not point into this string's own text.
    this->deallocate();
    this->m_Label = label;
    for (const T* p = first; p != last; ++p)
    {
        size_t n = size();
        resize(n + 1, false);
        this->mutable_data()[n] = *p;
    }
}

template <class T, class S> size_t basic_string<T, S>::find(const T* needle, size_t position, size_t n) const
{
    // Position is checked first, so the subtraction cannot wrap. A needle longer than the
    // remaining text cannot match.
    if (position > size() || n > size() - position)
        return npos;
    // An empty needle matches at position itself, including position == size().
    if (n == 0)
        return position;
    const T* p = data();
    for (size_t i = position; i + n <= size(); ++i)
    {
        if (p[i] == needle[0] && memcmp(p + i, needle, n * sizeof(T)) == 0)
            return i;
    }
    return npos;
}

template <class T, class S> size_t basic_string<T, S>::rfind(const T* needle, size_t position, size_t n) const
{
    // An empty needle is found at position, or at the end when position lies beyond it.
    if (n == 0)
        return position < size() ? position : size();
    if (n > size())
        return npos;
    // The last index where the needle still fits: 5 characters and a needle of 2 give 3. A smaller
    // position lowers it; npos leaves it alone.
    size_t start = size() - n;
    if (position < start)
        start = position;
    const T* p = data();
    // The index is tested before it is decremented, so start = 3 visits 3, 2, 1, 0. A condition of
    // i >= 0 would never fail, as size_t has no negative values.
    for (size_t i = start + 1; i-- > 0;)
    {
        if (p[i] == needle[0] && memcmp(p + i, needle, n * sizeof(T)) == 0)
            return i;
    }
    return npos;
}

template <class T, class S>
basic_string<T, S> operator+(const basic_string<T, S>& left, const basic_string<T, S>& right)
{
    return basic_string<T, S>::Concat(left, right);
}
template <class T, class S> basic_string<T, S> operator+(const basic_string<T, S>& left, const T* right)
{
    return basic_string<T, S>::ConcatCString(left, right);
}
// A C string on the left: the result takes the right operand's label.
template <class T, class S> basic_string<T, S> operator+(const T* left, const basic_string<T, S>& right)
{
    // The label is passed explicitly because the constructor would otherwise choose kMemString.
    basic_string<T, S> result(left, right.get_memory_label());
    result.append(right);
    return result;
}

typedef basic_string<char> string;
} // namespace core
