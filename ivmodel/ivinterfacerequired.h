/*
 * Mirrors connected provided interfaces onto a required one while a switch attribute is on.
 * setPrototype() ignores a call made while the switch is off, and dropping the last prototype
 * brings the saved state back. A change of the switch is announced by a signal, which the
 * connections answer with setPrototype() or unsetPrototype(). Labels are computed on request from
 * the prototypes that are still alive.
 */
#pragma once

#include "ivmodel/ivinterface.h"

#include "entitycore/entityattribute.h"

#include <QMetaType>
#include <QString>
#include <QStringList>

#include <memory>

namespace ivm {

struct IVInterfaceRequiredPrivate;

/*!
  A required interface. While its "Korvo::InheritPI" is on, every provided interface connected to
  it becomes a prototype that it mirrors.
 */
class IVInterfaceRequired : public IVInterface
{
    Q_OBJECT
public:
    explicit IVInterfaceRequired(const CreationInfo &info = CreationInfo());
    ~IVInterfaceRequired() override;

    bool isInheritPI() const;
    bool hasPrototype(const IVInterfaceProvided *pi) const;
    bool hasPrototypePi() const;
    void setPrototype(const IVInterfaceProvided *pi);
    void unsetPrototype(const IVInterfaceProvided *pi);

    void cloneInternals(const IVInterface *origin) override;
    void restoreInternals(const IVInterface *origin) override;

    QStringList inheritedLables() const;
    QStringList collectInheritedLabels() const;
    // Numbers equal labels downwards: a, b, a becomes a#2, b, a#1.
    void namesForRIToPIs(QStringList &labels) const;
    void namesForRIsToPI(QStringList &labels) const;
    QStringList ifaceLabelList() const;
    QString ifaceLabel() const override;

Q_SIGNALS:
    void propChanged_InheritPI(bool inheritance);
    void inheritedLabelsChanged(const QStringList &labels);

protected:
    void setAttributeImpl(const QString &name, const QVariant &value, EntityAttribute::Type type) override;

private:
    void setNameImpl(QString text, EntityAttribute::Type type);
    void emitInheritedLabelsChanged();

    std::unique_ptr<IVInterfaceRequiredPrivate> const d;
};

} // namespace ivm

Q_DECLARE_METATYPE(ivm::IVInterfaceRequired *)
