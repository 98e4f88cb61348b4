#pragma once

#include "entitycore/entityattribute.h"
#include "entitycore/veobject.h"

#include <QHash>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringList>
#include <QVariantList>

namespace ivm {

class ArchetypeModel;

/*!
  Base of the objects of an archetype library. Everything but the kind lives in entity
  attributes; archetypes have no geometry.
 */
class ArchetypeObject : public shared::VEObject
{
    Q_OBJECT
    Q_PROPERTY(QString title READ title WRITE setTitle NOTIFY titleChanged)
    Q_PROPERTY(QVariantList attributes READ attributes)

public:
    enum class Type
    {
        Unknown = 0,
        LayerArchetype,
        ParameterArchetype,
        InterfaceArchetype,
        FunctionArchetype,
        ArchetypeLibrary,
    };
    Q_ENUM(Type)

    // Binds to the model of an archetype parent, or to an archetype model given as parent.
    explicit ArchetypeObject(const QString &title = QString(), Type type = Type::Unknown, QObject *parent = nullptr,
            const shared::Id &id = shared::InvalidId);
    ~ArchetypeObject() override;

    QString title() const override;
    // The title with every character that is neither a letter nor a digit made a blank.
    QString titleUI() const override;
    // Stores a null "name": the title reads as empty.
    void resetTitle();

    Type type() const;
    static QString typeToString(Type type);
    bool isParameterArchetype() const;
    bool isInterfaceArchetype() const;
    bool isFunctionArchetype() const;

    ArchetypeModel *model() const;
    bool isRootObject() const;
    ArchetypeObject *parentObject() const override;

    QList<int> coordinates() const override;
    void setCoordinates(const QList<int> &coordinates) override;

    bool postInit() override;
    bool aboutToBeRemoved() override;

    QStringList requirementIDs() const override;
    void setRequirementIDs(const QStringList &ids) override;
    QStringList reviewIDs() const override;
    void setReviewIDs(const QStringList &ids) override;

    QVariantList attributes() const;
    QVariantList properties() const;
    // Exportable attributes (false) or properties (true), in archetype vocabulary order.
    QVariantList generateProperties(bool isProperty) const override;
    // Highest interface-view vocabulary number first, names outside it last.
    QList<EntityAttribute> sortedAttributesValues(const QHash<QString, EntityAttribute> &attrs) override;

public Q_SLOTS:
    // False, and nothing stored, for an empty title or the current one.
    bool setTitle(const QString &title);

Q_SIGNALS:
    void titleChanged(const QString &title);

private:
    const Type m_type;
};

} // namespace ivm

Q_DECLARE_METATYPE(ivm::ArchetypeObject *)
