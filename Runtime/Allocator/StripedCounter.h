#pragma once
// A count spread over 16 cache lines so that threads counting different things rarely touch the
// same line. An operation picks its stripe from a 32-bit value (a slot index, a pointer's low
// bits); a decrement must use the stripe of its increment. The count is the sum of the stripes.
#include <atomic>
#include <cstdint>

class StripedCounter
{
public:
    static constexpr int kStripeCount = 16;

    // Folds the value's bits into a stripe index (arithmetic shifts of the signed value).
    static int Stripe(int32_t value)
    {
        const int32_t m = value ^ (value >> 16);
        const int32_t n = m ^ (m >> 8);
        return (n ^ (n >> 4)) & 0xF;
    }
    static int Stripe(const void* pointer)
    {
        return Stripe(static_cast<int32_t>(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(pointer))));
    }

    void Increment(int stripe) { m_Stripes[stripe].value.fetch_add(1, std::memory_order_relaxed); }

    // Never takes a stripe below 0.
    void Decrement(int stripe)
    {
        std::atomic<int64_t>& value = m_Stripes[stripe].value;
        int64_t current = value.load(std::memory_order_relaxed);
        while (current > 0 && !value.compare_exchange_weak(current, current - 1, std::memory_order_relaxed))
        {
        }
    }

    int64_t Sum() const
    {
        int64_t sum = 0;
        for (const Stripe64& stripe : m_Stripes)
            sum += stripe.value.load(std::memory_order_relaxed);
        return sum;
    }

    void Clear()
    {
        for (Stripe64& stripe : m_Stripes)
            stripe.value.store(0, std::memory_order_relaxed);
    }

private:
    struct alignas(64) Stripe64
    {
        std::atomic<int64_t> value{0};
    };

    Stripe64 m_Stripes[kStripeCount];
};
