#include "tracking/logloader.h"

#include "entitycore/documenttext.h"

#include <QFile>
#include <QFutureWatcher>
#include <QTextCursor>
#include <QTextEdit>
#include <QThreadPool>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

namespace reports {

namespace {

// Text added per turn of the event loop: small enough that a slice is laid out in a few
// milliseconds.
constexpr int kSliceChars = 32 * 1024;

// Where the shown tail of \a bytes starts: after the first line feed within the last
// LogLoader::tailLimit() bytes, or at the first whole UTF-8 character when there is none.
int tailStart(const QByteArray &bytes)
{
    int start = int(bytes.size() - LogLoader::tailLimit());
    const int lineFeed = bytes.indexOf('\n', start);
    if (lineFeed >= 0 && lineFeed + 1 < bytes.size()) {
        return lineFeed + 1;
    }
    while (start < bytes.size() && (uchar(bytes.at(start)) & 0xC0) == 0x80) {
        ++start;
    }
    return start;
}

} // namespace

struct LogLoader::Read {
    bool opened = false;
    qint64 size = 0;
    bool tail = false;
    QByteArray whole; // kept only where the tail is shown
    QString shown;
};

LogLoader::LogLoader(QTextEdit *field, QObject *parent)
    : QObject(parent)
    , m_field(field)
{
}

LogLoader::~LogLoader() = default;

qint64 LogLoader::tailLimit()
{
    return 2 * 1024 * 1024;
}

void LogLoader::load(const QString &path)
{
    m_field->setReadOnly(true);
    auto *watcher = new QFutureWatcher<std::shared_ptr<Read>>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher]() {
        m_read = watcher->result();
        watcher->deleteLater();
        readFinished();
    });
    // Only values cross to the pool: the dialog may be gone before the file is read.
    watcher->setFuture(QtConcurrent::run(QThreadPool::globalInstance(), [path]() {
        auto read = std::make_shared<Read>();
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            return read;
        }
        read->opened = true;
        QByteArray bytes = file.readAll();
        read->size = bytes.size();
        if (read->size <= tailLimit()) {
            read->shown = QString::fromUtf8(bytes);
        } else {
            read->tail = true;
            const int start = tailStart(bytes);
            read->shown = QString::fromUtf8(bytes.constData() + start, bytes.size() - start);
            read->whole = std::move(bytes);
        }
        return read;
    }));
}

void LogLoader::readFinished()
{
    if (!m_field) {
        return;
    }
    // Undo steps for text the user never typed would only cost memory.
    m_field->document()->setUndoRedoEnabled(false);
    addSlice();
}

void LogLoader::addSlice()
{
    if (!m_field) {
        return;
    }
    const QString &shown = m_read->shown;
    if (m_shownUpTo < shown.size()) {
        int end = qMin(shown.size(), m_shownUpTo + kSliceChars);
        // A slice that ends on a line end leaves no paragraph to lay out twice.
        const int lineEnd = shown.lastIndexOf(QLatin1Char('\n'), end - 1);
        if (end < shown.size() && lineEnd >= m_shownUpTo) {
            end = lineEnd + 1;
        }
        QTextCursor cursor(m_field->document());
        cursor.movePosition(QTextCursor::End);
        cursor.insertText(shown.mid(m_shownUpTo, end - m_shownUpTo));
        m_shownUpTo = end;
        QTimer::singleShot(0, this, &LogLoader::addSlice);
        return;
    }
    m_field->document()->setUndoRedoEnabled(true);
    m_field->setReadOnly(m_read->tail);
    m_field->moveCursor(QTextCursor::Start);
    m_read->shown.clear(); // the field holds it now
    m_done = true;
    Q_EMIT done();
}

bool LogLoader::isDone() const
{
    return m_done;
}

bool LogLoader::showsTail() const
{
    return m_read && m_read->tail;
}

qint64 LogLoader::fileSize() const
{
    return m_read ? m_read->size : 0;
}

QByteArray LogLoader::logToSend() const
{
    if (showsTail()) {
        return m_read->whole;
    }
    return m_field ? shared::documentText(m_field->document()).toUtf8() : QByteArray();
}

} // namespace reports
