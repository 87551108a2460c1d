#pragma once
// LoadOperation: a preload-manager operation that reads a list of objects by instance id on the
// loading thread and awakens them on the main thread a few at a time, through its time-sliced
// awake queue, while later objects are still being read. The creator fills the preload list before
// queueing the operation; the list belongs to the loading thread from then on.
#include <cstdint>

#include "Runtime/Core/Containers/String.h"
#include "Runtime/PreloadManager/PreloadManagerOperation.h"
#include "Runtime/PreloadManager/TimeSliceAwakeFromLoadQueue.h"
#include "Runtime/Utilities/DynamicArray.h"

class LoadOperation : public PreloadManagerOperation
{
public:
    explicit LoadOperation(MemLabelId label);

    void Perform() override;
    bool IntegrateTimeSliced(int budgetMs) override { return m_AwakeQueue.IntegrateTimeSliced(budgetMs); }
    void IntegrateMainThread() override { m_AwakeQueue.Clear(); }
    bool CanLoadObjects() override { return true; }
    core::string GetDebugName() override { return m_DebugName; }

    dynamic_array<int32_t>& GetPreloadList() { return m_PreloadList; }
    // False: the objects are read sorted by their place in their files.
    void SetKeepListOrder(bool keep) { m_KeepListOrder = keep; }
    void SetDebugName(const core::string& name) { m_DebugName = name; }

protected:
    ~LoadOperation() override = default;

    TimeSliceAwakeFromLoadQueue& GetAwakeQueue() { return m_AwakeQueue; }

private:
    dynamic_array<int32_t> m_PreloadList;
    bool m_KeepListOrder = true;
    TimeSliceAwakeFromLoadQueue m_AwakeQueue;
    core::string m_DebugName;
};
