#include "Runtime/Serialize/TypeTreeQueries.h"

#include "Runtime/Serialize/TypeTreeIterator.h"

namespace TypeTreeQueries
{
int GetTypeChildrenCount(const TypeTreeIterator& node)
{
    int count = 0;
    for (TypeTreeIterator child = node.Children(); !child.IsNull(); child = child.Next())
        ++count;
    return count;
}
} // namespace TypeTreeQueries
