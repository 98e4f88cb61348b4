#pragma once

// A file-size limit for the calling process (and what it runs), standing in for a full disk:
// a write past the limit fails with EFBIG instead of killing the process. Only for a child
// process: the limit cannot be raised again.

#include <QtGlobal>

#include <csignal>
#include <sys/resource.h>

namespace testsupport {

inline bool limitFileSize(qint64 bytes)
{
    // Ignored signals stay ignored across exec, so a program started next sees the same.
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit { rlim_t(bytes), rlim_t(bytes) };
    return setrlimit(RLIMIT_FSIZE, &limit) == 0;
}

} // namespace testsupport
