/*
 * Builds archetype objects while following the nesting of the XML with one current object. An
 * opening tag that yields an object makes it current and lists it; the closing tag of a function,
 * interface or parameter steps back to the parent. Interfaces are built only while a function is
 * current, and parameters only while an interface is, so the order of set() calls decides what is
 * accepted.
 */
#include "ivfiles/archetypexmlreader.h"

#include "ivfiles/archetypecommonprops.h"
#include "ivfiles/readerwarnings.h"
#include "ivfiles/functionarchetype.h"
#include "ivfiles/interfacearchetype.h"
#include "ivfiles/layerarchetype.h"
#include "ivfiles/parameterarchetype.h"

#include "entitycore/errorhub.h"

#include <QXmlStreamReader>

namespace ivm {

using ArchetypeToken = meta::ArchetypeProps::Token;

namespace {

QString textOf(const QHash<QString, EntityAttribute> &attrs, ArchetypeToken token)
{
    return attrs.value(meta::ArchetypeProps::token(token)).value().toString();
}

} // namespace

void CurrentArchetypeObjectHolder::set(ArchetypeObject *newObject)
{
    // At most one of the three typed pointers is set afterwards. A layer archetype or null clears
    // them all, so neither an interface nor a parameter can be attached then.
    object = newObject;
    function = qobject_cast<FunctionArchetype *>(newObject);
    iface = qobject_cast<InterfaceArchetype *>(newObject);
    parameter = qobject_cast<ParameterArchetype *>(newObject);
}

ArchetypeXMLReader::ArchetypeXMLReader(QObject *parent)
    : shared::XmlReader(parent)
{
}

ArchetypeXMLReader::~ArchetypeXMLReader() = default;

QList<ArchetypeObject *> ArchetypeXMLReader::parsedObjects() const
{
    // The list is flat: a function with one interface and two parameters gives four entries.
    // Deleting the function also deletes the other three, as they are its descendants.
    return m_parsedObjects;
}

QString ArchetypeXMLReader::rootElementName() const
{
    return meta::ArchetypeProps::token(ArchetypeToken::ArchetypeLibrary);
}

bool ArchetypeXMLReader::processTagOpen(QXmlStreamReader &xml)
{
    const QString tagName = xml.name().toString();
    const QHash<QString, EntityAttribute> attrs = attributes(xml.attributes());
    const QString title = textOf(attrs, ArchetypeToken::name);

    ArchetypeObject *created = nullptr;
    switch (meta::ArchetypeProps::token(tagName)) {
    case ArchetypeToken::ParameterArchetype:
        if (m_current.iface) {
            created = createParameter(title, attrs);
        }
        break;
    case ArchetypeToken::InterfaceArchetype:
        if (m_current.function) {
            created = createInterface(title, attrs);
        }
        break;
    case ArchetypeToken::FunctionArchetype:
        created = new FunctionArchetype(title, nullptr);
        break;
    case ArchetypeToken::CommunicationLayerType:
        created = new LayerArchetype(title, nullptr);
        break;
    // A mere wrapper: it is accepted without an object, and listing it here keeps it from the
    // warning below.
    case ArchetypeToken::CommunicationLayerTypes:
        break;
    default:
        warnUnexpectedElement(xml);
        break;
    }

    if (created) {
        // Hands over all attributes of the element, including those the constructors have already
        // used.
        created->setEntityAttributes(attrs);
        // Has to come before addCurrentObject(), which takes the object to list from m_current.
        m_current.set(created);
        addCurrentObject();
    }
    // An unexpected element is warned about but does not turn the result to false.
    return true;
}

bool ArchetypeXMLReader::processTagClose(QXmlStreamReader &xml)
{
    switch (meta::ArchetypeProps::token(xml.name().toString())) {
    case ArchetypeToken::ParameterArchetype:
    case ArchetypeToken::InterfaceArchetype:
    case ArchetypeToken::FunctionArchetype:
        // For a parameter in an interface in a function, three closing tags move from the
        // parameter to the interface, to the function and then to null, as functions are built
        // without a parent.
        m_current.set(m_current.object ? m_current.object->parentObject() : nullptr);
        break;
    default:
        break;
    }
    return true;
}

ParameterArchetype *ArchetypeXMLReader::createParameter(
        const QString &title, const QHash<QString, EntityAttribute> &attrs)
{
    // The caller has checked that an interface is current; it is dereferenced below without
    // another test.
    InterfaceArchetype *parent = m_current.iface;
    auto parameter = new ParameterArchetype(title, parent, textOf(attrs, ArchetypeToken::type),
            ParameterArchetype::directionFromString(
                    textOf(attrs, ArchetypeToken::direction), ParameterArchetype::ParameterDirection::IN));
    parent->addParameter(parameter);
    return parameter;
}

InterfaceArchetype *ArchetypeXMLReader::createInterface(
        const QString &title, const QHash<QString, EntityAttribute> &attrs)
{
    FunctionArchetype *parent = m_current.function;
    // A missing or unknown text falls back to PROVIDED or CYCLIC. Key names are compared exactly,
    // so "Sporadic" is read as CYCLIC.
    auto iface = new InterfaceArchetype(title, parent,
            InterfaceArchetype::interfaceTypeFromString(
                    textOf(attrs, ArchetypeToken::interfaceType), InterfaceArchetype::InterfaceType::PROVIDED),
            InterfaceArchetype::operationKindFromString(
                    textOf(attrs, ArchetypeToken::kind), InterfaceArchetype::OperationKind::CYCLIC),
            textOf(attrs, ArchetypeToken::layer));
    // Needed although the parent was given to the constructor: that alone would not put the
    // interface into getInterfaces().
    parent->addInterface(iface);
    return iface;
}

void ArchetypeXMLReader::addCurrentObject()
{
    if (m_current.object && !m_parsedObjects.contains(m_current.object.data())) {
        m_parsedObjects.append(m_current.object.data());
    }
}

} // namespace ivm
