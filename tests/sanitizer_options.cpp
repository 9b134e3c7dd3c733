// The address sanitizer's defaults for the test programs (options given in
// ASAN_OPTIONS still apply on top of them).
//
// Mesa's software rasterizer, loaded at run time, reaches thread-local
// storage through __tls_get_addr. The sanitizer's own bookkeeping of those
// blocks can record a range that is not mapped, and the leak check at exit
// then crashes while it scans the main thread; which runs it hits depends on
// the process's memory layout. Without that bookkeeping the leak check still
// runs over every thread's stack and static storage and the heap.
extern "C" const char* __asan_default_options();

extern "C" const char* __asan_default_options()
{
    return "intercept_tls_get_addr=0";
}
