// Races that ThreadSanitizer reports in code this executable runs and that are benign by design.
#if defined(__SANITIZE_THREAD__)
extern "C" const char* __tsan_default_suppressions()
{
    // AtomicQueue::Dequeue reads the next node's payload before its compare-exchange, while that
    // node may be handed out and rewritten by another thread. Any such write means the head has
    // moved on: the exchange then fails and the words read are thrown away.
    return "race:AtomicQueue::Dequeue\n";
}
#endif
