#pragma once

#include <QStandardItemModel>

#include <memory>

namespace shared {

class VEObject;
class PropertiesModelBasePrivate;

/*!
 * The table of one model object's named values that a properties view works against. The
 * object is not owned; once it is destroyed the table reads as holding none.
 */
class PropertiesModelBase : public QStandardItemModel
{
    Q_OBJECT
public:
    explicit PropertiesModelBase(QObject *parent = nullptr);
    ~PropertiesModelBase() override;

    virtual void setDataObject(shared::VEObject *obj) = 0;
    virtual bool createProperty(const QString &propName) = 0;
    virtual bool removeProperty(const QModelIndex &index) = 0;
    virtual bool isAttr(const QModelIndex &id) const = 0;
    virtual bool isProp(const QModelIndex &id) const = 0;
    virtual shared::VEObject *entity() const;

    // Moves count rows one by one: row sourceRow + i goes to destinationChild + i.
    bool moveRows(const QModelIndex &sourceParent, int sourceRow, int count, const QModelIndex &destinationParent,
            int destinationChild) override;

protected:
    void setEntity(shared::VEObject *obj);

private:
    std::unique_ptr<PropertiesModelBasePrivate> const d;
};

} // namespace shared
