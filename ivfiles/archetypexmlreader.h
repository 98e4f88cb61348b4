#pragma once

#include "ivfiles/archetypeobject.h"

#include "entitycore/entityattribute.h"
#include "entitycore/xmlreader.h"

#include <QHash>
#include <QList>
#include <QMetaType>
#include <QPointer>
#include <QString>

class QXmlStreamReader;

namespace ivm {

class FunctionArchetype;
class InterfaceArchetype;
class ParameterArchetype;

// Where the archetype reader stands: the current object and the same object per class.
struct CurrentArchetypeObjectHolder {
    void set(ArchetypeObject *object);

    QPointer<ArchetypeObject> object;
    QPointer<FunctionArchetype> function;
    QPointer<InterfaceArchetype> iface;
    QPointer<ParameterArchetype> parameter;
};

/*!
  Reads an archetype library file into archetype objects, in document order. It builds no
  library and fills no model; it owns none of the objects it builds (function and layer
  archetypes have no parent, the others are children of their containers).
 */
class ArchetypeXMLReader : public shared::XmlReader
{
    Q_OBJECT

public:
    explicit ArchetypeXMLReader(QObject *parent = nullptr);
    ~ArchetypeXMLReader() override;

    QList<ArchetypeObject *> parsedObjects() const;

    QString rootElementName() const override;

protected:
    bool processTagOpen(QXmlStreamReader &xml) override;
    bool processTagClose(QXmlStreamReader &xml) override;

private:
    ParameterArchetype *createParameter(const QString &title, const QHash<QString, EntityAttribute> &attrs);
    InterfaceArchetype *createInterface(const QString &title, const QHash<QString, EntityAttribute> &attrs);
    void addCurrentObject();

    QList<ArchetypeObject *> m_parsedObjects; // not owned
    CurrentArchetypeObjectHolder m_current;
};

} // namespace ivm

Q_DECLARE_METATYPE(ivm::ArchetypeXMLReader *)
