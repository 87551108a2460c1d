#pragma once
// Questions asked of type trees by the readers that walk them.
class TypeTreeIterator;

namespace TypeTreeQueries
{
// 0 for a leaf.
int GetTypeChildrenCount(const TypeTreeIterator& node);
} // namespace TypeTreeQueries
