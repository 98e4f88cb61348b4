/*
 * Collects reported problems in one process-wide list and announces each change to that list by
 * signal. The static functions reach their state through instance(), so whichever runs first
 * creates the hub. The current file is shared state as well: whoever sets it decides where later
 * reports without a file name are filed. The list is changed before the signal goes out, so a
 * receiver that asks back sees the new content.
 */
#include "entitycore/errorhub.h"

#include <algorithm>

namespace shared {

struct ErrorHubPrivate {
    QList<ErrorItem> errors;
    QString currentFile;
};

ErrorHub *ErrorHub::m_instance = nullptr;

ErrorItem::ErrorItem(TaskType kind, const QString &text, const QString &file, int lineNumber)
    : type(kind)
    , description(text)
    , fileName(file)
    , line(lineNumber)
{
}

ErrorHub::ErrorHub()
    : QObject(nullptr)
    , d(new ErrorHubPrivate)
{
    qRegisterMetaType<shared::ErrorItem>("shared::ErrorItem");
}

ErrorHub::~ErrorHub() = default;

ErrorHub *ErrorHub::instance()
{
    if (!m_instance) {
        m_instance = new ErrorHub;
    }
    return m_instance;
}

void ErrorHub::addError(ErrorItem::TaskType type, const QString &description, const QString &fileName, int line)
{
    ErrorHub *hub = instance();
    // With neither a file name nor a current file the item is stored under an empty name.
    const QString file = fileName.isEmpty() ? hub->d->currentFile : fileName;
    const QString text = description.isEmpty() ? tr("Unknown error") : description;
    hub->d->errors.append(ErrorItem(type, text, file, line));
    // A copy: a receiver may add or clear items while others still read the argument.
    const ErrorItem added = hub->d->errors.last();
    Q_EMIT hub->errorAdded(added);
}

const QList<ErrorItem> &ErrorHub::errors()
{
    // This is the live list, not a snapshot: later reports and clearing show through the
    // reference.
    return instance()->d->errors;
}

bool ErrorHub::hasErrors()
{
    return !instance()->d->errors.isEmpty();
}

QStringList ErrorHub::errorDescriptions()
{
    QStringList result;
    for (const ErrorItem &item : instance()->d->errors) {
        result.append(item.description);
    }
    return result;
}

void ErrorHub::setCurrentFile(const QString &fileName)
{
    instance()->d->currentFile = fileName;
}

void ErrorHub::clearCurrentFile()
{
    instance()->d->currentFile = QString();
}

void ErrorHub::clearFileErrors(const QString &fileName)
{
    ErrorHub *hub = instance();
    QList<ErrorItem> &errors = hub->d->errors;
    // File names match by exact text, and the remaining items keep their order. The signal follows
    // even if nothing matched.
    errors.erase(std::remove_if(errors.begin(), errors.end(),
                         [&fileName](const ErrorItem &item) { return item.fileName == fileName; }),
            errors.end());
    Q_EMIT hub->clearedFile(fileName);
}

void ErrorHub::clearErrors()
{
    ErrorHub *hub = instance();
    // The current file stays set, so later reports still fall back to it.
    hub->d->errors.clear();
    Q_EMIT hub->cleared();
}

} // namespace shared
