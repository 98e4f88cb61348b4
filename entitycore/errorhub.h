#pragma once

#include <QList>
#include <QMetaType>
#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>

namespace shared {

// One problem reported to the user.
struct ErrorItem {
    enum TaskType
    {
        Error = 1,
        Warning = 2,
    };

    ErrorItem() = default;
    ErrorItem(TaskType type, const QString &description, const QString &fileName, int line);

    TaskType type = Error;
    QString description;
    QString fileName;
    int line = -1;
};

struct ErrorHubPrivate;

// The process-wide list of reported problems. Created on first use and never destroyed;
// used from one thread only.
class ErrorHub : public QObject
{
    Q_OBJECT

public:
    ~ErrorHub() override;

    static ErrorHub *instance();

    // An empty fileName takes the current file; an empty description reads "Unknown error".
    static void addError(shared::ErrorItem::TaskType type, const QString &description,
            const QString &fileName = QString(), int line = -1);
    static const QList<shared::ErrorItem> &errors();
    static bool hasErrors();
    static QStringList errorDescriptions();

    static void setCurrentFile(const QString &fileName);
    static void clearCurrentFile();

    static void clearFileErrors(const QString &fileName);
    static void clearErrors();

Q_SIGNALS:
    void errorAdded(const shared::ErrorItem &error);
    void cleared();
    void clearedFile(const QString &fileName);

private:
    ErrorHub();

    static ErrorHub *m_instance;
    std::unique_ptr<ErrorHubPrivate> const d;
};

} // namespace shared

Q_DECLARE_METATYPE(shared::ErrorItem)
