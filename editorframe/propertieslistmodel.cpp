#include "editorframe/propertieslistmodel.h"

#include "commands/cmdentityattributeschange.h"
#include "commands/cmdentitypropertycreate.h"
#include "commands/cmdentitypropertyremove.h"
#include "commands/cmdentitypropertyrename.h"
#include "entitycore/entityattribute.h"
#include "entitycore/propertytemplate.h"
#include "entitycore/propertytemplateconfig.h"
#include "entitycore/valuecompare.h"
#include "entitycore/veobject.h"

#include <QFont>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QStandardItem>
#include <QUndoCommand>
#include <QtDebug>

#include <algorithm>
#include <utility>

namespace shared {

namespace {

// The state of a property just created: no value, or a null text.
bool isUnset(const QVariant &value)
{
    return !value.isValid() || (value.userType() == QMetaType::QString && value.toString().isNull());
}

// Sets a role only when its value changes, so that the editor of an unchanged cell is left alone.
void setRoleIfChanged(QStandardItem *item, const QVariant &value, int role)
{
    const QVariant current = item->data(role);
    if (current.userType() == value.userType() && sameValue(current, value)
            && current.toString().isNull() == value.toString().isNull()) {
        return;
    }
    // QStandardItem keeps a value equal to the old one as Qt 5 compares them (reals fuzzily, a
    // null text as an empty one).
    if (current == value) {
        item->setData(QVariant(), role);
    }
    item->setData(value, role);
}

} // namespace

class PropertiesListModelPrivate
{
public:
    cmd::CommandsStackBase::Macro *macro = nullptr; // not owned
    PropertyTemplateConfig *config = nullptr; // not owned
    QStringList names; // of the rows, in row order
    // The object has other rows than the table: they are brought in once control returns to the
    // event loop, or at once by an operation of the table's own.
    bool refreshPending = false;
    QMetaObject::Connection destroyedConnection;
};

PropertiesListModel::PropertiesListModel(
        cmd::CommandsStackBase::Macro *macro, PropertyTemplateConfig *config, QObject *parent)
    : PropertiesModelBase(parent)
    , d(std::make_unique<PropertiesListModelPrivate>())
{
    d->macro = macro;
    d->config = config;
    setColumnCount(2);
}

PropertiesListModel::~PropertiesListModel()
{
    disconnect(d->destroyedConnection);
}

void PropertiesListModel::setDataObject(VEObject *obj)
{
    d->refreshPending = false;
    removeRows(0, rowCount());
    d->names.clear();

    if (VEObject *previous = entity()) {
        disconnect(previous, &VEObject::attributeChanged, this, &PropertiesListModel::invalidateAttributes);
    }
    disconnect(d->destroyedConnection);

    setEntity(obj);
    if (!obj) {
        return;
    }
    connect(obj, &VEObject::attributeChanged, this, &PropertiesListModel::invalidateAttributes, Qt::UniqueConnection);
    // A destroyed object leaves an empty table behind.
    d->destroyedConnection = connect(obj, &QObject::destroyed, this, [this] {
        removeRows(0, rowCount());
        d->names.clear();
    });
    updateRows(d->config ? d->config->propertyTemplatesForObject(obj) : QList<PropertyTemplate *>());
}

// The rows themselves, not the name list: while rows are inserted, removed or moved the list is
// brought along only afterwards, and a count must agree with the row signals at every moment.
// Outside those calls both are equal.
int PropertiesListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : QStandardItemModel::rowCount(parent);
}

int PropertiesListModel::columnCount(const QModelIndex &) const
{
    return 2;
}

bool PropertiesListModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || !entity()) {
        return false;
    }

    const QVariant current = index.data(role);
    if (sameValue(current, value)) {
        if (role != PropertyDataRole || !isUnset(current)) {
            return false;
        }
    } else if (role != Qt::EditRole && role != PropertyDataRole) {
        return QStandardItemModel::setData(index, value, role);
    }

    const QString name = tokenNameFromIndex(index);
    const auto changeValue = [&](EntityAttribute::Type kind) {
        if (sameValue(entity()->entityAttributeValue(name), value) || !isValueValid(name, value.toString())) {
            return false;
        }
        return pushCommand(
                new cmd::CmdEntityAttributesChange(d->config, entity(), { EntityAttribute(name, value, kind) }));
    };

    if (isAttr(index) && index.column() == 1) {
        return changeValue(EntityAttribute::Type::Attribute);
    }
    if (isProp(index)) {
        if (index.column() == 0) {
            // Name cells carry no kind: a name edit renames whatever the row holds.
            const QString newName = value.toString();
            // A value without a row (hidden, or not for this object) would be overwritten.
            if (newName.isEmpty() || d->names.contains(newName) || entity()->hasEntityAttribute(newName)) {
                return false;
            }
            if (!pushCommand(new cmd::CmdEntityPropertyRename(entity(), { { name, newName } }))) {
                return false;
            }
            refreshPendingRows();
            const int position = d->names.indexOf(name);
            if (position >= 0) {
                d->names[position] = newName;
            }
            return true;
        }
        if (index.column() == 1) {
            return changeValue(EntityAttribute::Type::Property);
        }
        qWarning() << "Invalid column:" << index.column();
    }
    return QStandardItemModel::setData(index, value, role);
}

QVariant PropertiesListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole) {
        if (section == 0) {
            return tr("Name");
        }
        if (section == 1) {
            return tr("Value");
        }
    }
    return {};
}

bool PropertiesListModel::moveRows(const QModelIndex &sourceParent, int sourceRow, int count,
        const QModelIndex &destinationParent, int destinationChild)
{
    const bool moved =
            PropertiesModelBase::moveRows(sourceParent, sourceRow, count, destinationParent, destinationChild);
    if (!moved) {
        return moved;
    }
    for (int i = 0; i < count; ++i) {
        d->names.insert(destinationChild + i, d->names.takeAt(sourceRow + i));
    }
    return true;
}

Qt::ItemFlags PropertiesListModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags result = PropertiesModelBase::flags(index);
    if (!index.isValid()) {
        return result;
    }
    result.setFlag(Qt::ItemIsEditable, isEditable(index));
    result.setFlag(Qt::ItemIsEnabled, isEditable(index));
    return result;
}

bool PropertiesListModel::createProperty(const QString &propName)
{
    // A value without a row (hidden, or not for this object) would be overwritten.
    if (!entity() || d->names.contains(propName) || entity()->hasEntityAttribute(propName)) {
        return false;
    }
    const bool pushed = pushCommand(new cmd::CmdEntityPropertyCreate(entity(), { { propName, QVariant(QString()) } }));
    // The new row is there when this returns.
    refreshPendingRows();
    return pushed;
}

bool PropertiesListModel::removeProperty(const QModelIndex &index)
{
    if (!index.isValid() || !entity()) {
        return false;
    }
    if (index.siblingAtColumn(1).data(PropertyInfoRole).toInt() == int(PropertyTemplate::Info::Attribute)) {
        return false;
    }
    const QString name = index.siblingAtColumn(0).data(PropertyDataRole).toString();
    auto command = new cmd::CmdEntityPropertyRemove(entity(), { name });
    d->names.removeOne(name);
    removeRows(index.row(), 1);
    pushCommand(command);
    refreshPendingRows();
    return true;
}

bool PropertiesListModel::isAttr(const QModelIndex &id) const
{
    return id.isValid() && id.data(PropertyInfoRole).toInt() == int(PropertyTemplate::Info::Attribute);
}

bool PropertiesListModel::isProp(const QModelIndex &id) const
{
    return id.isValid() && id.data(PropertyInfoRole).toInt() == int(PropertyTemplate::Info::Property);
}

bool PropertiesListModel::isEditable(const QModelIndex &index) const
{
    VEObject *obj = entity();
    if (!obj || !d->config) {
        return false;
    }
    const QString name = d->names.value(index.row());
    switch (index.column()) {
    case 0:
        // A defined name never changes, an undefined one only until it has a value.
        return !d->config->hasPropertyTemplateForObject(obj, name)
                && isUnset(index.siblingAtColumn(1).data(PropertyDataRole));
    case 1: {
        const PropertyTemplate *definition = d->config->propertyTemplateForObject(obj, name);
        return !definition || definition->isEditable();
    }
    default:
        return true;
    }
}

QString PropertiesListModel::tokenNameFromIndex(const QModelIndex &index)
{
    if (!index.model()) {
        return {};
    }
    return index.siblingAtColumn(0).data(PropertyDataRole).toString();
}

bool PropertiesListModel::isValueValid(const QString &name, const QString &value) const
{
    const PropertyTemplate *definition =
            d->config && entity() ? d->config->propertyTemplateForObject(entity(), name) : nullptr;
    if (!definition || definition->valueValidatorPattern().isEmpty()) {
        return true;
    }
    const QRegularExpressionMatch match = QRegularExpression(definition->valueValidatorPattern()).match(value);
    const int matchedLength = match.hasMatch() ? match.capturedLength() : 0;
    return matchedLength == value.length();
}

void PropertiesListModel::invalidateAttributes(const QString &)
{
    // In place when the rows stay: a rebuild costs every row its editor, and the editor that has
    // the focus or that a click is going to would go with them. Other rows wait: an object given
    // a whole new table (an undo) announces each of its values, and each announcement but the last
    // shows a part of the table.
    if (d->refreshPending || !entity() || refreshValues()) {
        return;
    }
    d->refreshPending = true;
    QMetaObject::invokeMethod(this, &PropertiesListModel::refreshPendingRows, Qt::QueuedConnection);
}

void PropertiesListModel::refreshPendingRows()
{
    if (!std::exchange(d->refreshPending, false)) {
        return;
    }
    if (VEObject *obj = entity(); obj && !refreshValues()) {
        setDataObject(obj);
    }
}

// Brings the rows up to date without removing or inserting any; false, with nothing changed, when
// the object now has other rows.
bool PropertiesListModel::refreshValues()
{
    const QList<RowData> rows =
            rowsFor(d->config ? d->config->propertyTemplatesForObject(entity()) : QList<PropertyTemplate *>());
    if (rows.size() != d->names.size() || rows.size() != rowCount()) {
        return false;
    }
    for (int row = 0; row < rows.size(); ++row) {
        const RowData &data = rows.at(row);
        const QVariant editValue = data.editValue.isValid() ? data.editValue : data.value;
        // Another type of edit value needs another kind of editor, which only a new row gets.
        if (data.name != d->names.at(row)
                || editValue.userType() != index(row, 1).data(PropertyEditValueRole).userType()) {
            return false;
        }
    }
    for (const RowData &data : rows) {
        updateRow(data);
    }
    return true;
}

QStringList PropertiesListModel::sortedKeys(const QList<PropertyTemplate *> &templates) const
{
    QStringList keys;
    for (const PropertyTemplate *definition : templates) {
        keys.append(definition->name());
    }

    QStringList carried = entity() ? entity()->entityAttributes().keys() : QStringList();
    // Case decides only between names equal without it, so the order never follows the hash.
    std::sort(carried.begin(), carried.end(), [](const QString &left, const QString &right) {
        const int compared = QString::compare(left, right, Qt::CaseInsensitive);
        return compared != 0 ? compared < 0 : left < right;
    });
    keys.append(carried);
    keys.removeDuplicates();
    return keys;
}

void PropertiesListModel::updateRows(const QList<PropertyTemplate *> &templates)
{
    const QList<RowData> rows = rowsFor(templates);
    for (const RowData &data : rows) {
        updateRow(data);
    }
}

QList<PropertiesListModel::RowData> PropertiesListModel::rowsFor(const QList<PropertyTemplate *> &templates) const
{
    QList<RowData> rows;
    VEObject *obj = entity();
    if (!obj) {
        return rows;
    }
    int row = 0;
    const QStringList keys = sortedKeys(templates);
    for (const QString &key : keys) {
        const PropertyTemplate *definition = d->config ? d->config->propertyTemplateForObject(obj, key) : nullptr;
        if (definition && !(definition->isVisible() && definition->validate(obj))) {
            continue;
        }

        RowData data;
        data.row = row++;
        data.name = key;
        if (definition) {
            data.label = definition->label().isEmpty() ? key : definition->label();
            data.validatorPattern = definition->valueValidatorPattern();
            data.editValue = PropertyTemplate::convertData(definition->value(), definition->type());
        } else {
            data.label = key;
            data.editValue = QVariant(QString(QLatin1String("")));
        }

        const EntityAttribute attribute = obj->entityAttribute(key);
        if (definition && !attribute.isValid()) {
            // Shown, not stored: the object stays as it is.
            data.info = int(definition->info());
            data.value = QVariant(definition->defaultValue().toString());
        } else {
            data.value = attribute.value();
            data.info = attribute.type() == EntityAttribute::Type::Property ? int(PropertyTemplate::Info::Property)
                                                                            : int(PropertyTemplate::Info::Attribute);
        }
        rows.append(data);
    }
    return rows;
}

void PropertiesListModel::updateRow(const RowData &data)
{
    int row = data.row;
    if (row == -1 || row >= rowCount()) {
        row = rowCount();
        createNewRow(row, data.name);
    }

    if (QStandardItem *nameItem = item(row, 0)) {
        QFont font = QGuiApplication::font();
        font.setBold(true);
        font.setItalic(data.info == int(PropertyTemplate::Info::Property));
        setRoleIfChanged(nameItem, data.label, Qt::DisplayRole);
        setRoleIfChanged(nameItem, data.name, PropertyDataRole);
        setRoleIfChanged(nameItem, font, Qt::FontRole);
    }
    if (QStandardItem *valueItem = item(row, 1)) {
        setRoleIfChanged(valueItem, data.value, PropertyDataRole);
        setRoleIfChanged(valueItem, data.editValue.isValid() ? data.editValue : data.value, PropertyEditValueRole);
        setRoleIfChanged(valueItem, data.validatorPattern, PropertyValidatorRole);
        setRoleIfChanged(valueItem, data.info, PropertyInfoRole);
    }
}

void PropertiesListModel::createNewRow(int row, const QString &name)
{
    if (name.isEmpty() || d->names.contains(name)) {
        return;
    }
    d->names.append(name);
    setItem(row, 0, new QStandardItem);
    setItem(row, 1, new QStandardItem);
}

bool PropertiesListModel::pushCommand(QUndoCommand *command)
{
    if (!d->macro) {
        qWarning("PropertiesListModel: no command macro to push into");
        delete command;
        return false;
    }
    return d->macro->push(command);
}

} // namespace shared
