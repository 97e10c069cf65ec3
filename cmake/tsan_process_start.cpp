// Linked into every program of the thread-checker build only.
//
// Qt starts a program with clone(CLONE_VM | CLONE_VFORK): the child borrows the parent's
// memory until it calls exec. GCC's ThreadSanitizer runtime takes every clone for a fork
// and runs its after-fork code in the child, which, sharing memory, edits the parent's own
// thread state: the parent's main thread then ignores its synchronisation for good and
// every later thread is left unchecked. Such a child runs no instrumented code before exec,
// so it is handed to the C library's clone; any other clone goes to the checker's.
#include <dlfcn.h>
#include <sched.h>

#include <cstdarg>
#include <sys/types.h>

namespace {

using CloneFn = int (*)(int (*)(void *), void *, int, void *, ...);

CloneFn lookUp(void *handle)
{
    return reinterpret_cast<CloneFn>(dlsym(handle, "clone"));
}

CloneFn libcClone()
{
    static const CloneFn fn = [] {
        void *libc = dlopen("libc.so.6", RTLD_NOW | RTLD_NOLOAD);
        return libc ? lookUp(libc) : nullptr;
    }();
    return fn;
}

CloneFn checkerClone()
{
    static const CloneFn fn = lookUp(RTLD_NEXT);
    return fn;
}

} // namespace

extern "C" int clone(int (*fn)(void *), void *stack, int flags, void *arg, ...)
{
    va_list rest;
    va_start(rest, arg);
    pid_t *parentTid = va_arg(rest, pid_t *);
    void *tls = va_arg(rest, void *);
    pid_t *childTid = va_arg(rest, pid_t *);
    va_end(rest);
    const bool sharesUntilExec = (flags & (CLONE_VM | CLONE_VFORK)) == (CLONE_VM | CLONE_VFORK);
    const CloneFn target = sharesUntilExec && libcClone() ? libcClone() : checkerClone();
    return target(fn, stack, flags, arg, parentTid, tls, childTid);
}
