#pragma once

#include "commands/commandsstackbase.h"
#include "tracking/requirementsmodelbase.h"

#include <QPointer>

namespace shared {

class PropertyTemplateConfig;
class VEObject;

/*!
 * The requirements table tied to one model object: the check boxes show the ids the object
 * carries, and ticking one rewrites the object's ids as one undoable attributes change pushed
 * into the host's command macro. Object, macro and definitions are not owned.
 */
class RequirementsModel : public requirement::RequirementsModelBase
{
    Q_OBJECT

public:
    explicit RequirementsModel(requirement::RequirementsManager *manager = nullptr, QObject *parent = nullptr);
    ~RequirementsModel() override;

    void setDataObject(VEObject *object);
    void setCommandMacro(cmd::CommandsStackBase::Macro *macro);
    void setPropertyTemplateConfig(PropertyTemplateConfig *config);
    // The attribute written; "requirement_ids" unless set.
    void setAttributeName(const QString &name);

    // Without an object the check column shows no state.
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    // Without object, macro or definitions a toggle is refused with false.
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;

private:
    QPointer<VEObject> m_dataObject;
    cmd::CommandsStackBase::Macro *m_macro = nullptr; // not owned
    PropertyTemplateConfig *m_config = nullptr; // not owned
    QString m_attributeName;
    // The change under way is this model's own; it announces the one cell itself.
    bool m_writing = false;
};

} // namespace shared
