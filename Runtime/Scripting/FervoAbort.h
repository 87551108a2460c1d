#pragma once
// The abort entry of jobs compiled by the Fervo compiler service: ends the compiled job running on
// the calling thread with an exception of that name and message. Without a compiler service in the
// process there is no job to return to, so the abort is fatal.

[[noreturn]] void fervo_abort(const char* name, const char* message);
