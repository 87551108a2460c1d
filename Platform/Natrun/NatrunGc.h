#pragma once
// The collector's header with the options the runtime is built with: thread support, without the
// redirection of pthread_create (threads register when they attach, not when they start).
#define GC_THREADS 1
#define GC_NO_THREAD_REDIRECTS 1
#include <gc/gc.h>
#include <gc/gc_mark.h>
