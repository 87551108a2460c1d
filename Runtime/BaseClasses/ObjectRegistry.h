#pragma once
// The containers of the object registry, for code that walks them. Read them under the object lock
// (ObjectLock.h); they exist between Object::StaticInitialize and Object::StaticDestroy.
#include <cstdint>

#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Core/Containers/HashMap.h"
#include "Runtime/Core/Containers/HashSet.h"

class Object::IDToPointerMap : public core::hash_map<int32_t, Object*>
{
public:
    using hash_map::hash_map;
};

// The registered objects of each runtime type index, one set per index.
class Object::TypeToObjectSet
{
public:
    typedef core::hash_set<Object*> ObjectSet;

    explicit TypeToObjectSet(const MemLabelId& label);
    ~TypeToObjectSet();
    TypeToObjectSet(const TypeToObjectSet&) = delete;
    TypeToObjectSet& operator=(const TypeToObjectSet&) = delete;

    ObjectSet& operator[](uint32_t typeIndex) { return m_Sets[typeIndex]; }

private:
    MemLabelId m_Label;
    ObjectSet* m_Sets;
};
