#pragma once

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <memory>

class QTextEdit;

namespace reports {

/*!
 * Puts a log file into a text field without holding up the window: the file is read on the
 * thread pool and its text added to the field a slice per turn of the event loop. A log longer
 * than tailLimit() is shown only as its last part, read-only, and sent whole as read.
 */
class LogLoader : public QObject
{
    Q_OBJECT

public:
    // \a field is not owned; it stays read-only until the log is in.
    explicit LogLoader(QTextEdit *field, QObject *parent = nullptr);
    ~LogLoader() override;

    // Bytes of a log shown whole, editable; a longer one shows its last bytes up to this many.
    static qint64 tailLimit();

    void load(const QString &path);
    // The whole log is in the field (an unreadable file counts as an empty log).
    bool isDone() const;
    bool showsTail() const;
    // The size of the file as read.
    qint64 fileSize() const;
    // What a report sends: the field's text, or the whole file where only its tail is shown.
    QByteArray logToSend() const;

Q_SIGNALS:
    void done();

private:
    struct Read;
    void readFinished();
    void addSlice();

    QPointer<QTextEdit> m_field;
    std::shared_ptr<Read> m_read;
    int m_shownUpTo = 0;
    bool m_done = false;
};

} // namespace reports
