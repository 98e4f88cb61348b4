/*
 * Shows and edits the requirement links of one object in the requirements table. The object is the
 * source of the check marks: data() reads its ids on each call, and setData() does not write to it
 * directly but pushes a command with the whole new id list into the macro. The object's change
 * signal refreshes the check column, unless the change comes from setData(), which announces its
 * own cell. Object, macro and definitions must all be set before a tick is accepted.
 */
#include "tracking/requirementsmodel.h"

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
    if (m_dataObject) {
        disconnect(m_dataObject, nullptr, this, nullptr);
    }
    m_dataObject = object;
    if (object) {
        // The links change also behind the table's back (an undone macro): views and the
        // used-only filter follow.
        connect(object, &VEObject::attributeChanged, this, [this](const QString &name) {
            // With no rows, index(rowCount() - 1, CheckColumn) would ask for row -1, so an empty
            // table announces nothing.
            if (!m_writing && rowCount() > 0 && (name == QLatin1String("requirement_ids") || name == m_attributeName)) {
                Q_EMIT dataChanged(index(0, CheckColumn), index(rowCount() - 1, CheckColumn), { Qt::CheckStateRole });
            }
        });
    }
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
        // The id is fetched through data() again, but with ItemIdRole on the ID column, so that
        // call passes this branch by and does not recurse.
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
    // The links are kept as one comma-separated text: such an id, or an empty one, would read
    // back as others.
    if (id.isEmpty() || id.contains(QLatin1Char(','))) {
        return false;
    }
    // The attribute is replaced as a whole: with A and B linked, ticking C writes "A,B,C", and
    // unticking A after that writes "B,C".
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
    m_writing = true;
    const bool pushed = m_macro->push(new cmd::CmdEntityAttributesChange(m_config, m_dataObject, { attribute }));
    m_writing = false;
    Q_EMIT dataChanged(index, index, { Qt::CheckStateRole });
    return pushed;
}

} // namespace shared
