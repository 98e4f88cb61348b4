/*
 * Holds the shown object through a guarded pointer, so entity() gives null after its destruction,
 * and moves rows by taking each out and reinserting it.
 */
#include "editorframe/propertiesmodelbase.h"

#include "entitycore/veobject.h"

#include <QPointer>

namespace shared {

class PropertiesModelBasePrivate
{
public:
    QPointer<VEObject> dataObject;
};

PropertiesModelBase::PropertiesModelBase(QObject *parent)
    : QStandardItemModel(parent)
    , d(std::make_unique<PropertiesModelBasePrivate>())
{
}

PropertiesModelBase::~PropertiesModelBase() = default;

VEObject *PropertiesModelBase::entity() const
{
    return d->dataObject;
}

bool PropertiesModelBase::moveRows(
        const QModelIndex &, int sourceRow, int count, const QModelIndex &, int destinationChild)
{
    for (int i = 0; i < count; ++i) {
        // The target counts rows after the removal: moving row 1 to 2 turns A B C into A C, then A
        // C B.
        insertRow(destinationChild + i, takeRow(sourceRow + i));
    }
    return true;
}

void PropertiesModelBase::setEntity(VEObject *obj)
{
    d->dataObject = obj;
}

} // namespace shared
