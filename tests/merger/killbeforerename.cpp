// Preloaded into the tool, kills it right before one of its renames or links, as a kill or a
// crash at that moment would. FENDRILL_KILL_AT names which call (counted from 1); with
// FENDRILL_RENAME_LOG set, every call is first listed in that file, one line each.
#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

namespace {

int g_calls = 0;

void beforeCall(const char *call, const char *from, const char *to)
{
    ++g_calls;
    if (const char *log = std::getenv("FENDRILL_RENAME_LOG")) {
        const int fd = ::open(log, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
        if (fd >= 0) {
            ::dprintf(fd, "%s %s %s\n", call, from ? from : "", to ? to : "");
            ::close(fd);
        }
    }
    const char *killAt = std::getenv("FENDRILL_KILL_AT");
    if (killAt && std::atoi(killAt) == g_calls) {
        ::raise(SIGKILL);
    }
}

template<typename Function>
Function next(const char *name)
{
    return reinterpret_cast<Function>(::dlsym(RTLD_NEXT, name));
}

} // namespace

extern "C" int rename(const char *from, const char *to) noexcept
{
    beforeCall("rename", from, to);
    return next<int (*)(const char *, const char *)>("rename")(from, to);
}

extern "C" int renameat(int fromFolder, const char *from, int toFolder, const char *to) noexcept
{
    beforeCall("renameat", from, to);
    return next<int (*)(int, const char *, int, const char *)>("renameat")(fromFolder, from, toFolder, to);
}

extern "C" int renameat2(int fromFolder, const char *from, int toFolder, const char *to, unsigned flags) noexcept
{
    beforeCall("renameat2", from, to);
    return next<int (*)(int, const char *, int, const char *, unsigned)>("renameat2")(
            fromFolder, from, toFolder, to, flags);
}

extern "C" int link(const char *from, const char *to) noexcept
{
    beforeCall("link", from, to);
    return next<int (*)(const char *, const char *)>("link")(from, to);
}

extern "C" int linkat(int fromFolder, const char *from, int toFolder, const char *to, int flags) noexcept
{
    beforeCall("linkat", from, to);
    return next<int (*)(int, const char *, int, const char *, int)>("linkat")(fromFolder, from, toFolder, to, flags);
}
