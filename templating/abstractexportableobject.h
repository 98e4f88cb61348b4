#pragma once

#include <QObject>
#include <QPointer>

namespace templating {

/*!
 * Root of the values handed to templates for model objects: a guarded pointer that reads
 * as empty once the object is gone. Never owns the object.
 */
class AbstractExportableObject
{
    Q_GADGET

public:
    explicit AbstractExportableObject(const QObject *exportedObject = nullptr);
    virtual ~AbstractExportableObject();

    AbstractExportableObject(const AbstractExportableObject &) = default;
    AbstractExportableObject &operator=(const AbstractExportableObject &) = default;

protected:
    template<typename T>
    const T *exportedObject() const
    {
        return dynamic_cast<const T *>(m_exportedObject.data());
    }

private:
    QPointer<const QObject> m_exportedObject; // not owned
};

} // namespace templating
