#pragma once
// The type names that mark managed references in type trees: a managed-reference field, an
// element of an array of managed references, and the references block that follows the fields.
namespace SerializeReferenceLabels
{
constexpr const char kManagedReferenceLabel[] = "managedReference";
constexpr const char kManagedRefArrayItemTypeLabel[] = "managedRefArrayItem";
constexpr const char kRegistryLabel[] = "references";
constexpr const char kRegistryTypeLabel[] = "ManagedReferencesRegistry";
} // namespace SerializeReferenceLabels
