// The interface's clones and its reflection of another interface: the clone registry, the saved
// own state, and the mirroring of an origin's attributes and parameters.

#include "ivmodel/ivinterface.h"
#include "ivmodel/ivinterface_p.h"

#include "ivmodel/ivcommonprops.h"
#include "ivmodel/ivfunctiontype.h"
#include "ivmodel/ivnamevalidator.h"

namespace ivm {

namespace {

// Puts \a source's entry of \a name into \a target; keeps \a target's when \a source has none.
void copyAttribute(
        const QHash<QString, EntityAttribute> &source, const QString &name, QHash<QString, EntityAttribute> &target)
{
    const auto it = source.constFind(name);
    if (it != source.cend()) {
        target.insert(name, it.value());
    }
}

} // namespace

IVInterface *IVInterface::cloneOf() const
{
    return d->cloneOf.data();
}

bool IVInterface::isClone() const
{
    return cloneOf() != nullptr;
}

bool IVInterface::isCloned() const
{
    return !d->clones.isEmpty();
}

QList<QPointer<IVInterface>> IVInterface::clones() const
{
    return d->clones;
}

void IVInterface::setCloneOrigin(IVInterface *origin)
{
    if (origin == cloneOf()) {
        return;
    }
    d->cloneOf = origin;
    if (origin) {
        origin->rememberClone(this);
    }
}

void IVInterface::rememberClone(IVInterface *clone)
{
    if (!clone) {
        return;
    }
    const bool known = std::any_of(d->clones.cbegin(), d->clones.cend(),
            [clone](const QPointer<IVInterface> &entry) { return entry && entry == clone; });
    if (known) {
        return;
    }
    clone->cloneInternals(this);
    d->clones.append(QPointer<IVInterface>(clone));
}

void IVInterface::forgetClone(IVInterface *clone)
{
    if (clone) {
        clone->restoreInternals(this);
    }
    // With null this drops the entries whose interface is gone.
    d->clones.erase(std::remove_if(d->clones.begin(), d->clones.end(),
                            [clone](const QPointer<IVInterface> &entry) { return entry.data() == clone; }),
            d->clones.end());
}

void IVInterface::cloneInternals(const IVInterface *origin)
{
    if (!origin) {
        return;
    }

    if (!d->hasSaved) {
        const IVInterface *source = isClone() ? cloneOf() : this;
        d->savedAttrs = source->entityAttributes();
        d->savedParams = source->params();
        d->hasSaved = true;
    }

    // Only a changed kind is announced; the rest is stored silently.
    const bool wasBlocked = blockSignals(true);
    reflectAttrs(origin);
    reflectParams(origin);
    blockSignals(wasBlocked);

    if (storedKindDiffers()) {
        Q_EMIT attributeChanged(meta::Props::token(meta::Props::Token::kind));
    }

    auto sender = const_cast<IVInterface *>(origin);
    connect(sender, &IVInterface::attributeChanged, this, &IVInterface::onReflectedAttrChanged, Qt::UniqueConnection);
    connect(sender, &IVInterface::paramsChanged, this, &IVInterface::onReflectedParamsChanged, Qt::UniqueConnection);
}

void IVInterface::restoreInternals(const IVInterface *origin)
{
    if (origin) {
        auto sender = const_cast<IVInterface *>(origin);
        disconnect(sender, &IVInterface::attributeChanged, this, &IVInterface::onReflectedAttrChanged);
        disconnect(sender, &IVInterface::paramsChanged, this, &IVInterface::onReflectedParamsChanged);
    }

    if (!d->hasSaved) {
        return;
    }

    // The position stays the one the interface has now.
    for (const meta::Props::Token token : { meta::Props::Token::RootCoordinates, meta::Props::Token::coordinates }) {
        const QString name = meta::Props::token(token);
        const EntityAttribute current = entityAttribute(name);
        if (current.name() == name) {
            d->savedAttrs.insert(name, current);
        } else {
            d->savedAttrs.remove(name);
        }
    }

    keepDerivedName(d->savedAttrs);

    const bool kindDiffers = storedKindDiffers();

    const bool wasBlocked = blockSignals(true);
    setEntityAttributes(d->savedAttrs);
    setParams(d->savedParams);
    blockSignals(wasBlocked);

    if (kindDiffers) {
        Q_EMIT attributeChanged(meta::Props::token(meta::Props::Token::kind));
    }

    d->savedAttrs.clear();
    d->savedParams.clear();
    d->hasSaved = false;
}

void IVInterface::reflectAttrs(const IVInterface *origin)
{
    if (!origin) {
        return;
    }

    QHash<QString, EntityAttribute> newAttrs = origin->entityAttributes();
    const bool nested = origin->isNestedInFunctionType();
    const QString nameAttr = meta::Props::token(meta::Props::Token::name);

    if (nested || isAutoNamed()) {
        const QString name = nameFromCloneOrigin(origin);
        auto it = newAttrs.find(nameAttr);
        if (it != newAttrs.end() && !name.isEmpty()) {
            it->setValue(name);
        }
    } else {
        copyAttribute(d->savedAttrs, nameAttr, newAttrs);
    }
    keepDerivedName(newAttrs);
    copyAttribute(d->savedAttrs, meta::Props::token(meta::Props::Token::required_system_element), newAttrs);

    const QHash<QString, EntityAttribute> current = entityAttributes();
    if (nested) {
        for (const meta::Props::Token token : { meta::Props::Token::coordinates, meta::Props::Token::RootCoordinates,
                     meta::Props::Token::Autonamed }) {
            copyAttribute(current, meta::Props::token(token), newAttrs);
        }
    } else {
        for (const meta::Props::Token token : { meta::Props::Token::InheritPI, meta::Props::Token::coordinates,
                     meta::Props::Token::RootCoordinates, meta::Props::Token::Autonamed }) {
            // An RI inheriting from a PI keeps its own switch; a clone takes its origin's.
            if (token == meta::Props::Token::InheritPI && !(isRequired() && origin->isProvided())) {
                continue;
            }
            copyAttribute(current, meta::Props::token(token), newAttrs);
        }
    }
    // Multicast belongs to the RI's own connections: taking the PI's value would refuse the
    // RI's further connections on load and be written back. So does the group name: the PI's
    // group holds the PI's connections, not this one.
    if (isRequired() && origin->isProvided()) {
        for (const meta::Props::Token token :
                { meta::Props::Token::enable_multicast, meta::Props::Token::group_name }) {
            const QString own = meta::Props::token(token);
            newAttrs.remove(own);
            copyAttribute(current, own, newAttrs);
        }
    }

    const bool wasReflecting = d->reflecting;
    d->reflecting = true;
    setEntityAttributes(newAttrs);
    d->reflecting = wasReflecting;
}

void IVInterface::keepDerivedName(QHash<QString, EntityAttribute> &attrs) const
{
    // A clone takes no name but the one derived from its clone origin (setAttributeImpl drops any
    // other). A table is stored after the old one was cleared, so another name in it would leave
    // the clone without any name, as when an instance's interface also mirrors the interface it
    // is connected to.
    const IVInterface *origin = cloneOf();
    if (!origin) {
        return;
    }
    const QString derived = nameFromCloneOrigin(origin);
    if (derived.isEmpty()) {
        return;
    }
    const QString nameAttr = meta::Props::token(meta::Props::Token::name);
    auto it = attrs.find(nameAttr);
    if (it == attrs.end()) {
        attrs.insert(nameAttr, EntityAttribute(nameAttr, derived, EntityAttribute::Type::Attribute));
    } else {
        it->setValue(derived);
    }
}

void IVInterface::reflectParams(const IVInterface *origin)
{
    if (origin) {
        setParams(origin->params());
    }
}

QString IVInterface::nameFromCloneOrigin(const IVInterface *origin) const
{
    if (!origin) {
        return {};
    }
    QString name = origin->title();
    if (function() && ifacedetail::siblingHasTitle(this, name)) {
        if (const IVFunctionType *originFunction = origin->function()) {
            name = originFunction->title() + QLatin1Char('_') + origin->title();
        }
    }
    return name;
}

bool IVInterface::isAutoNamed() const
{
    const QString autonamed = meta::Props::token(meta::Props::Token::Autonamed);
    if (!d->hasSaved) {
        const QVariant value = entityAttributeValue(autonamed, QVariant());
        return EntityAttribute::isNullValue(value) ? true : value.toBool();
    }
    const auto it = d->savedAttrs.constFind(autonamed);
    return it == d->savedAttrs.cend() ? true : it->value().toBool();
}

QVariant IVInterface::originalAttributeValue(const QString &name) const
{
    return d->savedAttrs.value(name).value();
}

bool IVInterface::storedKindDiffers() const
{
    const QString kindAttr = meta::Props::token(meta::Props::Token::kind);
    const auto it = d->savedAttrs.constFind(kindAttr);
    if (it == d->savedAttrs.cend()) {
        return true;
    }
    return it->value() != entityAttribute(kindAttr).value();
}

void IVInterface::onReflectedAttrChanged(const QString &attrName)
{
    Q_UNUSED(attrName)
    if (auto origin = qobject_cast<IVInterface *>(sender())) {
        reflectAttrs(origin);
    }
}

void IVInterface::onReflectedParamsChanged()
{
    if (auto origin = qobject_cast<IVInterface *>(sender())) {
        reflectParams(origin);
    }
}

} // namespace ivm
