/*
 * Picks the test item for a model object by the object's type when the base model asks for one.
 * Parents and connection ends are looked up among the existing items, so what they refer to should
 * have its item first. Objects of other types get none.
 */
#pragma once

// An item model over an interface view made of the test items: functions as boxes,
// interfaces as end points on them, connections between those.

#include "ivmodel/ivconnection.h"
#include "ivmodel/ivinterface.h"
#include "ivmodel/ivobject.h"
#include "scene/veitemmodel.h"
#include "testboxitems.h"

namespace testsupport {

class IVItemModel : public shared::ui::VEItemModel
{
public:
    using VEItemModel::VEItemModel;

protected:
    shared::ui::VEInteractiveObject *createItem(const shared::Id &id) override
    {
        auto *object = qobject_cast<ivm::IVObject *>(objectsModel()->getObject(id));
        if (!object) {
            return nullptr;
        }
        // An object without a parent object becomes an item without a parent item.
        QGraphicsItem *parentItem = object->parentObject() ? getItem(object->parentObject()->id()) : nullptr;
        switch (object->type()) {
        case ivm::IVObject::Type::Function:
        case ivm::IVObject::Type::FunctionType:
            return new TestRect(object, parentItem);
        case ivm::IVObject::Type::RequiredInterface:
        case ivm::IVObject::Type::ProvidedInterface:
            return new TestEndPoint(object, parentItem);
        case ivm::IVObject::Type::Connection: {
            // The case label has already settled the type, so a static cast is enough.
            auto *connection = static_cast<ivm::IVConnection *>(object);
            const auto endPoint = [this](ivm::IVInterface *iface) {
                // Gives null for a missing interface, and also when the item found is not an end
                // point.
                return iface ? dynamic_cast<TestEndPoint *>(getItem(iface->id())) : nullptr;
            };
            return new TestConnection(object, endPoint(connection->sourceInterface()),
                    endPoint(connection->targetInterface()), parentItem);
        }
        default:
            return nullptr;
        }
    }
};

} // namespace testsupport
