/*
 * JivSanitizerIgnore: while it lives, the thread sanitizer ignores the memory accesses of
 * the calling thread (synchronisation is still tracked).
 *
 * Qt is not built with the sanitizer. Under contention QReadWriteLock makes a private
 * part and publishes it with atomics the sanitizer does not see, so its own bookkeeping
 * looks like a race between the threads that share the lock. The runtime takes the
 * process lock inside such a scope; nothing of ours is accessed in it. A no-op in every
 * other build.
 */
#ifndef JIVSANITIZERIGNORE_H
#define JIVSANITIZERIGNORE_H

#if defined(__SANITIZE_THREAD__)
#define JIV_THREAD_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define JIV_THREAD_SANITIZER 1
#endif
#endif

#if defined(JIV_THREAD_SANITIZER)
extern "C" void __tsan_ignore_thread_begin();
extern "C" void __tsan_ignore_thread_end();
#endif

class JivSanitizerIgnore
{
public:
#if defined(JIV_THREAD_SANITIZER)
    JivSanitizerIgnore() { __tsan_ignore_thread_begin(); }
    ~JivSanitizerIgnore() { __tsan_ignore_thread_end(); }
#else
    // User-provided, so that a scope of it is no unused variable.
    JivSanitizerIgnore() {}
    ~JivSanitizerIgnore() {}
#endif
    JivSanitizerIgnore(const JivSanitizerIgnore&) = delete;
    JivSanitizerIgnore& operator=(const JivSanitizerIgnore&) = delete;
};

#endif // JIVSANITIZERIGNORE_H
