#include "ivmodel/ivinterfacerequired.h"

#include "ivmodel/ivcommonprops.h"
#include "ivmodel/ivconnection.h"
#include "ivmodel/ivfunctiontype.h"
#include "ivmodel/ivinterface_p.h"
#include "ivmodel/ivmodel.h"
#include "ivmodel/ivnamevalidator.h"

#include <QMetaMethod>
#include <QPointer>

#include <algorithm>

namespace ivm {

struct IVInterfaceRequiredPrivate {
    // Guarded: a prototype may be destroyed before the connection that set it tells us.
    QList<QPointer<const IVInterfaceProvided>> prototypes;
    // Set while the saved state is put back, so that the name rules leave it as it was saved.
    bool restoring = false;

    QList<const IVInterfaceProvided *> livePrototypes() const
    {
        QList<const IVInterfaceProvided *> result;
        for (const QPointer<const IVInterfaceProvided> &entry : prototypes) {
            if (entry) {
                result.append(entry.data());
            }
        }
        return result;
    }
};

IVInterfaceRequired::IVInterfaceRequired(const CreationInfo &info)
    : IVInterface(IVObject::Type::RequiredInterface, info)
    , d(std::make_unique<IVInterfaceRequiredPrivate>())
{
}

IVInterfaceRequired::~IVInterfaceRequired() = default;

bool IVInterfaceRequired::isInheritPI() const
{
    return entityAttributeValue<bool>(meta::Props::token(meta::Props::Token::InheritPI), false);
}

bool IVInterfaceRequired::hasPrototype(const IVInterfaceProvided *pi) const
{
    return pi
            && std::any_of(d->prototypes.cbegin(), d->prototypes.cend(),
                    [pi](const QPointer<const IVInterfaceProvided> &entry) { return entry == pi; });
}

bool IVInterfaceRequired::hasPrototypePi() const
{
    return std::any_of(d->prototypes.cbegin(), d->prototypes.cend(),
            [](const QPointer<const IVInterfaceProvided> &entry) { return !entry.isNull(); });
}

void IVInterfaceRequired::setPrototype(const IVInterfaceProvided *pi)
{
    if (!pi || !isInheritPI()) {
        return;
    }
    if (!hasPrototype(pi)) {
        d->prototypes.append(QPointer<const IVInterfaceProvided>(pi));
    }
    // Also for a known prototype: reflect it afresh.
    cloneInternals(pi);
    emitInheritedLabelsChanged();
}

void IVInterfaceRequired::unsetPrototype(const IVInterfaceProvided *pi)
{
    if (!pi) {
        return;
    }
    const int count = d->prototypes.size();
    d->prototypes.erase(
            std::remove_if(d->prototypes.begin(), d->prototypes.end(),
                    [pi](const QPointer<const IVInterfaceProvided> &entry) { return entry.isNull() || entry == pi; }),
            d->prototypes.end());

    // Only what was inherited is given back: a state saved for another binding (an instance's RI
    // mirroring its function type) stays when a PI that never was a prototype is unset.
    const bool dropped = d->prototypes.size() != count;
    if (dropped && (d->prototypes.isEmpty() || !isInheritPI())) {
        restoreInternals(pi);
    } else {
        // Other prototypes remain: keep the mirrored state, but stop following a PI that is no
        // longer connected.
        auto sender = const_cast<IVInterfaceProvided *>(pi);
        disconnect(sender, &IVInterface::attributeChanged, this, &IVInterfaceRequired::onReflectedAttrChanged);
        disconnect(sender, &IVInterface::paramsChanged, this, &IVInterfaceRequired::onReflectedParamsChanged);
        // What was mirrored from the dropped one is the last prototype's again, as if that one
        // had been connected last.
        if (dropped && !d->prototypes.isEmpty() && d->prototypes.last()) {
            cloneInternals(d->prototypes.last());
        }
    }
    emitInheritedLabelsChanged();
}

void IVInterfaceRequired::cloneInternals(const IVInterface *origin)
{
    IVInterface::cloneInternals(origin);
    // An RI clone of a function type's RI repeats the type's switch changes.
    if (auto ri = qobject_cast<const IVInterfaceRequired *>(origin)) {
        connect(ri, &IVInterfaceRequired::propChanged_InheritPI, this, &IVInterfaceRequired::propChanged_InheritPI,
                Qt::UniqueConnection);
    }
}

void IVInterfaceRequired::restoreInternals(const IVInterface *origin)
{
    if (QHash<QString, EntityAttribute> *saved = savedAttributes()) {
        // The switch is the user's current choice, not part of the state saved before mirroring:
        // restoring the saved "on" after switching off would leave the RI switched on but idle.
        const QString inheritName = meta::Props::token(meta::Props::Token::InheritPI);
        const EntityAttribute current = entityAttribute(inheritName);
        if (current.name() == inheritName) {
            saved->insert(inheritName, current);
        } else {
            saved->remove(inheritName);
        }
    }

    d->restoring = true;
    IVInterface::restoreInternals(origin);
    d->restoring = false;

    if (auto ri = qobject_cast<const IVInterfaceRequired *>(origin)) {
        disconnect(ri, &IVInterfaceRequired::propChanged_InheritPI, this, &IVInterfaceRequired::propChanged_InheritPI);
    }
}

void IVInterfaceRequired::emitInheritedLabelsChanged()
{
    // The labels take a look at every prototype and its connections; every connection read sets
    // its PI as prototype, with nobody listening yet.
    static const QMetaMethod labelsSignal = QMetaMethod::fromSignal(&IVInterfaceRequired::inheritedLabelsChanged);
    if (!signalsBlocked() && isSignalConnected(labelsSignal)) {
        Q_EMIT inheritedLabelsChanged(inheritedLables());
    }
}

QStringList IVInterfaceRequired::inheritedLables() const
{
    const QString title = this->title();
    const QHash<QString, EntityAttribute> *saved = savedAttributes();
    const QString savedName =
            saved ? saved->value(meta::Props::token(meta::Props::Token::name)).value().toString() : QString();

    QStringList result;
    if (title != savedName) {
        return { title };
    }
    if (IVNameValidator::isAutogeneratedName(this) && isInheritPI()) {
        result = collectInheritedLabels();
        namesForRIToPIs(result);
        namesForRIsToPI(result);
    }
    if (result.isEmpty()) {
        result.append(title);
    }
    return result;
}

QStringList IVInterfaceRequired::collectInheritedLabels() const
{
    const QList<const IVInterfaceProvided *> prototypes = d->livePrototypes();
    QStringList titles;
    for (const IVInterfaceProvided *pi : prototypes) {
        titles.append(pi->title());
    }

    QStringList labels;
    for (const IVInterfaceProvided *pi : prototypes) {
        QString label = pi->title();
        if (titles.count(label) > 1) {
            const IVObject *parentObj = pi->parentObject();
            label = (parentObj ? parentObj->title() : QString()) + QLatin1Char('.') + label;
        }
        labels.prepend(label);
    }
    return labels;
}

void IVInterfaceRequired::namesForRIToPIs(QStringList &labels) const
{
    for (int i = 0; i < labels.size(); ++i) {
        const QString label = labels.at(i);
        int remaining = labels.count(label);
        if (remaining < 2) {
            continue;
        }
        for (QString &entry : labels) {
            if (entry == label) {
                entry = label + QLatin1Char('#') + QString::number(remaining--);
            }
        }
    }
}

void IVInterfaceRequired::namesForRIsToPI(QStringList &labels) const
{
    const IVModel *ivModel = model();
    if (!function() || !ivModel) {
        return;
    }

    const QList<const IVInterfaceProvided *> prototypes = d->livePrototypes();
    for (const IVInterfaceProvided *pi : prototypes) {
        const QList<IVConnection *> connections = ivModel->getConnectionsForIface(pi->id());
        for (int i = connections.size() - 1; i >= 0; --i) {
            const IVConnection *connection = connections.at(i);
            IVInterface *source = connection->sourceInterface();
            IVInterface *target = connection->targetInterface();
            if (source == this || target == this) {
                continue;
            }
            IVInterface *other = nullptr;
            if (source && source != pi && source->isRequired()) {
                other = source;
            } else if (target && target != pi && target->isRequired()) {
                other = target;
            }
            auto otherRi = qobject_cast<IVInterfaceRequired *>(other);
            if (!otherRi || !otherRi->isInheritPI()) {
                continue;
            }
            const int index = labels.indexOf(pi->title());
            if (index >= 0) {
                labels[index] = pi->title() + QLatin1Char('#') + QString::number(i);
            }
        }
    }
}

QStringList IVInterfaceRequired::ifaceLabelList() const
{
    if (isInheritPI()) {
        const QStringList labels = inheritedLables();
        if (!labels.isEmpty()) {
            return labels;
        }
    }
    return { title() };
}

QString IVInterfaceRequired::ifaceLabel() const
{
    return ifaceLabelList().join(QLatin1String(", "));
}

void IVInterfaceRequired::setAttributeImpl(const QString &name, const QVariant &value, EntityAttribute::Type type)
{
    if (name.isEmpty()) {
        return;
    }

    switch (meta::Props::token(name)) {
    case meta::Props::Token::InheritPI: {
        const bool inherit = value.toBool();
        if (inherit == isInheritPI()) {
            IVInterface::setAttributeImpl(name, value, type);
            return;
        }
        emitInheritedLabelsChanged();
        IVInterface::setAttributeImpl(name, value, type);
        // The connections answer by setting or unsetting their PI as prototype.
        Q_EMIT propChanged_InheritPI(inherit);
        return;
    }
    case meta::Props::Token::name:
        if (!d->restoring) {
            setNameImpl(value.toString(), type);
            return;
        }
        break;
    default:
        break;
    }
    IVInterface::setAttributeImpl(name, value, type);
}

void IVInterfaceRequired::setNameImpl(QString text, EntityAttribute::Type type)
{
    const QList<const IVInterfaceProvided *> prototypes = d->livePrototypes();
    bool autonamed = true;
    if (text.isEmpty()) {
        text = isInheritPI() && !prototypes.isEmpty() ? prototypes.first()->title()
                                                      : IVNameValidator::nextNameFor(this);
    } else if (!isInheritPI()) {
        autonamed = IVNameValidator::isAutogeneratedName(this, text);
    } else {
        const auto it = std::find_if(prototypes.cbegin(), prototypes.cend(),
                [this, &text](const IVInterfaceProvided *pi) { return nameFromCloneOrigin(pi) == text; });
        const IVInterfaceProvided *matching = it == prototypes.cend() ? nullptr : *it;
        // The name rules judge only a name given anew: a name read or taken from what the
        // interface mirrors is kept as it is, so that the view is written back as it was.
        const bool acceptable = isReflecting() ? !ifacedetail::siblingHasTitle(this, text)
                                               : IVNameValidator::isAcceptableName(this, text);
        if (!acceptable) {
            const IVFunctionType *piFunction = matching ? matching->function() : nullptr;
            if (!piFunction) {
                return;
            }
            text = piFunction->title() + QLatin1Char('_') + matching->title();
        } else {
            autonamed = matching != nullptr;
        }
    }

    if (QHash<QString, EntityAttribute> *saved = savedAttributes()) {
        // A name of the user's choice survives the end of the inheritance.
        // A missing entry is made nameless, so that restoring the saved table skips it.
        (*saved)[meta::Props::token(meta::Props::Token::Autonamed)].setValue(autonamed);
        if (!autonamed) {
            const QString nameAttr = meta::Props::token(meta::Props::Token::name);
            auto nameIt = saved->find(nameAttr);
            if (nameIt == saved->end()) {
                saved->insert(nameAttr, EntityAttribute(nameAttr, text, EntityAttribute::Type::Attribute));
            } else {
                nameIt->setValue(text);
            }
        }
    }

    setEntityProperty(meta::Props::token(meta::Props::Token::Autonamed), autonamed);
    IVInterface::setAttributeImpl(meta::Props::token(meta::Props::Token::name), text, type);
}

} // namespace ivm
