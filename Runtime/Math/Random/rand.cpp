#include "Runtime/Math/Random/rand.h"

#include <unistd.h>

#include <atomic>
#include <cstring>

#include "External/platkit/Platkit_Timer.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Utilities/DateTime.h"
#include "Runtime/Utilities/Hash128.h"
#include "Runtime/Utilities/OxlenVersion.h"
#include "Runtime/Utilities/SpookyV2.h"
#include "Runtime/Utilities/SystemEntropy.h"

namespace
{
// Two generators randomized in the same tick still differ.
std::atomic<int32_t> s_RandomizeCount{0};

uint64_t HashText(const core::string& text)
{
    uint64_t h1 = 0, h2 = 0;
    SpookyHash::Hash128(text.c_str(), text.size(), &h1, &h2);
    Hash128 hash;
    hash.u64[0] = h1;
    hash.u64[1] = h2;
    return hash.PackToUInt64();
}
} // namespace

void Rand::RandomizeState()
{
    uint32_t words[4];
    if (!GetSystemEntropy(reinterpret_cast<uint8_t*>(words), sizeof(words)))
    {
        // The device has no unique identifier the engine can read yet, so that slot of the record
        // hashes an empty text.
        const uint64_t record[6] = {
            uint64_t(GetCurrentTimeAsDateTime().ticks),
            OxlenClassic::Platkit_Timer_GetHighPrecisionTimerTicks(),
            HashText(OxlenVersion::kCurrentVersion.ToString()),
            uint64_t(int64_t(++s_RandomizeCount)),
            uint64_t(int64_t(getpid())),
            HashText(core::string()),
        };
        uint64_t h1 = 0, h2 = 0;
        SpookyHash::Hash128(record, sizeof(record), &h1, &h2);
        std::memcpy(&words[0], &h1, sizeof(h1));
        std::memcpy(&words[2], &h2, sizeof(h2));
    }
    x = words[0];
    y = words[1];
    z = words[2];
    w = words[3];
}
