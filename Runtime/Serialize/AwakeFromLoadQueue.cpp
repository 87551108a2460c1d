#include "Runtime/Serialize/AwakeFromLoadQueue.h"

#include "Runtime/BaseClasses/Object.h"
#include "Runtime/BaseClasses/ObjectLookup.h"
#include "Runtime/BaseClasses/TypeAttributes.h"

class GameManager;
namespace Oxlen
{
class Component;
}

namespace
{
constexpr int32_t kGameManagerQueue = 0;
constexpr int32_t kDefaultQueue = 7;
constexpr int32_t kComponentQueue = 17;
constexpr int32_t kManagedObjectHostQueue = 21;
} // namespace

int32_t AwakeFromLoadQueue::DetermineQueueIndex(const Object& object)
{
    const Oxlen::Type* type = object.GetType();
    if (HasAttribute<ManagedObjectHostAttribute>(type))
        return kManagedObjectHostQueue;
    if (object.IsDerivedFrom<Oxlen::Component>())
        return kComponentQueue;
    if (object.IsDerivedFrom<GameManager>())
        return kGameManagerQueue;
    return kDefaultQueue;
}

void AwakeFromLoadQueue::Add(Object& object)
{
    m_Items.push_back(Item{DetermineQueueIndex(object), object.GetInstanceID()});
}

void AwakeFromLoadQueue::AwakeFromLoadAllQueues(AwakeFromLoadMode mode)
{
    for (int32_t queue = 0; queue < kMaxQueues; ++queue)
    {
        for (size_t i = 0; i < m_Items.size(); ++i)
        {
            if (m_Items[i].queue != queue)
                continue;
            if (Object* object = InstanceIDToObject(m_Items[i].instanceID))
                object->AwakeFromLoad(mode);
        }
    }
}
