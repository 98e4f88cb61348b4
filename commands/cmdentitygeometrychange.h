#pragma once

#include "commands/undocommand.h"

#include <QHash>
#include <QList>
#include <QPoint>
#include <QPointF>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <utility>

namespace shared {
class VEObject;

namespace cmd {

/*!
 * Commits the new geometry of one or more objects as one step. The points are scene points;
 * they are stored as the integer lists in which objects keep their coordinates.
 */
class CmdEntityGeometryChange : public UndoCommand
{
    Q_OBJECT

public:
    struct ObjectData {
        QPointer<VEObject> entity;
        QList<int> prevCoordinates;
        QList<int> newCoordinates;
        // Entries the object gained when redo gave geometry to an object that had none; undo
        // takes them away again instead of leaving an empty geometry entry behind.
        QStringList createdNames;
        // The object's parent when it is not in the step itself, with its coordinates then: the
        // step's places are relative to it, and undo and redo follow where it has moved since.
        QPointer<VEObject> anchor;
        QList<int> anchorCoordinates;

        // Compares the object and both coordinate lists.
        bool operator==(const ObjectData &other) const;
    };

    // Each object is guarded; its previous coordinates are read here, so make the command
    // before the new geometry reaches the model.
    CmdEntityGeometryChange(const QList<std::pair<VEObject *, QList<QPointF>>> &objectsData, const QString &title = {});
    ~CmdEntityGeometryChange() override;

    void redo() override;
    void undo() override;
    int id() const override;

    static QList<ObjectData> convertData(const QList<std::pair<VEObject *, QList<QPointF>>> &objectsData);

    /*!
     * For a step whose objects' previous coordinates were read while they still stood where they
     * were before another editor moved the anchor (the parent of the step's first object) by
     * offset: those previous places are taken relative to the anchor where it stands now, so that
     * undo puts them back where they stood inside it. Call before the command is pushed.
     */
    void followAnchorMovedBefore(const VEObject *anchor, const QPoint &offset);

private:
    // The record whose anchor the record follows: itself, or its nearest ancestor in the step.
    const ObjectData *anchoredRecord(const ObjectData &data, const QHash<const VEObject *, int> &records) const;

    // Per record, what its anchor (or the anchor of its nearest ancestor in the step) has been
    // moved by since the command was made: nothing where it was resized or is gone.
    QList<QPoint> anchorShifts() const;
    void apply(bool undo);

    QList<ObjectData> m_data;
};

} // namespace cmd
} // namespace shared
