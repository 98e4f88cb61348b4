#include "requirementsmodel.h"

#include "commands/cmdentityattributeschange.h"
#include "entitycore/entityattribute.h"
#include "entitycore/veobject.h"

namespace shared {

RequirementsModel::RequirementsModel(requirement::RequirementsManager *manager, QObject *parent)
    : requirement::RequirementsModelBase(manager, parent)
    , m_attributeName(QStringLiteral("requirement_ids"))
{
}

RequirementsModel::~RequirementsModel() = default;

void RequirementsModel::setDataObject(VEObject *object)
{
    m_dataObject = object;
}

void RequirementsModel::setCommandMacro(cmd::CommandsStackBase::Macro *macro)
{
    m_macro = macro;
}

void RequirementsModel::setPropertyTemplateConfig(PropertyTemplateConfig *config)
{
    m_config = config;
}

void RequirementsModel::setAttributeName(const QString &name)
{
    m_attributeName = name;
}

QVariant RequirementsModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount()) {
        return QVariant();
    }
    if (index.column() == CheckColumn && role == Qt::CheckStateRole) {
        if (!m_dataObject) {
            return QVariant();
        }
        const bool linked = m_dataObject->requirementIDs().contains(getReqIfIdFromModelIndex(index));
        return linked ? Qt::Checked : Qt::Unchecked;
    }
    return requirement::RequirementsModelBase::data(index, role);
}

bool RequirementsModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || index.column() != CheckColumn || role != Qt::CheckStateRole) {
        return requirement::RequirementsModelBase::setData(index, value, role);
    }
    if (!m_dataObject || !m_macro || !m_config) {
        return false;
    }
    const QString id = getReqIfIdFromModelIndex(index);
    // The links are kept as one comma-separated text: such an id would read back as others.
    if (id.contains(QLatin1Char(','))) {
        return false;
    }
    QStringList ids = m_dataObject->requirementIDs();
    if (value.toBool()) {
        ids.append(id);
        m_selectedRequirements.append(id);
    } else {
        ids.removeOne(id);
        m_selectedRequirements.removeAll(id);
    }
    const EntityAttribute attribute(m_attributeName, ids.join(QLatin1Char(',')), EntityAttribute::Type::Attribute);
    // The macro's stack owns the pushed command.
    const bool pushed = m_macro->push(new cmd::CmdEntityAttributesChange(m_config, m_dataObject, { attribute }));
    Q_EMIT dataChanged(index, index, { Qt::CheckStateRole });
    return pushed;
}

} // namespace shared
