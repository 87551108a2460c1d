#include "Runtime/BaseClasses/ExecutionRestrictions.h"

#include "Runtime/Core/Containers/HashMap.h"
#include "Runtime/Utilities/RuntimeStatic.h"

namespace
{
typedef core::hash_map<int32_t, ExecutionRestrictions> RestrictionsByInstanceID;

ExecutionRestrictions s_GlobalRestrictions = kNoRestriction;
RuntimeStatic<RestrictionsByInstanceID, true> s_RestrictionsByInstanceID(kMemHashMapId);
} // namespace

ExecutionRestrictions GetExecutionRestrictions()
{
    return s_GlobalRestrictions;
}

ExecutionRestrictions SetExecutionRestrictions(ExecutionRestrictions restrictions)
{
    const ExecutionRestrictions previous = s_GlobalRestrictions;
    s_GlobalRestrictions = restrictions;
    return previous;
}

ExecutionRestrictions GetExecutionRestrictions(int32_t instanceID)
{
    const RestrictionsByInstanceID& map = s_RestrictionsByInstanceID.Get();
    auto found = map.find(instanceID);
    return found != map.end() ? found->second : kNoRestriction;
}

ExecutionRestrictions SetExecutionRestrictions(int32_t instanceID, ExecutionRestrictions restrictions)
{
    RestrictionsByInstanceID& map = s_RestrictionsByInstanceID.Get();
    const ExecutionRestrictions previous = GetExecutionRestrictions(instanceID);
    if (restrictions == kNoRestriction)
        map.erase(instanceID);
    else
        map.insert_or_assign(instanceID, restrictions);
    return previous;
}
