#pragma once

#include "commands/commandsstackbase.h"
#include "ivmodel/ivmodel.h"
#include "ivmodel/ivobject.h"
#include "ivmodel/ivpropertytemplateconfig.h"
#include "ivviewbuilder.h"
#include "scene/graphicsviewbase.h"
#include "scene/grippoint.h"
#include "scenewrites.h"
#include "testivitemmodel.h"
#include "testviewmouse.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QPointF>
#include <QStringList>
#include <QUndoStack>

class QAction;
class QGraphicsItem;

namespace ivm {
class IVConnection;
class IVFunction;
class IVInterface;
} // namespace ivm

namespace gestureharness {

/*
 * An interface view seen by a view through the item model, with a command stack, loaded in one
 * sorted batch as a file is:
 *
 *   Sensor (100, 100)-(400, 300), holding Filter (150, 150)-(300, 250)
 *   Controller (600, 100)-(900, 320), two interfaces close together on its left side, holding
 *       Parser (650, 150)-(750, 280) and Store (790, 150)-(870, 280)
 *   Logger (100, 450)-(400, 550)
 *
 * "near" runs from Sensor to Controller along a route of the user's own, "close" is routed on
 * loading, and "sample" leaves the nested Filter for the Logger outside Sensor. "relay", held in
 * Controller, joins Parser and Store along a route of the user's own; "bypass", held at the top
 * level, joins them too. Objects are named by function title, "Function.interface" or the
 * connection's name; overrides replace the coordinates of named objects before the load.
 */
class GestureDiagram : public testsupport::ViewMouse
{
public:
    explicit GestureDiagram(const QHash<QString, QList<int>> &overrides = {});

    ivm::IVObject *byName(const QString &name) const { return m_named.value(name); }
    QString nameOf(const ivm::IVObject *object) const { return m_names.value(object); }
    shared::ui::VEInteractiveObject *item(const QString &name) const;
    testsupport::TestRect *box(const QString &name) const { return static_cast<testsupport::TestRect *>(item(name)); }
    testsupport::TestConnection *line(const QString &name) const
    {
        return static_cast<testsupport::TestConnection *>(item(name));
    }
    QStringList boxNames() const { return namesOf(ivm::IVObject::Type::Function); }
    QStringList lineNames() const { return namesOf(ivm::IVObject::Type::Connection); }
    QStringList interfaceNames() const;
    // Those of the diagram itself, which no step removes.
    QStringList ownInterfaceNames() const;

    // What the model holds for each object, by name.
    QMap<QString, QList<int>> stored() const;
    QStringList storedCoordinates() const;
    // In order of creation.
    const QList<ivm::IVObject *> &objects() const { return m_objects; }

    // Selects the item and waits until its grips take the mouse: the scene finds no fully
    // transparent item, and the grips fade in from there.
    bool showGrips(shared::ui::VEInteractiveObject *item);

    // The diagram item or grip that a press at the point reaches. Grips that fade out after a
    // deselection pass the press on, however far their fade has gone.
    QGraphicsItem *pressedAt(const QPointF &scenePos) const;

    // Changes made outside commands, as other parts of the editor make them.

    // The scene built again from the model, all objects in one batch, sorted as a file is
    // loaded, or with the connections first.
    void reload(bool connectionsFirst);
    // A new provided interface on the function, at the point, and a connection to it from the
    // interface; both are named after the connection.
    void addConnection(const QString &name, const QString &from, const QString &function, const QList<int> &at);
    // A box Probe nested in Logger, with an interface that a connection from Sensor.close
    // reaches, added in one batch in the given order of the three.
    void addProbe(const QList<int> &order);
    // A box without interfaces nested in the function, at the rectangle.
    void addBox(const QString &name, const QString &parent, const QList<int> &rect);
    // Removes a connection added by addConnection, and its interface.
    void removeConnection(const QString &name);

    // Renders the scene to a picture in the folder that VELMORA_TEST_PICTURES names, if any.
    void picture(const QString &label) const;

    ivtest::ViewBuilder builder;
    ivm::IVModel model { ivm::IVPropertyTemplateConfig::instance() };
    shared::cmd::CommandsStackBase stack;
    SceneWrites sceneWrites; // before the item model
    testsupport::IVItemModel items;
    shared::ui::GraphicsViewBase view;
    QAction *undoAction = stack.undoStack()->createUndoAction(&view); // owned by the view
    QAction *redoAction = stack.undoStack()->createRedoAction(&view);
    int contextMenus = 0; // opened since the count was last set to 0

private:
    QStringList namesOf(ivm::IVObject::Type type) const;
    void remember(const QString &name, ivm::IVObject *object);
    ivm::IVFunction *function(const QString &name, const QList<int> &rect, ivm::IVFunction *parent = nullptr);
    ivm::IVInterface *iface(ivm::IVInterface *created, const QList<int> &pos);
    ivm::IVConnection *connection(const QString &name, ivm::IVConnection *created);

    QHash<QString, ivm::IVObject *> m_named;
    QHash<const ivm::IVObject *, QString> m_names;
    QList<ivm::IVObject *> m_objects; // in order of creation
    QHash<QString, ivm::IVInterface *> m_added; // by the name of the connection added with it
};

// The values as "x1,y1,x2,y2".
QString coordinatesText(const QList<int> &values);

// The grip of a box at a location, or of a connection at a point index (-1 for the last).
shared::ui::GripPoint *gripOf(shared::ui::VEInteractiveObject *item, int location, int index);

// A point of the grip's square that a press reaches the grip at, or a null point.
QPointF pressPointOf(const GestureDiagram &diagram, shared::ui::GripPoint *grip);

} // namespace gestureharness
