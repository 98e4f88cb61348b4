#pragma once

#include "ivmodel/ivcoreutils.h"

#include "entitycore/entityattribute.h"
#include "entitycore/veobject.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

namespace ivm {

class IVModel;
struct IVObjectPrivate;

/*!
  Base of every object of an interface view. All data lives in the entity attribute table under
  the names of ivm::meta::Props; a value is announced only when it really changes.
 */
class IVObject : public shared::VEObject
{
    Q_OBJECT
    Q_PROPERTY(QString title READ title WRITE setTitle NOTIFY titleChanged)
    Q_PROPERTY(QVariantList attributes READ attributes)
    Q_PROPERTY(QVariantList properties READ properties)

public:
    enum class Type
    {
        Unknown = 0,
        Function,
        FunctionType,
        RequiredInterface,
        ProvidedInterface,
        Comment,
        ConnectionGroup,
        Connection,
        InterfaceGroup,
        ConnectionLayer,
        ArchetypeReference,
        ArchetypeLibraryReference,
    };
    Q_ENUM(Type)

    explicit IVObject(Type type, QObject *parent = nullptr, const shared::Id &id = shared::InvalidId);
    ~IVObject() override;

    Type type() const;
    static QString typeToString(Type type);

    bool isFunction() const;
    bool isFunctionType() const;
    bool isRequiredInterface() const;
    bool isProvidedInterface() const;
    bool isInterfaceGroup() const;
    bool isComment() const;
    bool isConnection() const;
    bool isConnectionGroup() const;
    bool isConnectionLayer() const;
    // Required, provided interfaces and interface groups.
    bool isInterface() const;

    // The object parent when it is an interface-view object.
    IVObject *parentObject() const override;
    bool isNestedInFunction() const;
    bool isNestedInFunctionType() const;
    bool isNested() const;

    IVModel *model() const;
    bool isRootObject() const;

    QStringList path() const;
    static QStringList path(const IVObject *object);

    QString title() const override;
    QString titleUI() const override;
    void resetTitle();

    QString groupName() const;
    bool isGrouped() const;
    void setGroupName(const QString &groupName);

    bool isVisible() const;
    void setVisible(bool visible);

    bool isReference() const;
    bool isFixedSystemElement() const;
    bool isInstanceDescendant() const;

    QStringList requirementIDs() const override;
    void setRequirementIDs(const QStringList &ids) override;
    QStringList reviewIDs() const override;
    void setReviewIDs(const QStringList &ids) override;

    // The token under which the geometry is kept: Korvo::RootCoordinates for the root object
    // and the interfaces on it, Korvo::coordinates otherwise.
    int coordinatesType() const;
    QList<int> coordinates() const override;
    void setCoordinates(const QList<int> &coordinates) override;

    // Exportable attributes / properties for the templates, in vocabulary order.
    QVariantList attributes() const;
    QVariantList properties() const;

    bool postInit() override;
    bool aboutToBeRemoved() override;

    QVariantList generateProperties(bool isProperty) const override;
    QList<EntityAttribute> sortedAttributesValues(const QHash<QString, EntityAttribute> &attrs) override;

    // Stable sort by nesting level, then kind: parents come before their children.
    template<typename List>
    static void sortObjectList(List &objects)
    {
        // The key of each object is computed once, not at each of the n log n comparisons.
        using Entry = std::pair<std::pair<int, int>, typename List::value_type>;
        std::vector<Entry> keyed;
        keyed.reserve(static_cast<size_t>(objects.size()));
        for (const auto &object : objects) {
            keyed.push_back({ { utils::nestingLevel(object), static_cast<int>(object->type()) }, object });
        }
        std::stable_sort(
                keyed.begin(), keyed.end(), [](const Entry &lhs, const Entry &rhs) { return lhs.first < rhs.first; });
        int i = 0;
        for (const Entry &entry : keyed) {
            objects[i++] = entry.second;
        }
    }

public Q_SLOTS:
    bool setTitle(const QString &title);

Q_SIGNALS:
    void urlChanged(const QString &url);
    void titleChanged(const QString &title);
    void coordinatesChanged(const QList<qint32> &coordinates);
    void visibilityChanged(bool visible);
    void groupChanged(const QString &groupName);

protected:
    void setAttributeImpl(const QString &name, const QVariant &value, EntityAttribute::Type type) override;

private:
    std::unique_ptr<IVObjectPrivate> const d;
};

} // namespace ivm
