// Races that ThreadSanitizer reports in the engine's lock-free containers and that are benign by design.
// One list for every executable that the thread-sanitizer configuration runs: each test and the host.
#if defined(__SANITIZE_THREAD__)
extern "C" const char* __tsan_default_suppressions()
{
    // Dequeue reads the next node's payload before its exchange, which fails if that node was reused meanwhile.
    // Pop reads the top node's link before its exchange, which fails if that node was popped (and overwritten).
    return "race:AtomicQueue::Dequeue\n"
           "race:AtomicStack::Pop\n";
}

// The longest access history: a suppression matches only if the stack of the earlier access can be restored,
// and a thread spinning on a queue overwrites a shorter history before the race is seen.
extern "C" const char* __tsan_default_options()
{
    return "history_size=7";
}
#endif
