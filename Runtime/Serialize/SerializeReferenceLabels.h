#pragma once
// The type names that mark managed references in type trees: a managed-reference field, and an
// element of an array of managed references.
namespace SerializeReferenceLabels
{
constexpr const char kManagedReferenceLabel[] = "managedReference";
constexpr const char kManagedRefArrayItemTypeLabel[] = "managedRefArrayItem";
} // namespace SerializeReferenceLabels
