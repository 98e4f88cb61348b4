#pragma once

#include "entitycore/common.h"
#include "entitycore/entityattribute.h"

#include <QDebug>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

#include <memory>

namespace shared {

class VEModel;
struct VEObjectPrivate;

// The base of every model object: an identity, one table of named values (attributes and
// properties) and the model it belongs to. The QObject parent is the owner and the parent object.
class VEObject : public QObject
{
    Q_OBJECT
    Q_PROPERTY(shared::Id id READ id CONSTANT)
    Q_PROPERTY(QString name READ title)
    Q_PROPERTY(bool marked READ isMarked WRITE setMarked NOTIFY markerChanged)

public:
    // A null id is replaced by a fresh one.
    explicit VEObject(const shared::Id &id = shared::InvalidId, QObject *parent = nullptr);
    ~VEObject() override;

    virtual QString title() const = 0;
    virtual QString titleUI() const = 0;

    virtual QList<int> coordinates() const = 0;
    virtual void setCoordinates(const QList<int> &coordinates) = 0;

    virtual VEObject *rootObject() const;
    virtual VEObject *parentObject() const;

    // Called by the model once the object is in it; false makes the model take it out again.
    virtual bool postInit() = 0;
    // Called by the model before it takes the object out.
    virtual bool aboutToBeRemoved() = 0;

    virtual bool isEqual(const VEObject *other) const;
    virtual void updateForExport();

    virtual QStringList requirementIDs() const = 0;
    virtual void setRequirementIDs(const QStringList &requirementIDs) = 0;
    virtual QStringList reviewIDs() const = 0;
    virtual void setReviewIDs(const QStringList &reviewIDs) = 0;

    // Attributes (false) or properties (true) for the template engine.
    virtual QVariantList generateProperties(bool isProperty) const = 0;

    // The order in which setEntityAttributes() stores a table; this base sorts by name.
    virtual QList<EntityAttribute> sortedAttributesValues(const QHash<QString, EntityAttribute> &attrs);

    shared::Id id() const;
    void recreateId();

    QHash<QString, EntityAttribute> entityAttributes() const;
    EntityAttribute entityAttribute(const QString &name) const;
    // The stored entry of \a name without a copy, or null; valid until the table changes.
    const EntityAttribute *findEntityAttribute(const QString &name) const;
    QVariant entityAttributeValue(const QString &name, const QVariant &defaultValue = QVariant()) const;
    template<typename T>
    T entityAttributeValue(const QString &name, const T &defaultValue = T()) const
    {
        const EntityAttribute *attr = findEntityAttribute(name);
        if (!attr || attr->isNull()) {
            return defaultValue;
        }
        return attr->value().value<T>(); // T() when it does not convert
    }

    bool hasEntityAttribute(const QString &name, const QVariant &value = QVariant()) const;
    bool hasEntityAttribute(const EntityAttribute &attribute) const;
    bool hasEntityAttributes(const QHash<QString, EntityAttribute> &attrs) const;

    void setEntityAttribute(const QString &name, const QVariant &value);
    void setEntityProperty(const QString &name, const QVariant &value);
    // The attribute's exportable flag is not taken over.
    void setEntityAttribute(const EntityAttribute &attribute);
    void setEntityAttributes(const QHash<QString, EntityAttribute> &attrs);
    void removeEntityAttribute(const QString &name);
    void clearAttributes();
    // Changes whenever the table of named values does, so that values derived from it can be
    // kept until then.
    quint64 attributesRevision() const;
    void setAttributeExportable(const QString &name, bool exportable);

    // Every VEObject below this one, each object's descendants before the object itself.
    QList<VEObject *> descendants() const;

    VEModel *model() const; // not owned
    void setModel(VEModel *model);

    bool isMarked() const;
    void setMarked(bool mark);

    void removeReviewID(const QString &id);

    // Each integer times 100, separated by single spaces.
    static QString coordinatesToString(const QList<int> &coordinates);
    static QList<int> coordinatesFromString(const QString &text);
    static bool isNullCoordinates(const QVariant &value);

public Q_SLOTS:
    bool setParentObject(shared::VEObject *parentObject);
    virtual void updateIdDependency(shared::VEObject *obj, const shared::Id &oldId, const shared::Id &newId);

Q_SIGNALS:
    void attributeChanged(const QString &name);
    void markerChanged();
    void idChanged(shared::VEObject *obj, const shared::Id &oldId, const shared::Id &newId);

protected:
    // The one write path of named values; overrides filter or extend and call this to store.
    virtual void setAttributeImpl(const QString &name, const QVariant &value, EntityAttribute::Type type);

private:
    std::unique_ptr<VEObjectPrivate> const d;
};

QString toString(VEObject *object);
QDebug operator<<(QDebug debug, const VEObject &object);
QDebug operator<<(QDebug debug, VEObject *object);

} // namespace shared
