#pragma once

// Every object of a model with what it carries, one line each, so that two readings can be
// compared line by line.

#include "ivmodel/ivconnection.h"
#include "ivmodel/ivconnectiongroup.h"
#include "ivmodel/ivfunctiontype.h"
#include "ivmodel/ivinterface.h"
#include "ivmodel/ivmodel.h"
#include "ivmodel/ivobject.h"

#include "entitycore/parameter.h"

#include <QPointer>
#include <QString>
#include <QStringList>

namespace objectlines {

// The line of one object: kind, id, parent and attributes (sorted); interface groups by their
// name and function; a connection's ends by interface id; a group's members. Attributes named
// in \a leftOut are not written; with \a parameters, an interface's parameters and a function's
// context parameters are.
inline QString lineOf(const ivm::IVObject *object, const QStringList &leftOut = QStringList(), bool parameters = false)
{
    // Layers are known by name; the reader gives them fresh ids, and the writer spells out
    // that they are visible.
    const bool layer = object->type() == ivm::IVObject::Type::ConnectionLayer;
    QStringList values;
    const QHash<QString, EntityAttribute> attributes = object->entityAttributes();
    for (auto it = attributes.cbegin(); it != attributes.cend(); ++it) {
        if (!leftOut.contains(it.key())) {
            values << QStringLiteral("%1=%2").arg(it.key(), it.value().value().toString());
        }
    }
    if (layer) {
        values.removeAll(QStringLiteral("is_visible=true"));
    }
    values.sort();
    const ivm::IVObject *parent = object->parentObject();
    QString line = QStringLiteral("%1 %2 in %3: %4")
                           .arg(ivm::IVObject::typeToString(object->type()),
                                   layer ? QStringLiteral("-") : object->id().toString(),
                                   parent ? parent->id().toString() : QStringLiteral("-"), values.join(' '));
    if (auto connection = qobject_cast<const ivm::IVConnection *>(object)) {
        const auto end = [](const ivm::IVInterface *iface) {
            if (!iface) {
                return QStringLiteral("none");
            }
            return iface->type() == ivm::IVObject::Type::InterfaceGroup
                    ? QStringLiteral("group %1 of %2").arg(iface->groupName(), iface->function()->id().toString())
                    : iface->id().toString();
        };
        // An end kept as read (at a reference) by the id it was read with.
        const QString from = connection->sourceInterface() ? end(connection->sourceInterface())
                                                           : connection->delayedStart().m_interfaceId.toString();
        const QString to = connection->targetInterface() ? end(connection->targetInterface())
                                                         : connection->delayedEnd().m_interfaceId.toString();
        line += QStringLiteral(" [%1 -> %2]").arg(from, to);
    }
    if (auto group = qobject_cast<const ivm::IVConnectionGroup *>(object)) {
        QStringList members;
        for (const QPointer<ivm::IVConnection> &member : group->groupedConnections()) {
            members << (member ? member->id().toString() : QStringLiteral("gone"));
        }
        members.sort();
        line += QStringLiteral(" {%1}").arg(members.join(' '));
    }
    if (parameters) {
        QStringList texts;
        if (auto iface = qobject_cast<const ivm::IVInterface *>(object)) {
            for (const shared::InterfaceParameter &parameter : iface->params()) {
                texts << parameter.toString();
            }
        } else if (auto function = qobject_cast<const ivm::IVFunctionType *>(object)) {
            for (const shared::ContextParameter &parameter : function->contextParams()) {
                texts << parameter.toString();
            }
        }
        line += QStringLiteral(" (%1)").arg(texts.join(QStringLiteral(", ")));
    }
    return line;
}

// Whether the object stands inside a reference, which is written as its id alone, by design.
inline bool insideReference(const ivm::IVObject *object)
{
    for (const ivm::IVObject *owner = object; owner; owner = owner->parentObject()) {
        if (owner->isReference()) {
            return true;
        }
    }
    return false;
}

// Every object of the model, sorted; interface groups, which the reader makes afresh, left out.
inline QStringList objectsOf(const ivm::IVModel &model)
{
    QStringList lines;
    const QList<ivm::IVObject *> objects = model.allObjectsByType<ivm::IVObject>();
    for (const ivm::IVObject *object : objects) {
        if (object->type() != ivm::IVObject::Type::InterfaceGroup && !insideReference(object)) {
            lines << lineOf(object);
        }
    }
    lines.sort();
    return lines;
}

} // namespace objectlines
