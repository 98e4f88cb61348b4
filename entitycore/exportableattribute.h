#pragma once

#include <QMetaType>
#include <QObject>
#include <QString>
#include <QVariant>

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

} // namespace shared

Q_DECLARE_METATYPE(shared::ExportableAttribute)
