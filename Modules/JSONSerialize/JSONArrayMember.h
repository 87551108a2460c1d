#pragma once
// Reading a managed collection's member: unlike a native container, whose member of another JSON
// kind only leaves it as it was, the caller must know whether anything was read, as it then
// replaces the managed array. JSON null reads as no elements.
#include "Modules/JSONSerialize/JSONRead.h"

template <class Container>
struct JSONArrayMember
{
    Container& values;
    bool read = false;

    static const char* GetTypeString() { return "vector"; }
    void Transfer(JSONRead& transfer)
    {
        if (!transfer.IsCurrentNodeArrayOrNull())
            return;
        read = true;
        transfer.TransferSTLStyleArray(values);
    }
};

// True when the member was an array or null, and values holds its elements.
template <class Container>
bool ReadArrayMember(JSONRead& transfer, Container& values, const char* name, TransferMetaFlags metaFlags)
{
    JSONArrayMember<Container> member{values};
    transfer.Transfer(member, name, metaFlags);
    return member.read;
}
