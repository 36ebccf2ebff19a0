// Class-library stand-ins: the base class and the containers that the layout
// object exposes to its host, with the method names a host calls.
#pragma once

#include <cstddef>
#include <utility>
#include <vector>

#include "KelTypes.h"

class CObject {
public:
    CObject() = default;
    virtual ~CObject() = default;
    CObject(const CObject&) = default;
    CObject& operator=(const CObject&) = default;
};

// A growable array. Indices are ints as in the platform's containers; an
// index outside 0..GetSize()-1 is the caller's fault, as it is there, so
// GetAt and operator[] do not check it. SetAt and RemoveAt ignore one.
template <class TYPE, class ARG_TYPE = const TYPE&>
class CArray : public CObject {
public:
    int GetSize() const { return static_cast<int>(m_items.size()); }
    int GetCount() const { return GetSize(); }
    int GetUpperBound() const { return GetSize() - 1; }
    bool IsEmpty() const { return m_items.empty(); }
    void SetSize(int n) { m_items.resize(n < 0 ? 0 : static_cast<std::size_t>(n)); }
    void RemoveAll() {
        m_items.clear();
        m_items.shrink_to_fit();
    }
    TYPE GetAt(int i) const { return m_items[static_cast<std::size_t>(i)]; }
    TYPE& ElementAt(int i) { return m_items[static_cast<std::size_t>(i)]; }
    void SetAt(int i, ARG_TYPE v) {
        if (i >= 0 && i < GetSize()) m_items[static_cast<std::size_t>(i)] = v;
    }
    int Add(ARG_TYPE v) {
        m_items.push_back(v);
        return GetSize() - 1;
    }
    void RemoveAt(int i, int count = 1) {
        if (i < 0 || count <= 0 || i >= GetSize()) return;
        auto first = m_items.begin() + i;
        auto last = (i + count >= GetSize()) ? m_items.end() : first + count;
        m_items.erase(first, last);
    }
    TYPE& operator[](int i) { return m_items[static_cast<std::size_t>(i)]; }
    const TYPE& operator[](int i) const { return m_items[static_cast<std::size_t>(i)]; }
    TYPE* GetData() { return m_items.data(); }
    const TYPE* GetData() const { return m_items.data(); }

private:
    std::vector<TYPE> m_items;
};

class CPtrArray : public CArray<void*, void*> {};
class CUIntArray : public CArray<UINT, UINT> {};
