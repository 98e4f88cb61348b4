#include "tracking/logloader.h"

#include "entitycore/diskutils.h"
#include "entitycore/documenttext.h"

#include <QFile>
#include <QFutureWatcher>
#include <QTextCodec>
#include <QTextCursor>
#include <QTextEdit>
#include <QThreadPool>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>
#include <cstring>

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

// \a size bytes from \a data as text to show; \a isUtf8 false when they are no UTF-8. A NUL
// stays visible as U+2400 instead of ending the text; a character cut off at the end (a crash
// in the middle of a write) is left out.
QString logText(const char *data, int size, bool *isUtf8)
{
    QTextCodec *utf8 = QTextCodec::codecForMib(106);
    QTextCodec::ConverterState state;
    QString text = utf8->toUnicode(data, size, &state);
    *isUtf8 = state.invalidChars == 0;
    if (*isUtf8 || !std::memchr(data, 0, size_t(size))) {
        text.replace(QChar(0), QChar(0x2400));
        return text;
    }
    // The NUL run of a block the crash never wrote may cut a character in two: the text
    // between NULs is read on its own, its cut ends left out.
    text.clear();
    int start = 0;
    for (;;) {
        const auto *nul = static_cast<const char *>(std::memchr(data + start, 0, size_t(size - start)));
        const int end = nul ? int(nul - data) : size;
        int from = start;
        if (start > 0) {
            for (int skipped = 0; skipped < 3 && from < end && (uchar(data[from]) & 0xC0) == 0x80; ++skipped) {
                ++from;
            }
        }
        QTextCodec::ConverterState piece(start > 0 ? QTextCodec::IgnoreHeader : QTextCodec::DefaultConversion);
        text += utf8->toUnicode(data + from, end - from, &piece);
        if (piece.invalidChars != 0) {
            return QString();
        }
        if (!nul) {
            break;
        }
        text += QChar(0x2400);
        start = end + 1;
    }
    *isUtf8 = true;
    return text;
}

// Text shaping and line breaking in a text field take time growing with the square of a
// paragraph's length where it offers no place to break (a NUL run, a long token): such a line
// is shown in pieces of this many characters, each its own paragraph.
constexpr int kShownLineChars = 4096;

QString withLongLinesBroken(const QString &text)
{
    QString broken;
    int lineStart = 0;
    int from = 0;
    for (int i = 0; i < text.size(); ++i) {
        if (text.at(i) == QLatin1Char('\n')) {
            lineStart = i + 1;
        } else if (i - lineStart >= kShownLineChars && !text.at(i).isLowSurrogate()) {
            if (broken.isEmpty()) {
                broken.reserve(text.size() + text.size() / kShownLineChars + 1);
            }
            broken.append(text.constData() + from, i - from);
            broken.append(QLatin1Char('\n'));
            from = i;
            lineStart = i;
        }
    }
    if (from == 0) {
        return text;
    }
    broken.append(text.constData() + from, text.size() - from);
    return broken;
}

} // namespace

struct LogLoader::Read {
    bool opened = false;
    qint64 size = 0;
    bool tail = false;
    bool text = true;
    QByteArray whole; // the file as read, sent as it is until the user edits the field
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
        // A named pipe would block the pool thread until some writer comes: never opened.
        if (!shared::openRegularFile(file)) {
            return read;
        }
        read->opened = true;
        read->whole = file.readAll();
        const QByteArray &bytes = read->whole;
        read->size = bytes.size();
        read->tail = read->size > tailLimit();
        const int start = read->tail ? tailStart(bytes) : 0;
        bool isUtf8 = true;
        read->shown = logText(bytes.constData() + start, bytes.size() - start, &isUtf8);
        // A UTF-16 or UTF-32 mark is two bytes that UTF-8 never holds; a tail does not start
        // with them.
        const bool marked = bytes.startsWith("\xff\xfe") || bytes.startsWith("\xfe\xff");
        if (!isUtf8 || marked) {
            read->text = false;
            read->shown = LogLoader::tr("The log is not UTF-8 text: it is sent as it is");
        } else {
            read->shown = withLongLinesBroken(read->shown);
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
    m_field->setReadOnly(m_read->tail || !m_read->text);
    m_field->moveCursor(QTextCursor::Start);
    m_read->shown.clear(); // the field holds it now
    if (m_read->text && !m_read->tail) {
        m_loadedText = shared::documentText(m_field->document());
    }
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

bool LogLoader::isText() const
{
    return !m_read || m_read->text;
}

qint64 LogLoader::fileSize() const
{
    return m_read ? m_read->size : 0;
}

QByteArray LogLoader::logToSend() const
{
    if (!m_read) {
        return QByteArray();
    }
    if (!m_field || (!m_sendsField && (m_read->tail || !m_read->text))) {
        return m_read->whole;
    }
    const QString text = shared::documentText(m_field->document());
    // A field holding just what was loaded (a change taken back included) sends the file: its
    // NUL bytes, line ends and a mark that the field does not keep.
    if (!m_sendsField && text == m_loadedText) {
        return m_read->whole;
    }
    return text.toUtf8();
}

bool LogLoader::sendsShownText() const
{
    return m_sendsField;
}

bool LogLoader::sendShownText()
{
    if (!m_done || !m_field || !m_read->text) {
        return false;
    }
    m_sendsField = true;
    m_field->setReadOnly(false);
    return true;
}

} // namespace reports
