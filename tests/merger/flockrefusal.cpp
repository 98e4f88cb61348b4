// Preloaded into the tool, stands in for a file system that refuses locks (as some network
// file systems do).
#include <cerrno>

extern "C" int flock(int, int)
{
    errno = ENOLCK;
    return -1;
}
