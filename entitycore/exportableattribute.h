#pragma once

#include "entitycore/entityattribute.h"

#include <QHash>
#include <QList>
#include <QMetaType>
#include <QObject>
#include <QString>
#include <QVariant>

#include <vector>

namespace shared {

// A named value handed to the template engine, which reads it through the gadget properties.
class ExportableAttribute
{
    Q_GADGET
    Q_PROPERTY(QString name READ name CONSTANT)
    Q_PROPERTY(QVariant value READ value CONSTANT)

public:
    ExportableAttribute() = default;
    ExportableAttribute(const QString &name, const QVariant &value);

    QString name() const { return m_name; }
    QVariant value() const { return m_value; }

private:
    QString m_name;
    QVariant m_value;
};

// The token number of a name in a file vocabulary; 0 for a name outside it.
using TokenOfName = int (*)(const QString &name);

// The exportable values for templates in export order: names of the vocabulary by token, the
// others after them by name, so that every run writes the same order.
QVariantList toExportOrder(QList<EntityAttribute> attributes, TokenOfName tokenOf);
// The same for attributes the caller keeps alive (entries of its copy of an attribute table).
QVariantList toExportOrder(const std::vector<const EntityAttribute *> &attributes, TokenOfName tokenOf);
// The reverse of the export order, in which read values are set: names of the vocabulary by
// descending token, the others last by name.
QList<EntityAttribute> inReverseExportOrder(const QHash<QString, EntityAttribute> &attrs, TokenOfName tokenOf);

} // namespace shared

Q_DECLARE_METATYPE(shared::ExportableAttribute)
