#pragma once

#include "testhome.h"

#include "ivmodel/ivfunction.h"
#include "ivmodel/ivlibrary.h"
#include "ivmodel/ivobject.h"
#include "ivmodel/ivpropertytemplateconfig.h"

#include "entitycore/entityattribute.h"
#include "entitycore/parameter.h"
#include "entitycore/sharedlibrary.h"
#include "entitycore/standardpaths.h"

#include <QDir>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace ivtest {

// Registers the resources and loads the built-in definitions, creating the custom file in
// \a scratchFolder from the built-in one. The standard folders' test mode puts the data folder
// (forbidden names) under the home, so the process takes a home inside \a scratchFolder too.
inline void loadDefinitions(const QString &scratchFolder)
{
    testsupport::useHomeFolder(QDir(scratchFolder).filePath(QStringLiteral("home")));
    shared::initSharedLibrary();
    ivm::initIVLibrary();
    shared::StandardPaths::setTestModeEnabled(true);
    ivm::IVPropertyTemplateConfig::instance()->init(QDir(scratchFolder).filePath(QStringLiteral("default_attributes.xml")));
}

// An invalid variant stands for "absent".
inline QVariant valueOrAbsent(const ivm::IVObject *object, const QString &name)
{
    const EntityAttribute attr = object->entityAttribute(name);
    return attr.name() == name ? attr.value() : QVariant();
}

// The entries of a list of guarded pointers, null where the object is gone.
template<typename T>
QList<T *> live(const QList<QPointer<T>> &entries)
{
    QList<T *> result;
    for (const QPointer<T> &entry : entries) {
        result.append(entry.data());
    }
    return result;
}

inline shared::InterfaceParameter ifaceParam(const QString &name, const QString &type = QStringLiteral("MyInt"))
{
    return shared::InterfaceParameter(name, shared::BasicParameter::Type::Other, type, QStringLiteral("NATIVE"));
}

inline QStringList paramNames(const QList<shared::InterfaceParameter> &params)
{
    QStringList names;
    for (const shared::InterfaceParameter &param : params) {
        names.append(param.name());
    }
    return names;
}

// A top-level function, owned by the caller.
inline ivm::IVFunction *makeFunction(const QString &title, const QList<int> &coordinates = {})
{
    auto function = new ivm::IVFunction;
    function->setTitle(title);
    function->setCoordinates(coordinates);
    return function;
}

} // namespace ivtest
