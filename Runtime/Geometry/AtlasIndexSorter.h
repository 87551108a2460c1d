#pragma once
// Orders item indices by the items' integer sizes, so that packing attempts never move the item
// list itself. Meant for an unstable sort: equal keys keep no defined order.
#include <cstdint>

namespace AtlasPacker
{
struct IndexSorter
{
    enum Mode
    {
        kLargerAreaFirst = 0,
        kWiderFirst = 1,  // ties by larger height
        kTallerFirst = 2, // ties by larger width
    };

    const int* sizes; // (width, height) pairs
    int mode;

    bool operator()(int a, int b) const
    {
        const int wa = sizes[a * 2], ha = sizes[a * 2 + 1];
        const int wb = sizes[b * 2], hb = sizes[b * 2 + 1];
        switch (mode)
        {
            case kWiderFirst:
                return wa != wb ? wa > wb : ha > hb;
            case kTallerFirst:
                return ha != hb ? ha > hb : wa > wb;
            default:
                return int64_t(wa) * ha > int64_t(wb) * hb;
        }
    }
};
} // namespace AtlasPacker
