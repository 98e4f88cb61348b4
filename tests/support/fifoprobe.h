#pragma once

// A named pipe that tells whether anyone opened it for reading, without letting such a reader
// wait for ever: a writer stands ready in a thread of its own, closes at once, and comes again.

#include <QFile>
#include <QString>
#include <QThread>

#include <atomic>
#include <memory>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace testsupport {

class FifoProbe
{
public:
    explicit FifoProbe(const QString &path)
        : m_path(QFile::encodeName(path))
    {
        m_made = ::mkfifo(m_path.constData(), 0600) == 0;
        if (!m_made) {
            return;
        }
        m_writer.reset(QThread::create([this] {
            while (!m_releasing) {
                const int fd = ::open(m_path.constData(), O_WRONLY); // waits for a reader
                if (fd < 0) {
                    return;
                }
                // Before the close: a reader's read returns only after it.
                if (!m_releasing) {
                    m_opened = true;
                }
                ::close(fd);
            }
        }));
        m_writer->start();
    }
    ~FifoProbe() { release(); }
    FifoProbe(const FifoProbe &) = delete;
    FifoProbe &operator=(const FifoProbe &) = delete;

    bool isMade() const { return m_made; }
    // Whether the pipe was opened for reading; ends the probe.
    bool wasOpened()
    {
        release();
        return m_opened;
    }

private:
    void release()
    {
        if (!m_writer) {
            return;
        }
        m_releasing = true;
        const int fd = ::open(m_path.constData(), O_RDONLY | O_NONBLOCK);
        m_writer->wait();
        if (fd >= 0) {
            ::close(fd);
        }
        m_writer.reset();
    }

    QByteArray m_path;
    bool m_made = false;
    std::atomic<bool> m_opened { false };
    std::atomic<bool> m_releasing { false };
    std::unique_ptr<QThread> m_writer;
};

} // namespace testsupport
