/*
 * Builds, checks and translates the names of model objects. For the numbered kinds, nextName()
 * chooses a builder by type, the builder derives a starting number from the objects already there,
 * and makeCountedName() counts up from it until isAcceptableName() agrees. That check applies the
 * general name rule first and then a look-up in the scope of the kind: the model for functions,
 * function types and connection layers, the parent function for interfaces. Connections and
 * connection groups take no number; their names are composed from the titles at their two ends.
 * The static entry points work through one shared instance, which holds the translated prefixes.
 */
#include "ivmodel/ivnamevalidator.h"

#include "ivmodel/ivcomment.h"
#include "ivmodel/ivconnection.h"
#include "ivmodel/ivconnectiongroup.h"
#include "ivmodel/ivconnectionlayertype.h"
#include "ivmodel/ivfunction.h"
#include "ivmodel/ivfunctiontype.h"
#include "ivmodel/ivinterface.h"
#include "ivmodel/ivmodel.h"

#include "entitycore/diskutils.h"

#include <QDebug>
#include <QObject>

#include <algorithm>

namespace ivm {

// Null until the first call of instance(), which fills it.
IVNameValidator *IVNameValidator::m_instance = nullptr;

namespace {

// Gives null for a null object, for one without a parent and for a parent of another kind, so
// callers can treat all three as "no siblings". The cast is decided by type() alone, which
// requires that objects of both kinds really are IVFunctionType or derive from it.
IVFunctionType *parentFunction(const IVObject *object)
{
    IVObject *parentObj = object ? object->parentObject() : nullptr;
    if (parentObj && (parentObj->isFunction() || parentObj->isFunctionType())) {
        return static_cast<IVFunctionType *>(parentObj);
    }
    return nullptr;
}

// The kinds listed here have their names rewritten character by character. Comments are absent
// because the codecs treat them separately, escaping line breaks only; interface groups are absent
// too, so their names pass through unchanged with a warning.
bool usesNameCodec(IVObject::Type type)
{
    switch (type) {
    case IVObject::Type::Function:
    case IVObject::Type::FunctionType:
    case IVObject::Type::RequiredInterface:
    case IVObject::Type::ProvidedInterface:
    case IVObject::Type::ConnectionGroup:
    case IVObject::Type::Connection:
    case IVObject::Type::ConnectionLayer:
        return true;
    default:
        return false;
    }
}

// Letters and numbers stay, every other UTF-16 unit becomes \a replacement.
QString replaceNonAlphanumeric(const QString &name, QChar replacement)
{
    // Works on a copy and keeps the length. A character outside the basic plane is stored as two
    // surrogates, neither of which is a letter or number, so it turns into two replacements.
    QString result = name;
    for (QChar &ch : result) {
        if (!ch.isLetterOrNumber()) {
            ch = replacement;
        }
    }
    return result;
}

// Logs the warnings of the two codecs for kinds without a codec; true when one was logged.
bool warnUnsupported(IVObject::Type type)
{
    // Unknown has to be tested first: it would also satisfy the next condition and get the more
    // general message.
    if (type == IVObject::Type::Unknown) {
        qWarning() << "Unknown object does not support naming";
        return true;
    }
    if (!usesNameCodec(type) && type != IVObject::Type::Comment) {
        qWarning() << "Unsupported object type" << type;
        return true;
    }
    return false;
}

// Leaving out the object being named makes "count + 1" its own place whether or not it was added
// already: with three functions in the model the result is 2 when the object is one of them and 3
// when it is not. With T = IVObject the cast lets all kinds through, and the type() test does the
// selecting.
template<typename T>
int countOfKind(const IVModel *model, IVObject::Type type, const IVObject *except)
{
    if (!model) {
        return 0;
    }
    int count = 0;
    const auto &objects = model->objects();
    for (auto it = objects.cbegin(); it != objects.cend(); ++it) {
        const auto object = qobject_cast<const T *>(it.value());
        if (object && object->type() == type && object != except) {
            ++count;
        }
    }
    return count;
}

// Compares exactly, case included, like the look-ups in the model that it stands in for when an
// object has no model.
template<typename T>
bool isUsedAmong(const QList<T *> &nested, const QString &name, const IVObject *object)
{
    for (const T *candidate : nested) {
        if (candidate != object && candidate->title() == name) {
            return true;
        }
    }
    return false;
}

bool containsObject(const QList<IVInterface *> &list, const IVObject *object)
{
    return std::any_of(list.cbegin(), list.cend(), [object](const IVInterface *iface) { return iface == object; });
}

// The counter of an interface's automatic name: its place among the siblings of its direction.
int interfaceCounter(const QList<IVInterface *> &siblings, const IVObject *object)
{
    // With three siblings the counter is 3 if the object is already one of them, and 4 if it is
    // still to be added.
    return siblings.size() + (containsObject(siblings, object) ? 0 : 1);
}

// Titles a and b give "a|b". If the middle one of three is gone the result is "a||c", so the
// others keep their positions.
QString joinedTitles(const QList<QPointer<IVInterface>> &interfaces)
{
    QStringList titles;
    for (const QPointer<IVInterface> &iface : interfaces) {
        // A member destroyed since contributes an empty part.
        titles.append(iface ? iface->title() : QString());
    }
    return titles.join(QLatin1Char('|'));
}

} // namespace

IVNameValidator::IVNameValidator()
{
    // The texts are translated once, when the instance is built; a translator installed later does
    // not change them. Kinds without an entry get an empty prefix from value().
    m_prefixes = {
        { IVObject::Type::Function, QObject::tr("Function_") },
        { IVObject::Type::FunctionType, QObject::tr("Function_Type_") },
        { IVObject::Type::RequiredInterface, QObject::tr("RI_") },
        { IVObject::Type::ProvidedInterface, QObject::tr("PI_") },
        { IVObject::Type::Comment, QObject::tr("Comment_") },
        { IVObject::Type::ConnectionGroup, QObject::tr("Connection_Group_") },
        { IVObject::Type::Connection, QObject::tr("Connection_") },
        { IVObject::Type::InterfaceGroup, QObject::tr("Interface_Group_") },
        { IVObject::Type::ConnectionLayer, QObject::tr("Layer_") },
    };
}

IVNameValidator *IVNameValidator::instance()
{
    if (!m_instance) {
        m_instance = new IVNameValidator;
    }
    return m_instance;
}

// Empty input returns before the kind is checked, so it causes no warning. A name of an
// unsupported kind comes back unchanged.
QString IVNameValidator::encodeName(IVObject::Type type, const QString &name)
{
    if (name.isEmpty()) {
        return {};
    }
    if (warnUnsupported(type)) {
        return name;
    }
    if (type == IVObject::Type::Comment) {
        QString result = name;
        return result.replace(QLatin1Char('\n'), QLatin1String("\\n"));
    }
    // "Read sensor-1" becomes "Read_sensor_1". The replaced characters are not recorded, so
    // decodeName() gives "Read sensor 1" and not the original text.
    return replaceNonAlphanumeric(name, QLatin1Char('_'));
}

QString IVNameValidator::decodeName(IVObject::Type type, const QString &name)
{
    if (name.isEmpty()) {
        return {};
    }
    if (warnUnsupported(type)) {
        return name;
    }
    if (type == IVObject::Type::Comment) {
        QString result = name;
        return result.replace(QLatin1String("\\n"), QLatin1String("\n"));
    }
    // Every character that is no letter or number turns into a space, not just the underscore that
    // encodeName() writes: "a_b" and "a-b" both read "a b".
    return replaceNonAlphanumeric(name, QLatin1Char(' '));
}

// Tells whether the object could carry this name, without setting it. The object is passed on to
// the look-ups because its parent or model defines the scope to search.
bool IVNameValidator::isAcceptableName(const IVObject *object, const QString &name)
{
    if (!object || !shared::isValidName(name)) {
        return false;
    }

    const IVNameValidator *validator = instance();
    switch (object->type()) {
    case IVObject::Type::Function:
        return !validator->isFunctionNameUsed(name, object);
    case IVObject::Type::FunctionType:
        return !validator->isFunctionTypeNameUsed(name, object);
    case IVObject::Type::RequiredInterface:
        return !validator->isRequiredInterfaceNameUsed(name, object);
    case IVObject::Type::ProvidedInterface:
        return !validator->isProvidedInterfaceNameUsed(name, object);
    case IVObject::Type::ConnectionLayer:
        return !validator->isConnectionLayerNameUsed(name, object);
    // These kinds have no scope to be unique in: a name that passes the general rule is accepted
    // even when another object has it.
    case IVObject::Type::Comment:
    case IVObject::Type::ConnectionGroup:
    case IVObject::Type::Connection:
    case IVObject::Type::InterfaceGroup:
        return true;
    case IVObject::Type::Unknown:
        qWarning() << "Unsupported object type" << object->type();
        return false;
    // The archetype kinds end up here and are refused whatever the name, which is why
    // makeCountedName() turns them away before it starts to search.
    default:
        qWarning() << "Not implemented yet for" << object->type();
        return false;
    }
}

// An empty name means that the object's current title is examined. For a function "Function_12"
// counts as automatic, while "Function_1a" does not, nor does "Function_Type_3", since a letter
// follows the function prefix.
bool IVNameValidator::isAutogeneratedName(const IVObject *object, const QString &name)
{
    if (!object) {
        return false;
    }
    const QString text = name.isEmpty() ? object->title() : name;
    if (text.isEmpty()) {
        return false;
    }

    switch (object->type()) {
    case IVObject::Type::Function:
    case IVObject::Type::FunctionType:
    case IVObject::Type::RequiredInterface:
    case IVObject::Type::ProvidedInterface:
    case IVObject::Type::Comment:
        break;
    case IVObject::Type::Unknown:
        qWarning() << "unknown object type";
        return false;
    case IVObject::Type::ConnectionGroup:
    case IVObject::Type::Connection:
    case IVObject::Type::InterfaceGroup:
    case IVObject::Type::ConnectionLayer:
        return false;
    default:
        qWarning() << "unsupported object type";
        return false;
    }

    const QString prefix = instance()->m_prefixes.value(object->type());
    // The length test rejects the bare prefix. Without it the loop below would have nothing to
    // look at and "Function_" would pass.
    if (!text.startsWith(prefix) || text.size() <= prefix.size()) {
        return false;
    }
    for (int i = prefix.size(); i < text.size(); ++i) {
        if (!text.at(i).isDigit()) {
            return false;
        }
    }
    return true;
}

QString IVNameValidator::nextNameFor(const IVObject *object)
{
    return instance()->nextName(object);
}

// Keeps the wanted name if it is free and otherwise numbers it from 2: when "Pump" is taken the
// first candidate is "Pump2", then "Pump3". A null function gives an empty string on each of the
// three ways.
QString IVNameValidator::nameForInstance(const IVFunction *function, const QString &name)
{
    if (name.isEmpty()) {
        return nextNameFor(function);
    }
    if (isAcceptableName(function, name)) {
        return name;
    }
    return instance()->makeCountedName(function, name, 2);
}

QString IVNameValidator::nameOfType(IVObject::Type type)
{
    if (type == IVObject::Type::Unknown) {
        const QString text = QObject::tr("Unknown object type");
        qWarning().noquote() << text;
        return text;
    }
    // The range test depends on the order of the enumerators: a kind declared between Function and
    // ConnectionLayer is covered automatically and then needs an entry in m_prefixes, or its name
    // comes out empty. The result is the plain prefix with its trailing underscore, such as
    // "Function_".
    if (type == IVObject::Type::ArchetypeLibraryReference
            || (type >= IVObject::Type::Function && type <= IVObject::Type::ConnectionLayer)) {
        return instance()->m_prefixes.value(type);
    }
    const QString text = QObject::tr("Unsupported object type");
    qWarning().noquote() << text;
    return text;
}

// An empty result means that the kind has no automatic name or that the search for one failed.
QString IVNameValidator::nextName(const IVObject *object) const
{
    if (!object) {
        return {};
    }
    switch (object->type()) {
    case IVObject::Type::Function:
        return nameFunction(object);
    case IVObject::Type::FunctionType:
        return nameFunctionType(object);
    case IVObject::Type::RequiredInterface:
        return nameRequiredInterface(object);
    case IVObject::Type::ProvidedInterface:
        return nameProvidedInterface(object);
    case IVObject::Type::Comment:
        return nameComment(object);
    case IVObject::Type::ConnectionGroup:
    case IVObject::Type::Connection:
        return nameConnection(object);
    case IVObject::Type::ConnectionLayer:
        return nameConnectionLayer(object);
    case IVObject::Type::Unknown:
    case IVObject::Type::InterfaceGroup:
    case IVObject::Type::ArchetypeReference:
    case IVObject::Type::ArchetypeLibraryReference:
        return {};
    }
    // The switch has no default, so a compiler that checks enum switches can point out a newly
    // added kind. A value without a case arrives here.
    qWarning() << "Unsupported object type:" << static_cast<int>(object->type());
    return {};
}

// Only counts upwards: with base "RI_" and counter 3, while RI_3 and RI_4 are taken, the result is
// "RI_5", and a free RI_1 is not considered. Returns an empty string when no name can be found, so
// callers must be ready for that.
QString IVNameValidator::makeCountedName(const IVObject *object, const QString &base, int counter) const
{
    if (!object) {
        return {};
    }
    switch (object->type()) {
    case IVObject::Type::Unknown:
    case IVObject::Type::ArchetypeReference:
    case IVObject::Type::ArchetypeLibraryReference:
        // No name is ever acceptable for these kinds.
        qWarning() << "IVNameValidator::makeCountedName(): unsupported object type" << object->type();
        return {};
    default:
        break;
    }

    // A base that breaks the name rule stays invalid whatever counter follows it: take the
    // kind's prefix instead, so that the search below can end.
    QString usedBase = base;
    if (!shared::isValidName(usedBase + QString::number(counter))) {
        // The counter is kept, so a rejected function base with counter 4 continues as
        // "Function_4" if the prefix is untranslated.
        usedBase = m_prefixes.value(object->type());
        if (!shared::isValidName(usedBase + QString::number(counter))) {
            qWarning() << "IVNameValidator::makeCountedName(): no valid name for base" << base;
            return {};
        }
    }

    // Each other object of the scope blocks at most one counter, so this many tries find a free
    // one; the slack covers function types shared from other documents.
    const IVModel *model = object->model();
    const IVFunctionType *parent = parentFunction(object);
    // With 40 objects in the model, 5 children in the parent and 3 in the function itself, this
    // allows 1048 tries. The children are added because an object may have no model, and its name
    // is then checked against them alone.
    const int maxTries = (model ? model->objects().size() : 0) + (parent ? parent->children().size() : 0)
            + (object->isFunction() || object->isFunctionType()
                            ? static_cast<const IVFunctionType *>(object)->children().size()
                            : 0)
            + 1000;
    for (int i = 0; i < maxTries; ++i, ++counter) {
        const QString candidate = usedBase + QString::number(counter);
        if (isAcceptableName(object, candidate)) {
            return candidate;
        }
    }
    qWarning() << "IVNameValidator::makeCountedName(): no acceptable name for" << object->type();
    return {};
}

QString IVNameValidator::nameFunction(const IVObject *object) const
{
    if (!object) {
        return {};
    }
    const QString base = object->title().isEmpty() ? m_prefixes.value(object->type()) : object->title();
    // A title already present serves as the base: with two other functions in the model, "Pump"
    // leads to "Pump3", and an untitled function to "Function_3".
    return makeCountedName(object, base, countOfKind<IVObject>(object->model(), IVObject::Type::Function, object) + 1);
}

QString IVNameValidator::nameFunctionType(const IVObject *object) const
{
    if (!object) {
        return {};
    }
    const QString base = object->title().isEmpty() ? m_prefixes.value(object->type()) : object->title();
    // Only the types in the object's own model are counted. A clash with a shared type shows up in
    // isFunctionTypeNameUsed() and moves the counter on.
    return makeCountedName(
            object, base, countOfKind<IVObject>(object->model(), IVObject::Type::FunctionType, object) + 1);
}

QString IVNameValidator::nameRequiredInterface(const IVObject *object) const
{
    return nameInterface(object, IVObject::Type::RequiredInterface);
}

QString IVNameValidator::nameProvidedInterface(const IVObject *object) const
{
    return nameInterface(object, IVObject::Type::ProvidedInterface);
}

// Numbers per parent and per direction, so a function can have both RI_1 and PI_1. Unlike for
// functions, the current title is ignored. Without a parent function the sibling list stays empty
// and counting starts at 1.
QString IVNameValidator::nameInterface(const IVObject *object, IVObject::Type kind) const
{
    if (!object) {
        return {};
    }
    const IVFunctionType *parent = parentFunction(object);
    QList<IVInterface *> siblings;
    if (parent) {
        siblings = kind == IVObject::Type::RequiredInterface ? parent->ris() : parent->pis();
    }
    return makeCountedName(object, m_prefixes.value(kind), interfaceCounter(siblings, object));
}

QString IVNameValidator::nameComment(const IVObject *object) const
{
    if (!object) {
        return {};
    }
    // Comments may share a name, so the search ends at the first valid candidate; with two other
    // comments that is "Comment_3".
    return makeCountedName(object, m_prefixes.value(IVObject::Type::Comment),
            countOfKind<IVComment>(object->model(), IVObject::Type::Comment, object) + 1);
}

QString IVNameValidator::nameConnectionLayer(const IVObject *object) const
{
    if (!object) {
        return {};
    }
    // The count leaves this layer out but the name check does not: a single layer in the model
    // already titled "Layer_1" starts at 1, finds that name in use and gets "Layer_2".
    return makeCountedName(object, m_prefixes.value(IVObject::Type::ConnectionLayer),
            countOfKind<IVConnectionLayerType>(object->model(), IVObject::Type::ConnectionLayer, object) + 1);
}

// Gives "F1.out -> F2.in" for a connection and "F1.{a|b} -> F2.{c|d}" for a group. Nothing is
// checked for uniqueness. The values go into one arg() call, which replaces all places in a single
// pass, so a title containing "%2" is not expanded again.
QString IVNameValidator::nameConnection(const IVObject *object) const
{
    if (auto group = qobject_cast<const IVConnectionGroup *>(object)) {
        return QStringLiteral("%1.{%2} -> %3.{%4}")
                .arg(group->sourceName(), joinedTitles(group->groupedSourceInterfaces()), group->targetName(),
                        joinedTitles(group->groupedTargetInterfaces()));
    }
    if (auto connection = qobject_cast<const IVConnection *>(object)) {
        return QStringLiteral("%1.%2 -> %3.%4")
                .arg(connection->sourceName(), connection->sourceInterfaceName(), connection->targetName(),
                        connection->targetInterfaceName());
    }
    return {};
}

// Answers from kind and place alone, without comparing titles, and must stay in step with the
// scopes used by isAcceptableName(). Objects of different types never conflict, so a required and
// a provided interface of one function may share a name.
bool IVNameValidator::namesMustDiffer(const IVObject *a, const IVObject *b)
{
    if (!a || !b || a == b || a->type() != b->type()) {
        return false;
    }
    switch (a->type()) {
    case IVObject::Type::Function:
    case IVObject::Type::FunctionType:
    case IVObject::Type::ConnectionLayer:
        // Looked up in the whole model, at every depth.
        return true;
    case IVObject::Type::RequiredInterface:
    case IVObject::Type::ProvidedInterface:
        // The first test keeps two interfaces without a parent function from matching as null ==
        // null.
        return parentFunction(a) && parentFunction(a) == parentFunction(b);
    default:
        return false;
    }
}

bool IVNameValidator::isFunctionNameUsed(const QString &name, const IVObject *object) const
{
    if (name.isEmpty() || !object) {
        return false;
    }
    if (const IVModel *model = object->model()) {
        const IVFunction *found = model->getFunction(name, Qt::CaseSensitive);
        return found && found != object;
    }
    // Without a model the functions nested in the object itself are the only ones compared.
    if (auto function = qobject_cast<const IVFunction *>(object)) {
        return isUsedAmong(function->functions(), name, object);
    }
    return false;
}

bool IVNameValidator::isFunctionTypeNameUsed(const QString &name, const IVObject *object) const
{
    if (name.isEmpty() || !object) {
        return false;
    }
    if (const IVModel *model = object->model()) {
        const IVFunctionType *found = model->getFunctionType(name, Qt::CaseSensitive);
        if (found && found != object) {
            return true;
        }
        // A name can be free in this model and still belong to a shared type, so both look-ups
        // have to come back without another type.
        const IVFunctionType *shared = model->getSharedFunctionType(name, Qt::CaseSensitive);
        return shared && shared != object;
    }
    if (auto function = qobject_cast<const IVFunctionType *>(object)) {
        return isUsedAmong(function->functionTypes(), name, object);
    }
    return false;
}

bool IVNameValidator::isRequiredInterfaceNameUsed(const QString &name, const IVObject *object) const
{
    if (name.isEmpty() || !object) {
        return false;
    }
    const IVFunctionType *parent = parentFunction(object);
    // An interface outside a function has no siblings, so every name is free for it. The flag is
    // what separates this look-up from the one for provided interfaces.
    return parent && parent->interfaceWithTitle(true, name, qobject_cast<const IVInterface *>(object));
}

bool IVNameValidator::isProvidedInterfaceNameUsed(const QString &name, const IVObject *object) const
{
    if (name.isEmpty() || !object) {
        return false;
    }
    const IVFunctionType *parent = parentFunction(object);
    return parent && parent->interfaceWithTitle(false, name, qobject_cast<const IVInterface *>(object));
}

// Walks all objects of the model on each call, and makeCountedName() calls it once per candidate.
// The object serves only to reach the model; without one, no name is in use.
bool IVNameValidator::isConnectionLayerNameUsed(const QString &name, const IVObject *object) const
{
    if (name.isEmpty() || !object) {
        return false;
    }
    const IVModel *model = object->model();
    if (!model) {
        return false;
    }
    // The object itself counts as a user of its own name.
    const auto &objects = model->objects();
    for (auto it = objects.cbegin(); it != objects.cend(); ++it) {
        const auto layer = qobject_cast<const IVConnectionLayerType *>(it.value());
        if (layer && layer->type() == IVObject::Type::ConnectionLayer && layer->title() == name) {
            return true;
        }
    }
    return false;
}

} // namespace ivm
