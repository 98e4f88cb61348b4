#pragma once

#include "templating/abstractexportableobject.h"

#include <QMetaType>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

namespace ivm {
class IVObject;
}

namespace ive {

/*!
 * Template view of an interface-view object; every value is read from the object when asked.
 * Also the view of a comment.
 */
class ExportableIVObject : public templating::AbstractExportableObject
{
    Q_GADGET
    Q_PROPERTY(QString id READ id)
    Q_PROPERTY(QString name READ name)
    Q_PROPERTY(QString groupName READ groupName)
    Q_PROPERTY(QVariantList attributes READ attributes)
    Q_PROPERTY(QVariantList properties READ properties)
    Q_PROPERTY(QStringList path READ path)
    Q_PROPERTY(bool isReference READ isReference)

public:
    explicit ExportableIVObject(const ivm::IVObject *object = nullptr);

    // The view matching the object's kind; an invalid value for an interface group.
    static QVariant createFrom(const ivm::IVObject *object);

    QString id() const;
    QString name() const;
    QString groupName() const;
    QVariantList attributes() const;
    QVariantList properties() const;
    QStringList path() const;
    bool isReference() const;

protected:
    template<typename T>
    static QVariantList createList(const QList<T *> &objects)
    {
        QVariantList result;
        result.reserve(objects.size());
        for (const T *object : objects) {
            result.append(createFrom(object));
        }
        return result;
    }
};

} // namespace ive

Q_DECLARE_METATYPE(ive::ExportableIVObject)
