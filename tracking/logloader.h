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
 *
 * A NUL byte (a log cut short by a crash) is shown as "␀" and the text goes on after it; a
 * character that a NUL run cut in two is left out, and a line longer than a few thousand
 * characters is shown in pieces (laying it out whole would hold up the window). A log that is
 * not UTF-8 text is not shown at all: the field says so and stays read-only. Until the user
 * edits the field, what is sent is the file byte for byte.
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
    // False for a log that is not UTF-8 text; the field then holds a notice, not the log.
    bool isText() const;
    // The number of bytes read, which is what is sent while the file goes whole.
    qint64 fileSize() const;
    // What a report sends: the file as read while the field holds what was loaded (or only its
    // tail, or a notice); the field's text once the user changed it or sendShownText() was called.
    QByteArray logToSend() const;
    // From now on the field is editable and its text is what is sent (a server that refuses the
    // whole file as too large). False, changing nothing, while loading or for a log not shown
    // as text.
    bool sendShownText();
    // sendShownText() was called: what is sent is the field's text, whatever it holds.
    bool sendsShownText() const;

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
    bool m_sendsField = false;
    // The field's text as loaded, for a log shown whole: the user edited it when it differs.
    QString m_loadedText;
};

} // namespace reports
