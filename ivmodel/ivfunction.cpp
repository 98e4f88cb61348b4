/*
 * Keeps a function in step with the function type it is bound to. postInit() looks the type up by
 * the instance_of attribute and setInstanceOf() binds: cloneInternals() saves the function's own
 * state and copies the type's attributes and context parameters, after which the type's change
 * signals drive reflectAttr() and reflectContextParam(). Leaving a type runs restoreInternals(),
 * which works from the saved state. The implementation list lives beside the attributes, and the
 * default_implementation and language attributes are set from it.
 */
#include "ivmodel/ivfunction.h"

#include "ivmodel/ivcommonprops.h"
#include "ivmodel/ivmodel.h"

#include "entitycore/errorhub.h"
#include "entitycore/propertytemplate.h"
#include "entitycore/propertytemplateconfig.h"

#include <QBitArray>
#include <QMetaType>
#include <QPointer>

#include <algorithm>

namespace ivm {

struct IVFunctionPrivate {
    // A weak reference: it turns null by itself when the type is destroyed, so a function can
    // become unbound without setInstanceOf().
    QPointer<IVFunctionType> fnType;
    QList<EntityAttribute> implementations;

    // The own state, taken at the first binding and kept for the rest of the object's life.
    QHash<QString, EntityAttribute> originalAttrs;
    QList<EntityAttribute> originalImplementations;
    QList<shared::ContextParameter> originalContextParams;
    QString originalDefaultImplementation;
    // Tells a saved state that happens to be empty from one not taken yet.
    bool originalTaken = false;
};

namespace {

// Kept by every full mirroring.
const QList<meta::Props::Token> &ownValueTokens()
{
    static const QList<meta::Props::Token> tokens {
        meta::Props::Token::is_type,
        meta::Props::Token::instance_of,
        meta::Props::Token::name,
        meta::Props::Token::RootCoordinates,
        meta::Props::Token::coordinates,
        meta::Props::Token::enable_multicast,
    };
    return tokens;
}

// Ignored when they change on the bound type.
bool isUnmirrored(meta::Props::Token token)
{
    static const QBitArray bits = [] {
        // Sized by RootCoordinates, so a token added to the list below must not lie above it;
        // setBit() needs an index within the array.
        QBitArray result(static_cast<int>(meta::Props::Token::RootCoordinates) + 1);
        for (const meta::Props::Token t : { meta::Props::Token::is_type, meta::Props::Token::instance_of,
                     meta::Props::Token::is_visible, meta::Props::Token::enable_multicast,
                     meta::Props::Token::coordinates, meta::Props::Token::RootCoordinates }) {
            result.setBit(static_cast<int>(t));
        }
        return result;
    }();
    const int index = static_cast<int>(token);
    return index < bits.size() && bits.testBit(index);
}

bool registerMetaType()
{
    qRegisterMetaType<IVFunction *>("ivm::IVFunction*");
    QMetaType::registerDebugStreamOperator<IVFunction *>();
    return true;
}

} // namespace

IVFunction::IVFunction(QObject *parent, const shared::Id &id)
    : IVFunctionType(IVObject::Type::Function, parent, id)
    , d(std::make_unique<IVFunctionPrivate>())
{
    // The static local makes the registration run once, when the first function is created.
    static const bool registered = registerMetaType();
    Q_UNUSED(registered)
}

IVFunction::~IVFunction() = default;

IVFunctionType *IVFunction::instanceOf() const
{
    return d->fnType.data();
}

// The old type is left completely before the new one is stored and cloned, so going from type A to
// type B passes through the saved own state.
void IVFunction::setInstanceOf(IVFunctionType *type)
{
    if (type == instanceOf()) {
        return;
    }

    // Without the disconnects a change in the old type would still reach the slots, which read
    // whichever type is bound by then. restoreInternals() needs fnType to be the old type still,
    // to remove this instance from it.
    if (IVFunctionType *bound = instanceOf()) {
        disconnect(bound, &IVFunctionType::contextParamsChanged, this, &IVFunction::reflectContextParam);
        disconnect(bound, &IVFunctionType::attributeChanged, this, &IVFunction::reflectAttr);
        restoreInternals();
    }

    d->fnType = type;
    if (!type) {
        return;
    }

    cloneInternals();
    connect(type, &IVFunctionType::attributeChanged, this, &IVFunction::reflectAttr);
    connect(type, &IVFunctionType::contextParamsChanged, this, &IVFunction::reflectContextParam);
}

bool IVFunction::inheritsFunctionType() const
{
    return instanceOf() && !isReference();
}

bool IVFunction::postInit()
{
    if (IVModel *ivModel = model()) {
        const QString typeName =
                entityAttributeValue<QString>(meta::Props::token(meta::Props::Token::instance_of), QString());
        if (!typeName.isEmpty()) {
            const QHash<QString, IVFunctionType *> types = ivModel->getAvailableFunctionTypes(this);
            if (IVFunctionType *type = types.value(typeName)) {
                setInstanceOf(type);
            } else {
                // An unknown type name leaves the function unbound, with only a warning.
                shared::ErrorHub::addError(
                        shared::ErrorItem::Warning, tr("Function type '%1' error").arg(typeName), QString(), -1);
            }
        }
        checkDefaultFunctionImplementation();
    }
    return IVObject::postInit();
}

// Takes attrs over but puts the function's own values back for the names in ownValueTokens(): with
// attrs name=T, language=C and an own name=F, the function ends with name=F and language=C. The
// restore uses this method too, so a name or coordinates edited while bound survive unbinding.
void IVFunction::reflectAttrs(const QHash<QString, EntityAttribute> &attrs)
{
    QHash<QString, EntityAttribute> newAttrs = attrs;
    const QHash<QString, EntityAttribute> own = entityAttributes();
    for (const meta::Props::Token token : ownValueTokens()) {
        const QString name = meta::Props::token(token);
        // An empty attribute is skipped when stored, so a name the function lacks ends absent.
        newAttrs.insert(name, own.value(name));
    }
    setEntityAttributes(newAttrs);

    const QString typeLanguage = meta::Props::token(meta::Props::Token::type_language);
    const auto it = attrs.constFind(typeLanguage);
    if (it != attrs.cend()) {
        // Comes after the full set is stored, since a language entry in that set would otherwise
        // overwrite it.
        setEntityAttribute(meta::Props::token(meta::Props::Token::language), it->value());
    }
}

IVFunctionType *IVFunction::boundTypeForSlot() const
{
    IVFunctionType *type = instanceOf();
    if (!type) {
        if (auto senderType = qobject_cast<IVFunctionType *>(sender())) {
            shared::ErrorHub::addError(shared::ErrorItem::Warning,
                    tr("The Function type \"%1\" (%2) has not been disconnected, it seems")
                            .arg(senderType->title(), senderType->id().toString()),
                    QString(), -1);
        }
    }
    return type;
}

void IVFunction::reflectAttr(const QString &attrName)
{
    IVFunctionType *type = boundTypeForSlot();
    if (!type) {
        return;
    }

    const meta::Props::Token token = meta::Props::token(attrName);
    if (isUnmirrored(token)) {
        return;
    }
    switch (token) {
    case meta::Props::Token::Unknown:
        // A name without a token of its own leads to a full mirroring instead of a single copy.
        reflectAttrs(type->entityAttributes());
        break;
    case meta::Props::Token::name:
        // The function keeps its own name; renaming the type changes only the reference by which
        // postInit() looks it up.
        setEntityAttribute(meta::Props::token(meta::Props::Token::instance_of), type->title());
        break;
    default:
        setEntityAttribute(type->entityAttribute(attrName));
        break;
    }
}

// The list comes from params, but a parameter the function already has by name keeps its default
// value: period=10 in params and period=25 here give period=25. Parameters missing from params are
// dropped.
void IVFunction::reflectContextParams(const QList<shared::ContextParameter> &params)
{
    QList<shared::ContextParameter> newParams = params;
    for (shared::ContextParameter &param : newParams) {
        const shared::ContextParameter own = contextParam(param.name());
        if (!own.isNull()) {
            param.setDefaultValue(own.defaultValue());
        }
    }
    setContextParams(newParams);
}

void IVFunction::reflectContextParam()
{
    IVFunctionType *type = boundTypeForSlot();
    if (!type) {
        return;
    }
    reflectContextParams(type->contextParams());
}

void IVFunction::cloneInternals()
{
    // Must come before anything of the type is copied in, or the type's values would be saved as
    // the function's own.
    if (!d->originalTaken) {
        d->originalAttrs = entityAttributes();
        d->originalContextParams = contextParams();
        d->originalImplementations = d->implementations;
        d->originalDefaultImplementation = defaultImplementation();
        d->originalTaken = true;
    }

    IVFunctionType *type = instanceOf();
    if (!type) {
        return;
    }
    type->rememberInstance(this);
    d->implementations.clear();
    reflectAttrs(type->entityAttributes());
    reflectContextParams(type->contextParams());
    // Needs the attributes mirrored above: with the list just emptied, a language of C there gives
    // a single implementation named default with language C, provided the function is in a model.
    checkDefaultFunctionImplementation();
}

void IVFunction::restoreInternals()
{
    if (IVFunctionType *type = instanceOf()) {
        type->forgetInstance(this);
    }
    if (!d->originalTaken) {
        return;
    }

    const QList<EntityAttribute> originalImplementations = d->originalImplementations;
    for (const EntityAttribute &implementation : originalImplementations) {
        if (!hasImplementationName(implementation.name())) {
            addImplementation(implementation.name(), implementation.value().toString());
        }
    }
    // The implementations must be back first, because the language is looked up among them by this
    // name.
    setDefaultImplementation(d->originalDefaultImplementation);
    reflectAttrs(d->originalAttrs);
    reflectContextParams(d->originalContextParams);
}

const QList<EntityAttribute> &IVFunction::implementations() const
{
    return d->implementations;
}

// An implementation is stored as an attribute: its name, with the language as value. Duplicate
// names are not refused here; hasImplementationName() tells beforehand.
void IVFunction::addImplementation(const QString &name, const QString &language)
{
    d->implementations.append(EntityAttribute(name, language, EntityAttribute::Type::Attribute));
    Q_EMIT implemntationListChanged();
}

void IVFunction::insertImplementation(int index, const EntityAttribute &value)
{
    // An index equal to the size is allowed here and appends; replacing and removing need an
    // existing entry.
    if (index < 0 || index > d->implementations.size()) {
        return;
    }
    d->implementations.insert(index, value);
    Q_EMIT implemntationListChanged();
}

void IVFunction::setImplementation(int index, const EntityAttribute &value)
{
    if (index < 0 || index >= d->implementations.size()) {
        return;
    }
    d->implementations[index] = value;
}

void IVFunction::removeImplementation(int index)
{
    if (index < 0 || index >= d->implementations.size()) {
        return;
    }
    d->implementations.removeAt(index);
    Q_EMIT implemntationListChanged();
}

bool IVFunction::hasImplementationName(const QString &name) const
{
    return std::any_of(d->implementations.cbegin(), d->implementations.cend(),
            [&name](const EntityAttribute &implementation) { return implementation.name() == name; });
}

QString IVFunction::defaultImplementation() const
{
    return entityAttributeValue<QString>(meta::Props::token(meta::Props::Token::default_implementation), QString());
}

// The name is stored even if no implementation has it; then the language stays as it was. With a=C
// and b=Ada listed, choosing b sets the language to Ada.
void IVFunction::setDefaultImplementation(const QString &name)
{
    setEntityAttribute(meta::Props::token(meta::Props::Token::default_implementation), name);
    for (const EntityAttribute &implementation : qAsConst(d->implementations)) {
        if (implementation.name() == name) {
            setEntityAttribute(meta::Props::token(meta::Props::Token::language), implementation.value());
            return;
        }
    }
}

// With implementations present, a default that names none of them moves to the first; with an
// empty list one named default is created. Calling it again changes nothing once the default is in
// the list.
void IVFunction::checkDefaultFunctionImplementation()
{
    if (!d->implementations.isEmpty()) {
        if (!hasImplementationName(defaultImplementation())) {
            setDefaultImplementation(d->implementations.first().name());
        }
        return;
    }

    const IVModel *ivModel = model();
    if (!ivModel) {
        return;
    }
    const QString languageAttr = meta::Props::token(meta::Props::Token::language);
    QString language = entityAttributeValue<QString>(languageAttr, QString());
    if (language.isEmpty()) {
        // The function's own language wins; the template's default value is used only when there
        // is none, and without a template no implementation is made.
        const shared::PropertyTemplateConfig *config = ivModel->dynPropConfig();
        const shared::PropertyTemplate *languageTemplate =
                config ? config->propertyTemplateForObject(this, languageAttr) : nullptr;
        if (!languageTemplate) {
            return;
        }
        language = languageTemplate->defaultValue().toString();
    }
    const QString defaultName = QStringLiteral("default");
    addImplementation(defaultName, language);
    setDefaultImplementation(defaultName);
}

bool IVFunction::isPseudoFunction() const
{
    return entityAttributeValue<QString>(meta::Props::token(meta::Props::Token::language), QString())
            == QLatin1String("Pseudo function");
}

QDebug operator<<(QDebug debug, const IVFunction &function)
{
    QDebugStateSaver saver(debug);
    debug.nospace();
    // Above the default verbosity the attributes go one to a line, indented by a tab; their order
    // follows the hash and is not fixed.
    const bool verbose = debug.verbosity() > QDebug::DefaultVerbosity;
    const char *separator = verbose ? "\n" : " ";
    const char *itemSeparator = verbose ? "\t" : " ";
    debug << "IVFunction(id=" << function.id() << ", title=" << function.titleUI() << ", attributes={" << separator;
    const QHash<QString, EntityAttribute> attrs = function.entityAttributes();
    for (auto it = attrs.cbegin(); it != attrs.cend(); ++it) {
        debug << itemSeparator << it.key() << "=" << it.value().value() << " " << static_cast<int>(it.value().type())
              << separator;
    }
    debug << "})";
    return debug;
}

QDebug operator<<(QDebug debug, const IVFunction *function)
{
    if (!function) {
        const QDebugStateSaver saver(debug);
        debug.nospace() << "ivm::IVFunction(nullptr)";
        return debug;
    }
    return debug << *function;
}

} // namespace ivm
