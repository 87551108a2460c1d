#include "Runtime/Serialize/LoadProgress.h"

#include <algorithm>

LoadProgress::LoadProgress(float* progressOut_, float progressScale_, float totalItems_)
    : progressOut(progressOut_), progressScale(progressScale_), totalItems(totalItems_), processedItems(0.0f),
      callbacks(kMemTempAlloc)
{
}

void LoadProgress::AddCallback(Callback function, void* userData)
{
    callbacks.push_back({function, userData});
}

void LoadProgress::ItemProcessed()
{
    processedItems = std::min(processedItems + 1.0f, totalItems);
    if (progressOut != nullptr)
        *progressOut = totalItems != 0.0f ? processedItems * progressScale / totalItems : 1.0f;
}

void LoadProgress::ObjectLoaded(Object& object) const
{
    for (const CallbackEntry& entry : callbacks)
        entry.function(object, entry.userData);
}
