/*
 * Builds a random interface view from a seed, edits copies of one or two of its functions into a
 * source view, and has the built tool merge that source into the view twice. The generated views
 * live as plain structs that viewText() turns into XML. Their numeric ids tie a copy to its
 * original and a connection to its ends, so ids have to stay unique and copies have to keep
 * theirs. After a run the result is judged twice: brokenRules() reads the written files as bare
 * elements, and the test compares the models read before and after. The output of the first run is
 * the starting point of the second, which has to write identical bytes.
 */
#include "objectlines.h"
#include "toolrun.h"
#include "viewtext.h"

#include "filecontent.h"

#include "merger/fendrill.h"
#include "merger/mergecheck.h"
#include "merger/mergerun.h"

#include "ivmodel/ivconnectiongroup.h"
#include "ivmodel/ivfunctiontype.h"
#include "ivmodel/ivmodel.h"
#include "ivmodel/ivpropertytemplateconfig.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QRandomGenerator>
#include <QRect>
#include <QSet>
#include <QTest>
#include <QXmlStreamReader>

#include <algorithm>
#include <functional>
#include <memory>
#include <numeric>

using namespace toolrun;
using namespace viewtext;

namespace {

// A generated view kept as data, so that copies of its functions can be edited before they
// are written as a source. Rectangles and positions in scene units, as viewtext writes them.
struct Iface {
    // The number that uuid() turns into the written id. An edited copy keeps the number of its
    // original, which is how an interface is recognised as the same one on both sides of the
    // merge.
    int id = 0;
    bool provided = true;
    QString name;
    // Scene coordinates, not an offset from the function's box, so whatever moves or resizes the
    // box has to update this as well.
    QPoint pos;
    QString kind = QStringLiteral("Sporadic");
    // The name of the connection group the interface belongs to, written as group_name; empty
    // means none and leaves the attribute out.
    QString group;
    // Names alone: ifaceText() gives them one fixed type and encoding.
    QStringList parameters;
    bool multicast = false;
};

// Parameters and multicast stay at their defaults; callers that need them set the fields
// afterwards.
Iface makeIface(int id, bool provided, const QString &name, const QPoint &pos,
        const QString &kind = QStringLiteral("Sporadic"), const QString &group = QString())
{
    Iface iface;
    iface.id = id;
    iface.provided = provided;
    iface.name = name;
    iface.pos = pos;
    iface.kind = kind;
    iface.group = group;
    return iface;
}

// A connection that knows its ends by number alone. Function and interface names are looked up
// when the text is written, so renaming an interface in a copy changes the connection's text
// without touching this struct.
struct Conn {
    int id = 0;
    int fromIface = 0; // a required interface
    int toIface = 0; // a provided interface
    QString group;
};

// The ends are given in calling order: the required interface first, then the provided one it
// calls.
Conn makeConn(int id, int fromIface, int toIface, const QString &group = QString())
{
    Conn conn;
    conn.id = id;
    conn.fromIface = fromIface;
    conn.toIface = toIface;
    conn.group = group;
    return conn;
}

// A function with everything in its box, held by value. Assigning a Func therefore copies the
// whole tree with unchanged ids, and editing the copy leaves the original alone.
struct Func {
    int id = 0;
    QString name;
    bool isType = false;
    // Used by left, top, width and height. The right edge is left + width throughout, since
    // QRect::right() is one less for integer rectangles.
    QRect rect;
    // When false, the function and its own interfaces are written without coordinates. Nested
    // functions go by their own flag.
    bool placed = true;
    QList<Iface> ifaces;
    QList<Func> nested;
    QList<Conn> inner;
    // Finished Property elements, put into the function's text as they are, so values have to be
    // valid XML already.
    QStringList properties;
};

// What viewText() needs for one view file. Connections here may join functions of any depth, as
// their ends are looked up among the interfaces of the whole view.
struct View {
    QList<Func> functions;
    // Top-level connections, those of groups by their group's name.
    QList<Conn> connections;
    // Group name to the number its id is made from. A group named by a connection needs an entry,
    // because a missing one reads as 0 and would give the group the id of number 0.
    QHash<QString, int> groupIds;
    // Finished XML written between the functions and the connections, such as a comment element.
    QString rest;
};

// Names a user may give an interface in the editor or in a text file, the name rules aside.
const QStringList kOddNames { QStringLiteral("data"), QStringLiteral("register"), QStringLiteral("default"),
    QStringLiteral("lög"), QStringLiteral("Größe"), QStringLiteral("ψ_in") };

// Writes one interface element. The position is written when placed is true, which funcText()
// takes from the function, so a box and its interfaces have coordinates together or not at all.
QString ifaceText(const Iface &iface, bool placed)
{
    const QString element =
            iface.provided ? QStringLiteral("Provided_Interface") : QStringLiteral("Required_Interface");
    QString content = placed ? coordinates({ iface.pos.x(), iface.pos.y() }) : QString();
    for (const QString &parameter : iface.parameters) {
        content += QStringLiteral("<Input_Parameter name=\"%1\" type=\"T-Int\" encoding=\"NATIVE\"/>").arg(parameter);
    }
    QString extra = iface.group.isEmpty() ? QString() : QStringLiteral(" group_name=\"%1\"").arg(iface.group);
    if (iface.multicast) {
        extra += QStringLiteral(" enable_multicast=\"true\"");
    }
    // The texts go in through the arg() overload that takes several strings at once. It fills the
    // markers in a single pass, so a percent sign inside a name would not be taken for another
    // marker. %1 appears twice, for the opening and the closing tag.
    return QStringLiteral("<%1 id=\"%2\" name=\"%3\" kind=\"%4\"%5>%6</%1>\n")
            .arg(element, uuid(iface.id), iface.name.toHtmlEscaped(), iface.kind, extra, content);
}

// Every interface of the function and what it holds, by id, with the function holding it.
void collectIfaces(const Func &function, QHash<int, std::pair<const Func *, const Iface *>> &into)
{
    // The map keeps pointers into the function's lists. It is good for as long as those lists are
    // neither changed nor destroyed, so it has to be collected again after an edit.
    for (const Iface &iface : function.ifaces) {
        into.insert(iface.id, { &function, &iface });
    }
    for (const Func &nested : function.nested) {
        collectIfaces(nested, into);
    }
}

// Both ends must be in the map: a missing one would give null pointers that are followed below for
// the names. connectionsText() filters on that before calling.
QString connText(const Conn &conn, const QHash<int, std::pair<const Func *, const Iface *>> &ifaces)
{
    const auto from = ifaces.value(conn.fromIface);
    const auto to = ifaces.value(conn.toIface);
    const QString extra = conn.group.isEmpty() ? QString() : QStringLiteral(" group_name=\"%1\"").arg(conn.group);
    return QStringLiteral("<Connection id=\"%1\"%2><Source iface_id=\"%3\" func_name=\"%4\" ri_name=\"%5\"/>"
                          "<Target iface_id=\"%6\" func_name=\"%7\" pi_name=\"%8\"/></Connection>\n")
            .arg(uuid(conn.id), extra, uuid(conn.fromIface), from.first->name, from.second->name.toHtmlEscaped(),
                    uuid(conn.toIface), to.first->name, to.second->name.toHtmlEscaped());
}

// The connections given, those of one group inside one group element.
QString connectionsText(const QList<Conn> &connections, const QHash<QString, int> &groupIds,
        const QHash<int, std::pair<const Func *, const Iface *>> &ifaces)
{
    // Works in two passes. The first writes ungrouped connections and notes group names in the
    // order they first appear; the second writes one element per noted group with its members. A
    // group whose connections have all lost an end is not noted, so no empty group element is
    // written.
    QString text;
    QStringList groups;
    for (const Conn &conn : connections) {
        // An end a later edit took away takes the connection with it.
        if (!ifaces.contains(conn.fromIface) || !ifaces.contains(conn.toIface)) {
            continue;
        }
        if (conn.group.isEmpty()) {
            text += connText(conn, ifaces);
        } else if (!groups.contains(conn.group)) {
            groups << conn.group;
        }
    }
    for (const QString &group : qAsConst(groups)) {
        QString members;
        for (const Conn &conn : connections) {
            // The ends are tested again because a group is noted as soon as one member has both,
            // while another member may have lost one.
            if (conn.group == group && ifaces.contains(conn.fromIface) && ifaces.contains(conn.toIface)) {
                members += connText(conn, ifaces);
            }
        }
        text += QStringLiteral("<ConnectionGroup id=\"%1\" name=\"%2\">\n%3</ConnectionGroup>\n")
                        .arg(uuid(groupIds.value(group)), group, members);
    }
    return text;
}

// Writes a function with all it holds, nested functions by recursion. The map has to cover the
// whole view and not just this function, since it is handed down unchanged to whatever is nested.
QString funcText(const Func &function, const QHash<int, std::pair<const Func *, const Iface *>> &ifaces)
{
    QString content;
    if (function.placed) {
        const QRect &r = function.rect;
        // Coordinates are the two corners, not a size: a box at 2000 0 of 1000 by 1500 is written
        // as 2000 0 3000 1500.
        content += coordinates({ r.left(), r.top(), r.left() + r.width(), r.top() + r.height() });
    }
    for (const QString &property : function.properties) {
        content += property;
    }
    for (const Iface &iface : function.ifaces) {
        content += ifaceText(iface, function.placed);
    }
    for (const Func &nested : function.nested) {
        content += funcText(nested, ifaces);
    }
    content += connectionsText(function.inner, {}, ifaces);
    return QStringLiteral("<Function id=\"%1\" name=\"%2\" is_type=\"%3\">%4</Function>\n")
            .arg(uuid(function.id), function.name, function.isType ? QStringLiteral("YES") : QStringLiteral("NO"),
                    content);
}

// Collects the interfaces of all functions before writing the first one, because a connection may
// name an interface of a function that comes later in the list.
QString viewText(const View &view)
{
    QHash<int, std::pair<const Func *, const Iface *>> ifaces;
    QString body;
    for (const Func &function : view.functions) {
        collectIfaces(function, ifaces);
    }
    for (const Func &function : view.functions) {
        body += funcText(function, ifaces);
    }
    return viewtext::view(body + view.rest + connectionsText(view.connections, view.groupIds, ifaces));
}

// A point on the rectangle's border: the side and the place along it chosen at random.
QPoint onBorder(const QRect &rect, QRandomGenerator &random)
{
    // The far edges are left + width and top + height, the same reckoning as in funcText(), so the
    // point lies on the box as written.
    const int right = rect.left() + rect.width();
    const int bottom = rect.top() + rect.height();
    // Both coordinates are drawn before the side, so a call takes three draws whichever side comes
    // out. The place keeps 10 units from the corners: for a box 1000 wide, x runs from left + 10
    // to left + 989. The lower bound of 1 keeps the range from becoming zero or negative on a box
    // of 20 units or less.
    const int x = rect.left() + 10 + int(random.bounded(quint32(std::max(1, rect.width() - 20))));
    const int y = rect.top() + 10 + int(random.bounded(quint32(std::max(1, rect.height() - 20))));
    switch (random.bounded(4)) {
    case 0:
        return { rect.left(), y };
    case 1:
        return { right, y };
    case 2:
        return { x, rect.top() };
    default:
        return { x, bottom };
    }
}

// The position on the resized rectangle's border that the one on the old border stands for.
QPoint onResizedBorder(const QPoint &pos, const QRect &from, const QRect &to)
{
    // The side the point lies on is kept and its place along that side is scaled. Growing a box at
    // 0 0 from 1000 by 1500 to 1200 by 1800 takes 1000 300 to 1200 360.
    const int fromRight = from.left() + from.width();
    const int fromBottom = from.top() + from.height();
    const int toRight = to.left() + to.width();
    const int toBottom = to.top() + to.height();
    const auto along = [](int value, int start, int length, int newStart, int newLength) {
        // Integer arithmetic that multiplies before it divides; dividing first would turn most
        // ratios into 0 or 1. A side of no length maps to the start of the new one.
        return newStart + (length > 0 ? (value - start) * newLength / length : 0);
    };
    const int x = along(pos.x(), from.left(), from.width(), to.left(), to.width());
    const int y = along(pos.y(), from.top(), from.height(), to.top(), to.height());
    // The vertical sides are tested first. A corner matches here too and still ends up at the
    // matching corner, because its other coordinate scales to the end of the side.
    if (pos.x() == from.left()) {
        return { to.left(), y };
    }
    if (pos.x() == fromRight) {
        return { toRight, y };
    }
    if (pos.y() == from.top()) {
        return { x, to.top() };
    }
    if (pos.y() == fromBottom) {
        return { x, toBottom };
    }
    // A point on none of the four sides is scaled in both directions.
    return { x, y };
}

// Positions are scene coordinates at every depth, so the offset goes to the box, its interfaces
// and everything nested. Shifting the outer box alone would leave its interfaces off the border.
void moveBy(Func &function, const QPoint &offset)
{
    function.rect.translate(offset);
    for (Iface &iface : function.ifaces) {
        iface.pos += offset;
    }
    for (Func &nested : function.nested) {
        moveBy(nested, offset);
    }
}

// A view as the tool writes it, read as elements: each element's name, attributes, line and
// what it holds.
struct Element {
    QString name;
    QHash<QString, QString> attributes;
    // Where the reader stood after the start tag; it is used in messages alone.
    qint64 line = 0;
    QList<Element> children;
    // Null until setParents() has run. It points at the Element in its list, so it goes stale when
    // a tree is copied or a children list changes.
    const Element *parent = nullptr;

    // An attribute that is absent gives an empty string, just as an empty one does. Where the
    // difference matters, callers ask attributes directly.
    QString attribute(const char *key) const { return attributes.value(QLatin1String(key)); }
};

// Reads an XML file into a tree below root, which stands for the document itself: it has no name,
// and the file's outermost element becomes its child. On failure error is set and root may hold
// the part read so far.
bool readElements(const QString &path, Element &root, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = file.errorString();
        return false;
    }
    QXmlStreamReader reader(&file);
    // The path of elements still open, from the document down. The pointers survive the appends
    // below: adding a child can move its finished siblings, to which no pointer is held, but not
    // the open elements, whose own lists are not the one that grows.
    QList<Element *> open { &root };
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement()) {
            Element element;
            element.name = reader.name().toString();
            element.line = reader.lineNumber();
            for (const QXmlStreamAttribute &attribute : reader.attributes()) {
                element.attributes.insert(attribute.name().toString(), attribute.value().toString());
            }
            open.last()->children.append(element);
            // The pointer has to be taken to the element inside the list. The local one is a copy
            // that ends with this block, and children added to it would be lost.
            open.append(&open.last()->children.last());
        } else if (reader.isEndElement()) {
            open.removeLast();
        }
    }
    // atEnd() is true after a parse error as well as at the end of the document, so leaving the
    // loop says nothing about success.
    if (reader.hasError()) {
        *error = reader.errorString();
        return false;
    }
    return true;
}

// To be called once the tree is complete and in its final place, as it stores addresses of list
// items. The element passed in keeps a null parent, which ends the climb in holds().
void setParents(Element &element)
{
    for (Element &child : element.children) {
        child.parent = &element;
        setParents(child);
    }
}

// Visits an element before its children, in document order.
void walk(const Element &element, const std::function<void(const Element &)> &visit)
{
    visit(element);
    for (const Element &child : element.children) {
        walk(child, visit);
    }
}

bool isIface(const Element &element)
{
    return element.name == QLatin1String("Provided_Interface") || element.name == QLatin1String("Required_Interface");
}

// True if outer is a real ancestor of inner: an element does not hold itself, and a null inner is
// held by nothing. It depends on setParents().
bool holds(const Element *outer, const Element *inner)
{
    for (const Element *at = inner ? inner->parent : nullptr; at; at = at->parent) {
        if (at == outer) {
            return true;
        }
    }
    return false;
}

// The interface name of a connection's end, which the writer names after its direction.
QString endName(const Element &end)
{
    return end.attributes.contains(QStringLiteral("ri_name")) ? end.attribute("ri_name") : end.attribute("pi_name");
}

// Runs of spaces count as one separator. An empty text gives an empty list, which the callers'
// size checks take as no coordinates; a part that is no number becomes 0.
QList<qreal> numbers(const QString &text)
{
    QList<qreal> values;
    for (const QString &part : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        values << part.toDouble();
    }
    return values;
}

// The rules the written view must keep, checked on the files as written: every connection's
// ends are interfaces of the functions it names, of opposite directions unless one function
// holds the other; every group name has its group; ids are unique; every interface has a name
// and stands on its function's border where both have coordinates. Each broken rule gives a line.
QStringList brokenRules(const QString &viewPath, const QString &layoutPath)
{
    // Three walks over the view, in an order that matters. The first indexes ids, function names
    // and coordinates, the second checks connections and notes which groups join which function,
    // and the third checks interfaces against those notes. The indexes hold pointers into this
    // tree, so it must not change after setParents().
    Element root;
    QString error;
    if (!readElements(viewPath, root, &error)) {
        return { QStringLiteral("%1 does not read: %2").arg(viewPath, error) };
    }
    setParents(root);
    QStringList broken;
    QHash<QString, const Element *> byId;
    QHash<QString, const Element *> functionsByName;
    QHash<QString, QList<qreal>> coordinatesById;
    walk(root, [&](const Element &element) {
        const QString id = element.attribute("id");
        if (!id.isEmpty()) {
            // Reported before the insert replaces the entry, while the line of the earlier element
            // can still be looked up. Afterwards the id stands for the later element.
            if (byId.contains(id)) {
                broken << QStringLiteral("id %1 twice, lines %2 and %3")
                                  .arg(id)
                                  .arg(byId.value(id)->line)
                                  .arg(element.line);
            }
            byId.insert(id, &element);
        }
        // A connection's end names a function, never a function type, which may share its name.
        if (element.name == QLatin1String("Function") && element.attribute("is_type") != QLatin1String("YES")) {
            functionsByName.insert(element.attribute("name"), &element);
        }
        if (element.name == QLatin1String("Property")
                && element.attribute("name") == QLatin1String("Korvo::coordinates") && element.parent) {
            // The coordinates are filed under the id of the element that holds the property, be it
            // a function or an interface.
            coordinatesById.insert(element.parent->attribute("id"), numbers(element.attribute("value")));
        }
    });
    Element layout;
    // A layout file that does not read is not a broken rule in itself: the checks then go by the
    // coordinates found in the view.
    if (readElements(layoutPath, layout, &error)) {
        setParents(layout);
        walk(layout, [&](const Element &element) {
            if (element.name == QLatin1String("Korvo") && element.parent
                    && element.attributes.contains("coordinates")) {
                // Runs after the walk over the view, so where both files give coordinates for an
                // id, those of the layout file count.
                coordinatesById.insert(element.parent->attribute("id"), numbers(element.attribute("coordinates")));
            }
        });
    }

    // Each end: the interface it names, by id where given, else by name on the named function.
    const auto endOf = [&](const Element &end, bool source, QString *why) -> const Element * {
        // Finds the interface a connection's end stands for, or returns null and gives the reason.
        // The function is looked up by name first, and an interface found by id still has to sit
        // directly on that function and bear the name written at the end.
        const QString functionName = end.attribute("func_name");
        const QString ifaceName = endName(end);
        const Element *function = functionsByName.value(functionName);
        if (!function) {
            *why = QStringLiteral("no function '%1'").arg(functionName);
            return nullptr;
        }
        const QString ifaceId = end.attribute("iface_id");
        if (!ifaceId.isEmpty()) {
            const Element *iface = byId.value(ifaceId);
            if (!iface || !isIface(*iface)) {
                *why = QStringLiteral("no interface of id %1").arg(ifaceId);
                return nullptr;
            }
            if (iface->parent != function || iface->attribute("name") != ifaceName) {
                *why = QStringLiteral("the interface %1 is '%2' of '%3'")
                               .arg(ifaceId, iface->attribute("name"), iface->parent->attribute("name"));
                return nullptr;
            }
            return iface;
        }
        const Element *found = nullptr;
        for (const Element &child : function->children) {
            // The first interface of the name is taken whatever its direction, and a later one
            // replaces it if its direction fits the end. With a provided and then a required 'x',
            // a source end gets the required one and a target end keeps the provided one. A lone
            // interface of the wrong direction is still returned, so that the direction rule below
            // can judge it.
            if (isIface(child) && child.attribute("name") == ifaceName
                    && (!found || (child.name == QLatin1String("Required_Interface")) == source)) {
                found = &child;
            }
        }
        if (!found) {
            *why = QStringLiteral("'%1' has no interface '%2'").arg(functionName, ifaceName);
        }
        return found;
    };
    // The connection groups that join each function.
    QHash<const Element *, QStringList> groupsOfFunction;
    walk(root, [&](const Element &element) {
        if (element.name != QLatin1String("Connection")) {
            return;
        }
        // Index 0 is the source end and 1 the target end, in both arrays.
        const Element *ends[2] = { nullptr, nullptr };
        QString names[2];
        for (const Element &child : element.children) {
            const bool source = child.name == QLatin1String("Source");
            if (!source && child.name != QLatin1String("Target")) {
                continue;
            }
            QString why;
            ends[source ? 0 : 1] = endOf(child, source, &why);
            names[source ? 0 : 1] = QStringLiteral("'%1'.'%2'").arg(child.attribute("func_name"), endName(child));
            if (!ends[source ? 0 : 1]) {
                broken << QStringLiteral("connection %1 (line %2): %3")
                                  .arg(element.attribute("id"))
                                  .arg(element.line)
                                  .arg(why);
            }
        }
        // A connection that names a group has to lie directly inside the group element of that
        // name.
        const QString group = element.attribute("group_name");
        if (!group.isEmpty()
                && (!element.parent || element.parent->name != QLatin1String("ConnectionGroup")
                        || element.parent->attribute("name") != group)) {
            broken << QStringLiteral("connection %1 (line %2) names the group %3 outside it")
                              .arg(element.attribute("id"))
                              .arg(element.line)
                              .arg(group);
        }
        if (!ends[0] || !ends[1]) {
            return;
        }
        if (element.parent && element.parent->name == QLatin1String("ConnectionGroup")) {
            // Noted for both functions, so that the walk over the interfaces can tell whether a
            // group name still has a connection behind it.
            groupsOfFunction[ends[0]->parent] << element.parent->attribute("name");
            groupsOfFunction[ends[1]->parent] << element.parent->attribute("name");
        }
        const Element *from = ends[0]->parent;
        const Element *to = ends[1]->parent;
        // Two ends of one direction are right when a call is passed through a box: the required
        // interface of a nested function may lead to a required interface of the function around
        // it. Between functions side by side it is an error.
        if (ends[0]->name == ends[1]->name && !holds(from, to) && !holds(to, from)) {
            broken << QStringLiteral("connection %1 %2 -> %3: both ends are %4")
                              .arg(element.attribute("id"), names[0], names[1], ends[0]->name);
        }
    });
    walk(root, [&](const Element &element) {
        if (!isIface(element)) {
            return;
        }
        if (element.attribute("name").isEmpty()) {
            broken << QStringLiteral("interface %1 of '%2' has no name")
                              .arg(element.attribute("id"), element.parent->attribute("name"));
        }
        const QString group = element.attribute("group_name");
        // This needs the groups noted by the walk over the connections. An interface that kept its
        // group_name after the last grouped connection of its function went is caught here.
        if (!group.isEmpty() && !groupsOfFunction.value(element.parent).contains(group)) {
            broken << QStringLiteral("interface '%1' of '%2' names the group %3, which joins nothing of its function")
                              .arg(element.attribute("name"), element.parent->attribute("name"), group);
        }
        const QList<qreal> box = coordinatesById.value(element.parent->attribute("id"));
        const QList<qreal> pos = coordinatesById.value(element.attribute("id"));
        // A box takes four numbers and a position two. When either is missing, the border rule
        // does not apply to the interface.
        if (box.size() != 4 || pos.size() != 2) {
            return;
        }
        // Ordered here, so a box given by its corners in the opposite order is measured the same
        // way.
        const qreal left = std::min(box[0], box[2]);
        const qreal right = std::max(box[0], box[2]);
        const qreal top = std::min(box[1], box[3]);
        const qreal bottom = std::max(box[1], box[3]);
        const bool inX = pos[0] >= left && pos[0] <= right;
        const bool inY = pos[1] >= top && pos[1] <= bottom;
        // The comparison is exact, without tolerance. The other coordinate has to lie within the
        // side: for a box of 0 0 1000 1500, the position 1000 100 is on the border, while 1000
        // 1600 is merely in line with the right side and is reported.
        const bool onBorder =
                (inY && (pos[0] == left || pos[0] == right)) || (inX && (pos[1] == top || pos[1] == bottom));
        if (!onBorder) {
            broken << QStringLiteral("interface '%1' of '%2' at %3 %4 is off the border of %5 %6 %7 %8")
                              .arg(element.attribute("name"), element.parent->attribute("name"))
                              .arg(pos[0])
                              .arg(pos[1])
                              .arg(box[0])
                              .arg(box[1])
                              .arg(box[2])
                              .arg(box[3]);
        }
    });
    return broken;
}

// Holds for required interfaces alone. A missing Korvo::InheritPI attribute counts as false, and
// an object of another kind gives false through the null cast.
bool isInheriting(const ivm::IVObject *object)
{
    auto iface = qobject_cast<const ivm::IVInterface *>(object);
    return iface && iface->isRequired() && iface->entityAttributeValue<bool>(QStringLiteral("Korvo::InheritPI"), false);
}

// What a required interface that inherits from the provided one it calls takes from that one:
// its kind and what goes with it (and its parameters), and its name where it is named after it
// in either of the views compared (\a autonamed).
QStringList inherited(const ivm::IVObject *object, const QSet<QUuid> &autonamed)
{
    // The attributes an inheriting interface still answers for itself. Whatever else it carries is
    // left out of the comparison, as it follows the provided interface. The name moves to the
    // left-out side for an interface in autonamed.
    static const QStringList own { QStringLiteral("name"), QStringLiteral("Korvo::coordinates"),
        QStringLiteral("Korvo::InheritPI"), QStringLiteral("Korvo::Autonamed"), QStringLiteral("group_name"),
        QStringLiteral("layer") };
    QStringList leftOut;
    if (isInheriting(object)) {
        const QHash<QString, EntityAttribute> attributes = object->entityAttributes();
        for (auto it = attributes.cbegin(); it != attributes.cend(); ++it) {
            if (!own.contains(it.key())) {
                leftOut << it.key();
            }
        }
        if (autonamed.contains(object->id())) {
            leftOut << QStringLiteral("name") << QStringLiteral("Korvo::Autonamed");
        }
    }
    return leftOut;
}

// The object and everything it holds, as the model lists them.
void subtree(const ivm::IVObject *object, QList<const ivm::IVObject *> &into)
{
    // The object comes first in the list, followed by what it holds. Children that are not view
    // objects are skipped together with whatever hangs below them.
    into << object;
    for (const QObject *child : object->children()) {
        if (auto held = qobject_cast<const ivm::IVObject *>(child)) {
            subtree(held, into);
        }
    }
}

} // namespace

// Edited copies of a view's functions merged into it through the built tool, and merged again:
// the written view keeps the model's rules, what the copies did not touch, and what they hold.
class tst_FendrillEdits : public toolrun::ToolTest
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { setUpTool(); }
    // Qt Test calls this before each data row, so the seeds do not share a folder.
    void init() { newScratchFolder(); }
    void editedCopies_data();
    void editedCopies();

private:
    // Reads a view of the scratch folder into a model of its own; null means that the file could
    // not be parsed, which callers have to check.
    std::unique_ptr<ivm::IVModel> readView(const QString &fileName);
};

std::unique_ptr<ivm::IVModel> tst_FendrillEdits::readView(const QString &fileName)
{
    // The model is made with the shared property templates. It belongs to the caller on success
    // and is freed here when parsing fails.
    auto model = std::make_unique<ivm::IVModel>(ivm::IVPropertyTemplateConfig::instance());
    if (!fendrill::Fendrill().parseInterfaceView(model.get(), path(fileName))) {
        return nullptr;
    }
    return model;
}

void tst_FendrillEdits::editedCopies_data()
{
    QTest::addColumn<quint32>("seed");
    // A larger sweep by hand: VELMORA_EDIT_SEEDS=first:count.
    quint32 first = 1;
    // A third under the sanitizers: each seed runs the tool twice; the optimised build runs all.
    quint32 count = kSanitized ? 10 : 30;
    // An unset variable splits into a single empty part, which leaves the defaults in place, as
    // does a number without a colon. A value of 5:3 runs the seeds 5, 6 and 7.
    const QStringList range = qEnvironmentVariable("VELMORA_EDIT_SEEDS").split(QLatin1Char(':'));
    if (range.size() == 2) {
        first = range.at(0).toUInt();
        count = range.at(1).toUInt();
    }
    for (quint32 seed = first; seed < first + count; ++seed) {
        // The seed is part of the row's name, so one failing case can be run alone by passing that
        // row to the test program.
        QTest::addRow("seed %u", seed) << seed;
    }
}

void tst_FendrillEdits::editedCopies()
{
    QFETCH(quint32, seed);
    // Everything random below comes from this generator, so a seed gives the same views and edits
    // again. A draw added, removed or moved shifts the ones after it, and known seeds then stand
    // for other cases.
    QRandomGenerator random(seed);
    // The counter starts above the ids of the top-level functions, which are 1 to 6, and stays
    // well below 900000, where the ids of new functions begin. The three ranges must not meet, as
    // an equal id makes two objects the same one to the merge.
    int next = 1000;
    const auto id = [&next]() { return next++; };

    // Given: a generated view of three to six top-level functions, some function types, with
    // nested functions, calls between neighbours, a connection group, a call from a nested
    // function to another top-level function, and a comment
    View target;
    // Three to six. At least three are needed for the first and the last, which form the group, to
    // have another function between them, and for the call two places further on to reach a
    // different function.
    const int count = 3 + int(random.bounded(4));
    for (int i = 0; i < count; ++i) {
        // Boxes are 1000 wide and start 2000 apart, which leaves a gap of 1000 between neighbours.
        const int x = i * 2000;
        Func function;
        function.id = i + 1;
        function.name = QStringLiteral("T%1").arg(i);
        // The first and the last are grouped below.
        function.isType = i > 0 && i < count - 1 && random.bounded(3) == 0;
        function.rect = QRect(x, 0, 1000, 1500);
        // The order is relied on further down: index 0 is the provided 'x', 1 the required 'x' and
        // 2 the provided 'y', with the grouped ones following at 3 and 4. Using 'x' for both
        // directions makes sure that a name alone does not tell an interface.
        function.ifaces << makeIface(id(), true, QStringLiteral("x"), QPoint(x, 100))
                        << makeIface(id(), false, QStringLiteral("x"), QPoint(x + 1000, 100))
                        << makeIface(id(), true, QStringLiteral("y"), QPoint(x, 300));
        if (random.bounded(2)) {
            function.ifaces[0].parameters << QStringLiteral("arg");
        }
        if (random.bounded(2)) {
            function.properties << QStringLiteral("<Property name=\"owner\" value=\"team %1\"/>").arg(i);
        }
        // Zero to two levels, one function inside the other. The pointer into names the list that
        // receives the next level.
        const int depth = int(random.bounded(3));
        QList<Func> *into = &function.nested;
        for (int level = 1; level <= depth; ++level) {
            const int nx = x + 100 * level;
            Func nested;
            nested.id = id();
            nested.name = QStringLiteral("N%1_%2").arg(i).arg(level);
            // Each level lies inside the one above. Relative to x, level 1 spans 100 to 700 across
            // and 500 to 1100 down, and level 2 spans 200 to 600 and 600 to 1000. The two
            // interfaces sit on the left and right sides of these boxes.
            nested.rect = QRect(nx, 400 + 100 * level, 800 - 200 * level, 800 - 200 * level);
            nested.ifaces << makeIface(id(), true, QStringLiteral("n"), QPoint(nx, 500 + 100 * level))
                          << makeIface(id(), false, QStringLiteral("z"),
                                     QPoint(nx + 800 - 200 * level, 500 + 100 * level));
            into->append(nested);
            // Points at the list inside the stored copy, not inside the local one, so the next
            // level really ends up in the function. The outer list gets no further element, which
            // keeps the pointer good.
            into = &into->last().nested;
        }
        target.functions << function;
    }
    // A function type is connected through its instances only: the reader drops what joins it.
    const auto plain = [&target](int i, int to) { return !target.functions[i].isType && !target.functions[to].isType; };
    for (int i = 0; i < count; ++i) {
        // The functions form a ring: with four of them, 3 calls 0. Pairs that involve a function
        // type are left out.
        const int to = (i + 1) % count;
        if (plain(i, to)) {
            target.connections << makeConn(id(), target.functions[i].ifaces[1].id, target.functions[to].ifaces[0].id);
        }
    }
    // A group between two new interfaces of the first and two of the last.
    {
        // First and last are plain functions by construction, so the grouped connections are not
        // lost to the rule about types. The two references stay good because no function is added
        // to the list in this block.
        Func &a = target.functions.first();
        Func &b = target.functions.last();
        const int right = a.rect.left() + a.rect.width();
        a.ifaces << makeIface(
                id(), false, QStringLiteral("g1"), QPoint(right, 600), QStringLiteral("Sporadic"), QStringLiteral("G"))
                 << makeIface(id(), false, QStringLiteral("g2"), QPoint(right, 700), QStringLiteral("Sporadic"),
                            QStringLiteral("G"));
        b.ifaces << makeIface(id(), true, QStringLiteral("g1"), QPoint(b.rect.left(), 600), QStringLiteral("Sporadic"),
                QStringLiteral("G"))
                 << makeIface(id(), true, QStringLiteral("g2"), QPoint(b.rect.left(), 700), QStringLiteral("Sporadic"),
                            QStringLiteral("G"));
        target.groupIds.insert(QStringLiteral("G"), id());
        // Indexes 3 and 4 are the two interfaces just appended behind the three that every
        // top-level function has.
        target.connections << makeConn(id(), a.ifaces[3].id, b.ifaces[3].id, QStringLiteral("G"))
                           << makeConn(id(), a.ifaces[4].id, b.ifaces[4].id, QStringLiteral("G"));
    }
    // A nested function's required interface calling another top-level function.
    for (int i = 0; i < count; ++i) {
        // Two places on, so that it is not the neighbour that the ring already calls. The call
        // goes to the 'y' interface, which the ring leaves unused. The first function that
        // qualifies ends the search.
        const int to = (i + 2) % count;
        if (!target.functions[i].nested.isEmpty() && plain(i, to)) {
            target.connections << makeConn(
                    id(), target.functions[i].nested.first().ifaces[1].id, target.functions[to].ifaces[2].id);
            break;
        }
    }
    // A caller with multicast calling two functions, through interfaces of its name: a caller
    // that inherits takes the name of what it calls.
    if (count > 2 && plain(0, 1) && plain(0, 2) && random.bounded(2)) {
        // This interface already calls function 1 through the ring; the added connection gives it
        // a second target, the 'x' of function 2.
        target.functions[0].ifaces[1].multicast = true;
        target.connections << makeConn(id(), target.functions[0].ifaces[1].id, target.functions[2].ifaces[0].id);
    }
    target.rest = comment(id(), QRect(-500, -500, 100, 100));

    // When one or two of its functions are copied into a source, edited at random, with new
    // functions beside them, and merged twice
    View source;
    QList<int> copied;
    const int copies = 1 + int(random.bounded(2));
    // Draws again when a function comes up twice. There are at least three to choose from and two
    // at most are wanted, so the loop can finish.
    while (copied.size() < copies) {
        const int i = int(random.bounded(quint32(count)));
        if (!copied.contains(i)) {
            copied << i;
        }
    }
    // A log of the edits in words, printed with every failure. An edit that finds nothing to work
    // on adds no line.
    QStringList edits;
    // A taken name refuses the run; functions moved out of a copy go to the source's top level.
    bool nameTaken = false;
    // Collects functions and connections that have to wait until both copies are edited. Adding
    // them to the source at once would put them among the copies, which are expected at the front
    // of the list.
    View movedOut;
    for (int i : qAsConst(copied)) {
        Func copy = target.functions[i];
        // Taken before the edits, since one of them can rename the copy. The log then keeps to the
        // name the target knows.
        const QString copyName = copy.name;
        const auto edit = [&edits, &copyName](const QString &what) { edits << copyName + QStringLiteral(": ") + what; };
        const int editCount = 1 + int(random.bounded(4));
        for (int e = 0; e < editCount; ++e) {
            // One to four edits pile up on the same copy, so a later one works on what the earlier
            // ones left. The number 10 has no case of its own and falls to the default, which
            // makes dropping all nested functions twice as likely as another edit.
            switch (random.bounded(15)) {
            case 0: { // rename an interface
                Iface &iface = copy.ifaces[int(random.bounded(quint32(copy.ifaces.size())))];
                const QString name = random.bounded(2) ? kOddNames.at(int(random.bounded(quint32(kOddNames.size()))))
                                                       : QStringLiteral("r%1").arg(id());
                // Logged before the assignment, while the old name is still there to be shown.
                edit(QStringLiteral("rename '%1' to '%2'").arg(iface.name, name));
                iface.name = name;
                break;
            }
            case 1: { // add an interface of either direction
                const bool provided = random.bounded(2);
                // The counter is read without being advanced, so a name such as a1040 carries the
                // number that id() hands to the same interface below.
                const QString name = random.bounded(2) ? kOddNames.at(int(random.bounded(quint32(kOddNames.size()))))
                                                       : QStringLiteral("a%1").arg(next);
                // A function may hold one name once in each direction. Since the odd names come
                // from a short list, a second draw can hit one already there, and the edit is then
                // dropped.
                if (std::any_of(copy.ifaces.cbegin(), copy.ifaces.cend(),
                            [&](const Iface &iface) { return iface.provided == provided && iface.name == name; })) {
                    break;
                }
                edit(QStringLiteral("add %1 '%2'").arg(provided ? "provided" : "required", name));
                copy.ifaces << makeIface(id(), provided, name, onBorder(copy.rect, random));
                break;
            }
            case 2: { // remove an interface
                // At least one interface stays, because other edits draw an index from this list
                // and could not do so from an empty one.
                if (copy.ifaces.size() > 1) {
                    const int at = int(random.bounded(quint32(copy.ifaces.size())));
                    edit(QStringLiteral("remove '%1'").arg(copy.ifaces[at].name));
                    copy.ifaces.removeAt(at);
                }
                break;
            }
            case 3: { // attributes and properties
                Iface &iface = copy.ifaces[int(random.bounded(quint32(copy.ifaces.size())))];
                iface.kind = random.bounded(2) ? QStringLiteral("Protected") : QStringLiteral("Unprotected");
                copy.properties << QStringLiteral("<Property name=\"owner\" value=\"edited %1\"/>").arg(id());
                edit(QStringLiteral("'%1' made %2, a property").arg(iface.name, iface.kind));
                break;
            }
            case 4: { // move the box
                // Moves by -300 to 299 in each direction, which is less than the gap between
                // neighbouring boxes.
                const QPoint offset(int(random.bounded(600)) - 300, int(random.bounded(600)) - 300);
                edit(QStringLiteral("moved by %1 %2").arg(offset.x()).arg(offset.y()));
                moveBy(copy, offset);
                break;
            }
            case 5: { // resize the box, its interfaces kept on the border
                // The box grows by 0 to 399 and keeps its top left corner. As it does not shrink,
                // the nested boxes still fit and can stay where they are.
                const QRect resized(copy.rect.topLeft(),
                        QSize(copy.rect.width() + int(random.bounded(400)),
                                copy.rect.height() + int(random.bounded(400))));
                edit(QStringLiteral("resized to %1x%2").arg(resized.width()).arg(resized.height()));
                // The positions have to be converted before the new box is stored, as the old one
                // is needed to tell which side an interface is on.
                for (Iface &iface : copy.ifaces) {
                    iface.pos = onResizedBorder(iface.pos, copy.rect, resized);
                }
                copy.rect = resized;
                break;
            }
            case 6: { // add or remove a nested function
                if (!copy.nested.isEmpty() && random.bounded(2)) {
                    edit(QStringLiteral("nested '%1' removed").arg(copy.nested.last().name));
                    copy.nested.removeLast();
                } else {
                    Func nested;
                    nested.id = id();
                    nested.name = QStringLiteral("Added%1").arg(nested.id);
                    // A box of 200 by 200 placed 50 in from the top left corner, above the
                    // generated nested boxes, which begin 500 down. Its interface is on its left
                    // side, 50 below its top.
                    nested.rect = QRect(copy.rect.left() + 50, copy.rect.top() + 50, 200, 200);
                    nested.ifaces << makeIface(
                            id(), true, QStringLiteral("in"), QPoint(nested.rect.left(), copy.rect.top() + 100));
                    edit(QStringLiteral("nested '%1' added").arg(nested.name));
                    copy.nested << nested;
                }
                break;
            }
            case 7: { // a parameter added
                Iface &iface = copy.ifaces[int(random.bounded(quint32(copy.ifaces.size())))];
                iface.parameters << QStringLiteral("p%1").arg(id());
                edit(QStringLiteral("parameter added to '%1'").arg(iface.name));
                break;
            }
            case 8: { // turned into a type, or back
                // Works in both directions, so a copied function can replace its original as a
                // function type and a copied type as a function.
                copy.isType = !copy.isType;
                edit(copy.isType ? QStringLiteral("made a type") : QStringLiteral("made a function"));
                break;
            }
            case 9: { // a provided interface turned required under the same id
                // Turns the first ungrouped interface for which the draw says yes, possibly none.
                // Id and name stay, so a connection to it now meets the wrong direction; usable()
                // below keeps such connections out of the source.
                for (Iface &iface : copy.ifaces) {
                    if (iface.group.isEmpty() && random.bounded(2)) {
                        iface.provided = !iface.provided;
                        edit(QStringLiteral("'%1' now %2").arg(iface.name, iface.provided ? "provided" : "required"));
                        break;
                    }
                }
                break;
            }
            case 11: { // multicast on or off
                for (Iface &iface : copy.ifaces) {
                    if (!iface.provided && random.bounded(2)) {
                        iface.multicast = !iface.multicast;
                        edit(QStringLiteral("'%1' multicast %2").arg(iface.name, iface.multicast ? "on" : "off"));
                        break;
                    }
                }
                break;
            }
            case 12: { // renamed, or a nested function renamed, to a name taken at any depth
                QStringList taken;
                // A std::function because the lambda has to call itself, which one held in an auto
                // variable could not do by name.
                const std::function<void(const Func &)> names = [&taken, &names](const Func &function) {
                    taken << function.name;
                    for (const Func &nested : function.nested) {
                        names(nested);
                    }
                };
                for (const Func &function : qAsConst(target.functions)) {
                    names(function);
                }
                Func *renamed = copy.nested.isEmpty() || random.bounded(2) ? &copy : &copy.nested.first();
                // Taken out so that the edit does not rename a function to the name it already
                // has.
                taken.removeAll(renamed->name);
                if (!taken.isEmpty()) {
                    const QString name = taken.at(int(random.bounded(quint32(taken.size()))));
                    edit(QStringLiteral("'%1' renamed to the taken name '%2'").arg(renamed->name, name));
                    renamed->name = name;
                    // This allows a refusal but does not demand one. Another edit may have removed
                    // or renamed the function that had the name, and the run may then succeed and
                    // is checked like the others.
                    nameTaken = true;
                }
                break;
            }
            case 13: { // a nested function moved out to the top level, calling the one it held
                if (!copy.nested.isEmpty()) {
                    Func out = copy.nested.takeLast();
                    // Lines the box up with the left side of its former holder and puts its top at
                    // 5000, below the new functions, which stand at 3000 to 3300.
                    moveBy(out, QPoint(copy.rect.left() - out.rect.left(), 5000 - out.rect.top()));
                    edit(QStringLiteral("nested '%1' moved out").arg(out.name));
                    // The generated inner functions have two interfaces, the provided 'n' first,
                    // so index 0 is something that can be called.
                    if (!out.nested.isEmpty() && out.nested.first().ifaces.size() > 1) {
                        const Iface call =
                                makeIface(id(), false, QStringLiteral("down"), QPoint(out.rect.left(), out.rect.top()));
                        out.ifaces << call;
                        movedOut.connections << makeConn(id(), call.id, out.nested.first().ifaces[0].id);
                        // What it held stays in the copy's box: it is the copy's now.
                        Func kept = out.nested.takeFirst();
                        // Placed 100 across and 400 down from the copy's corner. The position it
                        // had counted on the box that has just been moved away.
                        moveBy(kept,
                                QPoint(copy.rect.left() + 100 - kept.rect.left(),
                                        copy.rect.top() + 400 - kept.rect.top()));
                        copy.nested << kept;
                        edit(QStringLiteral("its nested '%1' kept in '%2' and called from it")
                                        .arg(kept.name, copy.name));
                    }
                    movedOut.functions << out;
                }
                break;
            }
            case 14: { // a grouped interface deleted
                const auto grouped = std::find_if(copy.ifaces.begin(), copy.ifaces.end(),
                        [](const Iface &iface) { return !iface.group.isEmpty(); });
                if (grouped != copy.ifaces.end()) {
                    edit(QStringLiteral("grouped '%1' deleted").arg(grouped->name));
                    // The interface goes while its connection is still in the target's list. The
                    // filter on both ends further down then leaves that connection out of the
                    // source.
                    copy.ifaces.erase(grouped);
                }
                break;
            }
            default: { // dropped in the copy: every nested function
                if (!copy.nested.isEmpty()) {
                    edit(QStringLiteral("all nested dropped"));
                    copy.nested.clear();
                }
                break;
            }
            }
        }
        // Stored by value after the last edit, with the ids of the original, so the merge sees a
        // replacement and not a new function.
        source.functions << copy;
    }
    // Added behind the copies. With a single copy, a function moved out of it can therefore be the
    // second function in the steps below.
    source.functions << movedOut.functions;
    // An id of 0 means that no caller was rewired; id() starts at 1000 and so does not give it
    // out.
    Conn rewired;
    QSet<int> skipped;
    // Between two copies: a nested function moved into the other's box; a call to a function
    // nested in the other; a caller rewired to the other.
    if (source.functions.size() >= 2) {
        // References into the list, good because no function is added to it within this block.
        Func &a = source.functions[0];
        Func &b = source.functions[1];
        if (!a.nested.isEmpty() && random.bounded(3) == 0) {
            Func in = a.nested.takeLast();
            // Puts it 150 in from the corner of its new holder, together with its interfaces and
            // whatever is nested in it.
            moveBy(in, QPoint(b.rect.left() + 150 - in.rect.left(), b.rect.top() + 150 - in.rect.top()));
            edits << QStringLiteral("%1: nested '%2' moved into '%3'").arg(a.name, in.name, b.name);
            b.nested << in;
        }
        if (!b.nested.isEmpty() && !b.nested.first().ifaces.isEmpty() && random.bounded(2)) {
            const Iface call = makeIface(id(), false, QStringLiteral("deep"), QPoint(a.rect.left(), a.rect.top() + 50));
            a.ifaces << call;
            // If the other box was empty before, this may be the function moved in just above. The
            // call then goes to something that the target still holds in the first function.
            const Iface &served = b.nested.first().ifaces.first();
            if (served.provided) {
                movedOut.connections << makeConn(id(), call.id, served.id);
                edits << QStringLiteral("%1: calls '%2' nested in '%3'").arg(a.name, b.nested.first().name, b.name);
            }
        }
        const auto caller = std::find_if(a.ifaces.cbegin(), a.ifaces.cend(),
                [](const Iface &iface) { return !iface.provided && iface.name == QLatin1String("x"); });
        const auto callee = std::find_if(b.ifaces.cbegin(), b.ifaces.cend(),
                [](const Iface &iface) { return iface.provided && iface.name == QLatin1String("y"); });
        // Earlier edits may have renamed, removed or turned either interface, so both have to be
        // found before the caller can be given a new callee.
        if (caller != a.ifaces.cend() && callee != b.ifaces.cend() && random.bounded(2)) {
            rewired = makeConn(id(), caller->id, callee->id);
            edits << QStringLiteral("%1: '%2' rewired to '%3'.'y'").arg(a.name, caller->name, b.name);
        }
    }
    // Connections between the copies: those the target has, some deleted, some grouped, new ones.
    QSet<int> copiedIfaces;
    source.connections << movedOut.connections;
    if (rewired.id != 0) {
        // The rewired caller's target connections give way.
        for (const Conn &conn : qAsConst(target.connections)) {
            if (conn.fromIface == rewired.fromIface) {
                // All target connections from that caller are left out, of which a multicast
                // caller can have two. Kept beside the new one, they would say that the caller was
                // given another callee in addition, not instead.
                skipped.insert(conn.id);
            }
        }
        source.connections << rewired;
    }
    {
        // Collected after the moves between the boxes, so that an interface is listed under the
        // function that now holds it. The pointers are used before the new connections below add
        // interfaces to the same functions.
        QHash<int, std::pair<const Func *, const Iface *>> sourceIfaces;
        for (const Func &function : qAsConst(source.functions)) {
            collectIfaces(function, sourceIfaces);
        }
        for (auto it = sourceIfaces.cbegin(); it != sourceIfaces.cend(); ++it) {
            copiedIfaces.insert(it.key());
        }
        // A target connection can stand in the source if both ends are there, still point the
        // right way after the edits, and lie on different functions. A missing end gives null
        // pointers, and the order of the tests keeps those from being followed.
        const auto usable = [&sourceIfaces](const Conn &conn) {
            const auto from = sourceIfaces.value(conn.fromIface);
            const auto to = sourceIfaces.value(conn.toIface);
            return from.second && to.second && !from.second->provided && to.second->provided
                    && from.first->id != to.first->id;
        };
        for (const Conn &conn : qAsConst(target.connections)) {
            if (!usable(conn) || skipped.contains(conn.id)) {
                continue;
            }
            // One in four is left out as if the user had deleted it.
            if (random.bounded(4) == 0) {
                edits << QStringLiteral("connection %1 deleted").arg(uuid(conn.id));
                continue;
            }
            source.connections << conn;
            if (!conn.group.isEmpty()) {
                // The group keeps the id it has in the target. Without this entry
                // connectionsText() would write the group with the id of number 0.
                source.groupIds.insert(conn.group, target.groupIds.value(conn.group));
            }
        }
        // A new connection, or a group, between two copies.
        if (source.functions.size() == 2 && random.bounded(2)) {
            Func &a = source.functions[0];
            Func &b = source.functions[1];
            // Either two connections in a group named 'bus' or a single one without a group. The
            // interfaces at the two ends share a name, c0 or c1, and lie on the borders as the
            // edits left them.
            const bool grouped = random.bounded(2);
            const QString group = grouped ? QStringLiteral("bus") : QString();
            const int pairs = grouped ? 2 : 1;
            for (int p = 0; p < pairs; ++p) {
                const Iface from = makeIface(id(), false, QStringLiteral("c%1").arg(p), onBorder(a.rect, random),
                        QStringLiteral("Sporadic"), group);
                const Iface to = makeIface(id(), true, QStringLiteral("c%1").arg(p), onBorder(b.rect, random),
                        QStringLiteral("Sporadic"), group);
                a.ifaces << from;
                b.ifaces << to;
                source.connections << makeConn(id(), from.id, to.id, group);
            }
            if (grouped) {
                source.groupIds.insert(group, id());
            }
            edits << (grouped ? QStringLiteral("group 'bus' added") : QStringLiteral("connection added"));
        }
    }
    // New functions, with and without coordinates, one calling a copy.
    const int newCount = int(random.bounded(3));
    QList<int> newIds;
    for (int n = 0; n < newCount; ++n) {
        Func function;
        // Ids step by ten, so a function has room for its interface at + 1 and its connection at +
        // 2: the second function is 900010, with 900011 and 900012.
        function.id = 900000 + n * 10;
        function.name = QStringLiteral("New%1").arg(n);
        function.rect = QRect(n * 700, 3000, 400, 300);
        // Without coordinates the merge has to find a place for the function itself. The border
        // rule in brokenRules() then checks the place it wrote.
        function.placed = random.bounded(2);
        function.ifaces << makeIface(
                function.id + 1, false, QStringLiteral("call"), QPoint(function.rect.left() + 400, 3100));
        const Func &callee = source.functions.first();
        const auto provided = std::find_if(
                callee.ifaces.cbegin(), callee.ifaces.cend(), [](const Iface &iface) { return iface.provided; });
        newIds << function.id;
        source.functions << function;
        if (provided != callee.ifaces.cend() && random.bounded(2)) {
            source.connections << makeConn(function.id + 2, function.id + 1, provided->id);
        }
        edits << QStringLiteral("new function %1%2").arg(function.name, function.placed ? "" : " without coordinates");
    }
    if (random.bounded(3) == 0) {
        source.rest = comment(id(), QRect(0, -800, 100, 100));
    }

    // Put in front of every later message: the seed, the functions copied and the edits made are
    // what is needed to follow a failure.
    const QByteArray context =
            QStringLiteral("seed %1; copies %2; edits:\n  %3")
                    .arg(seed)
                    .arg(std::accumulate(copied.cbegin(), copied.cend(), QString(),
                            [](const QString &text, int i) -> QString { return text + QStringLiteral(" T%1").arg(i); }))
                    .arg(edits.join(QStringLiteral("\n  ")))
                    .toUtf8();
    // Kept as text too, because a refused run is checked by comparing the target file with exactly
    // this.
    const QString targetText = viewText(target);
    const QString sourceText = viewText(source);
    QVERIFY(testsupport::writeText(path(QStringLiteral("target.xml")), targetText));
    QVERIFY(testsupport::writeText(path(QStringLiteral("source.xml")), sourceText));
    // The same text under a name that the runs do not write to, since target.xml is replaced by
    // the first of them.
    QVERIFY(testsupport::writeText(path(QStringLiteral("before.xml")), targetText));
    // The target each run is given: the generated one, then what the first run wrote.
    std::unique_ptr<ivm::IVModel> before = readView(QStringLiteral("before.xml"));
    // Read once and used in both rounds: the source file is the same for both runs.
    const std::unique_ptr<ivm::IVModel> sourceModel = readView(QStringLiteral("source.xml"));
    QVERIFY(before && sourceModel);

    QByteArray firstView;
    QByteArray firstLayout;
    // By hand: VELMORA_EDIT_DUMP=<folder> keeps each seed's files there, to reproduce a failure.
    const QString dump = qEnvironmentVariable("VELMORA_EDIT_DUMP");
    // Does nothing unless the variable names a folder. The old file is removed first because
    // QFile::copy() does not overwrite, and a repeated run would otherwise leave the earlier files
    // in place.
    const auto keep = [&dump, seed, this](const QString &name, const QString &as) {
        if (!dump.isEmpty()) {
            QDir().mkpath(QStringLiteral("%1/seed%2").arg(dump).arg(seed));
            const QString to = QStringLiteral("%1/seed%2/%3").arg(dump).arg(seed).arg(as);
            QFile::remove(to);
            QFile::copy(path(name), to);
        }
    };
    keep(QStringLiteral("target.xml"), QStringLiteral("target.xml"));
    keep(QStringLiteral("source.xml"), QStringLiteral("source.xml"));
    // The first run merges into the generated view, the second merges the same source into what
    // the first one wrote. The second therefore has nothing new to bring in.
    for (int round = 1; round <= 2; ++round) {
        const Run result = run({ QStringLiteral("target.xml"), QStringLiteral("source.xml") });
        // Kept before the checks, since a failing check leaves the function at once and the files
        // would not be saved.
        keep(QStringLiteral("target.xml"), QStringLiteral("run%1.xml").arg(round));
        keep(QStringLiteral("interfaceview.ui.xml"), QStringLiteral("run%1.ui.xml").arg(round));
        const QByteArray where = context + QStringLiteral("\nrun %1, stderr:\n").arg(round).toUtf8() + result.err;
        // A name taken at any depth refuses the run, which writes nothing.
        if (nameTaken && result.exitCode != 0) {
            // A refusal may come in the first round alone: once a run has accepted the names, the
            // second one gets the same source and must not turn it down.
            QVERIFY2(round == 1 && result.err.contains(") has the name of the "), where.constData());
            QCOMPARE(testsupport::readText(path(QStringLiteral("target.xml"))), targetText);
            // No layout file was put beside the target, so finding one would mean that the refused
            // run had written something.
            QVERIFY(!QFile::exists(path(QStringLiteral("interfaceview.ui.xml"))));
            return;
        }
        QVERIFY2(result.exitCode == 0, where.constData());

        // Then the written view keeps the model's rules
        const QStringList broken =
                brokenRules(path(QStringLiteral("target.xml")), path(QStringLiteral("interfaceview.ui.xml")));
        QVERIFY2(broken.isEmpty(), QByteArray(where + "\nbroken:\n" + broken.join('\n').toUtf8()).constData());

        // Read with the tool's own parser, in addition to the plain reading above: the comparisons
        // below need the objects with their attributes and parents.
        std::unique_ptr<ivm::IVModel> after = readView(QStringLiteral("target.xml"));
        QVERIFY2(after, where.constData());
        // as the tool's own check before writing sees it
        {
            // The first model handed over is one into which nothing was read. An empty text from
            // firstViolation() means that nothing was found.
            const ivm::IVModel none(ivm::IVPropertyTemplateConfig::instance());
            fendrill::MergeRun checking;
            const QString violation = fendrill::MergeCheck(none, {}, checking).firstViolation(*after, checking);
            QVERIFY2(violation.isEmpty(), QByteArray(where + "\nthe check: " + violation.toUtf8()).constData());
        }

        // and everything the copies did not replace is written back equal; a required interface
        // named after the provided one it calls may take that one's new name, and an interface
        // whose grouped connection went loses the group's name (the rules above keep the others)
        QSet<QUuid> replaced;
        for (const ivm::IVFunctionType *function : before->allObjectsByType<ivm::IVFunctionType>()) {
            if (!sourceModel->getObject(function->id())) {
                continue;
            }
            QList<const ivm::IVObject *> inside;
            // Takes what the function held before the run, including what the copy dropped. Such
            // objects are missing from the source, and without this they would be counted as
            // losses outside the copies.
            subtree(function, inside);
            for (const ivm::IVObject *object : qAsConst(inside)) {
                replaced.insert(object->id());
            }
        }
        for (const ivm::IVObject *object : sourceModel->allObjectsByType<ivm::IVObject>()) {
            replaced.insert(object->id());
        }
        QSet<QUuid> autonamed;
        // Gathered from all three models, because the flag may be set before the merge and gone
        // after it, or the other way round. Both sides then leave out the same names.
        for (const ivm::IVModel *model : { before.get(), sourceModel.get(), after.get() }) {
            for (const ivm::IVInterface *iface : model->allObjectsByType<ivm::IVInterface>()) {
                if (iface->entityAttributeValue<bool>(QStringLiteral("Korvo::Autonamed"), false)) {
                    autonamed.insert(iface->id());
                }
            }
        }
        // One line for each object the copies did not touch. Connections with an end on a replaced
        // function are left out, as they may rightly change; they are checked one by one at the
        // end of the round.
        const auto outside = [&replaced, &autonamed](const ivm::IVModel &model) {
            QStringList lines;
            for (const ivm::IVObject *object : model.allObjectsByType<ivm::IVObject>()) {
                if (object->type() == ivm::IVObject::Type::InterfaceGroup || replaced.contains(object->id())) {
                    continue;
                }
                if (auto connection = qobject_cast<const ivm::IVConnection *>(object)) {
                    if ((connection->source() && replaced.contains(connection->source()->id()))
                            || (connection->target() && replaced.contains(connection->target()->id()))) {
                        continue;
                    }
                }
                lines << objectlines::lineOf(object, inherited(object, autonamed) << QStringLiteral("group_name"));
            }
            // Sorted because the order of objects in the model is not part of the comparison, and
            // because std::set_difference() needs both lists in order.
            lines.sort();
            return lines;
        };
        const QStringList expectedOutside = outside(*before);
        const QStringList writtenOutside = outside(*after);
        if (writtenOutside != expectedOutside) {
            QStringList missing;
            // Lines that were expected and not written; the call below gives the reverse. An
            // object with a changed attribute shows up once in each list.
            std::set_difference(expectedOutside.cbegin(), expectedOutside.cend(), writtenOutside.cbegin(),
                    writtenOutside.cend(), std::back_inserter(missing));
            QStringList extra;
            std::set_difference(writtenOutside.cbegin(), writtenOutside.cend(), expectedOutside.cbegin(),
                    expectedOutside.cend(), std::back_inserter(extra));
            QFAIL(QByteArray(where + "\noutside, missing:\n" + missing.join('\n').toUtf8() + "\nextra:\n"
                    + extra.join('\n').toUtf8())
                            .constData());
        }

        // and each copy holds what the source's copy holds, where it stands aside
        for (const ivm::IVFunctionType *function : sourceModel->allObjectsByType<ivm::IVFunctionType>()) {
            // Nested functions are compared as part of the top-level function that holds them, so
            // a function moved into another box is looked for there.
            if (function->isNested()) {
                continue;
            }
            const auto written = qobject_cast<const ivm::IVFunctionType *>(after->getObject(function->id()));
            // Checked before use: the cast gives null both when the object is gone and when its id
            // now belongs to something that is no function.
            QVERIFY2(written, QByteArray(where + "\nmissing: " + function->title().toUtf8()).constData());
            QList<const ivm::IVObject *> expectedObjects;
            QList<const ivm::IVObject *> writtenObjects;
            subtree(function, expectedObjects);
            subtree(written, writtenObjects);
            // Turns one tree into sorted lines. It is applied to the source's function and the
            // written one alike, so both sides leave out the same things.
            const auto lines = [&autonamed](const QList<const ivm::IVObject *> &objects) {
                QStringList texts;
                for (const ivm::IVObject *object : objects) {
                    if (object->type() == ivm::IVObject::Type::InterfaceGroup) {
                        continue;
                    }
                    // The copies' own connections between them are the target's; a top-level
                    // function's parent is the view.
                    if (qobject_cast<const ivm::IVConnection *>(object) && !object->isNested()) {
                        continue;
                    }
                    // Where it stands is the merge's to choose.
                    QStringList leftOut = inherited(object, autonamed);
                    leftOut << QStringLiteral("Korvo::coordinates") << QStringLiteral("group_name");
                    texts << objectlines::lineOf(object, leftOut, !isInheriting(object));
                }
                texts.sort();
                return texts;
            };
            const QStringList expectedLines = lines(expectedObjects);
            const QStringList writtenLines = lines(writtenObjects);
            if (writtenLines != expectedLines) {
                QStringList missing;
                std::set_difference(expectedLines.cbegin(), expectedLines.cend(), writtenLines.cbegin(),
                        writtenLines.cend(), std::back_inserter(missing));
                QStringList extra;
                std::set_difference(writtenLines.cbegin(), writtenLines.cend(), expectedLines.cbegin(),
                        expectedLines.cend(), std::back_inserter(extra));
                QFAIL(QByteArray(where + "\ncopy " + function->title().toUtf8() + ", missing:\n"
                        + missing.join('\n').toUtf8() + "\nextra:\n" + extra.join('\n').toUtf8())
                                .constData());
            }
        }

        // and every target connection to a replaced function is there with its id and ends,
        // or named
        const QString err = QString::fromUtf8(result.err);
        // Takes the connections left aside by the comparison of untouched objects. The names and
        // ends come from the view before this run, so in the second round they are those the first
        // run wrote.
        for (const ivm::IVConnection *connection : before->allObjectsByType<ivm::IVConnection>()) {
            // Those inside a function are the copy's content; those of a group are checked too.
            if (qobject_cast<const ivm::IVFunctionType *>(connection->parentObject()) || !connection->source()
                    || !connection->target()
                    || (!replaced.contains(connection->source()->id())
                            && !replaced.contains(connection->target()->id()))
                    || !connection->sourceInterface() || !connection->targetInterface()) {
                continue;
            }
            // Looked up by id, and null when the connection is gone. That is allowed if the tool
            // said so on its error output.
            const ivm::IVObject *written = after->getObject(connection->id());
            bool same = false;
            QString named;
            if (auto group = qobject_cast<const ivm::IVConnectionGroup *>(connection)) {
                // Its ends are interface groups, made afresh at every read; its members are
                // checked one by one.
                same = qobject_cast<const ivm::IVConnectionGroup *>(written);
                // The words looked for in the tool's output; they have to match the way it names a
                // group in its messages.
                named = QStringLiteral("Connection group '%1'").arg(group->title());
            } else {
                // Made again on an interface of the same name and direction where the copy gave
                // the one it had another id.
                const auto sameEnd = [](const ivm::IVInterface *now, const ivm::IVInterface *was) {
                    // An end counts as kept if it has the same id, or if the name, the direction
                    // and the id of the function all agree. The new interface may be null, which
                    // is no match; the old one was checked above.
                    return now
                            && (now->id() == was->id()
                                    || (now->title() == was->title() && now->direction() == was->direction()
                                            && now->function() && was->function()
                                            && now->function()->id() == was->function()->id()));
                };
                const auto kept = qobject_cast<const ivm::IVConnection *>(written);
                same = kept && sameEnd(kept->sourceInterface(), connection->sourceInterface())
                        && sameEnd(kept->targetInterface(), connection->targetInterface());
                // The names are those from before the run, for instance 'T0'.'x' -> 'T1'.'x'. The
                // message has to call the connection what the user's target called it.
                named = QStringLiteral("'%1'.'%2' -> '%3'.'%4'")
                                .arg(connection->sourceName(), connection->sourceInterfaceName(),
                                        connection->targetName(), connection->targetInterfaceName());
            }
            // A connection may change or go, but not in silence: when it is not kept as it was,
            // its old name has to appear in the output of this run.
            QVERIFY2(same || err.contains(named),
                    QByteArray(where + "\nneither kept nor named: " + named.toUtf8() + ' '
                            + connection->id().toString().toUtf8())
                            .constData());
        }

        // and the second run writes the same bytes as the first
        const QByteArray viewBytes = testsupport::readAll(path(QStringLiteral("target.xml")));
        const QByteArray layout = testsupport::readAll(path(QStringLiteral("interfaceview.ui.xml")));
        // The first round stores the bytes and the second compares with them. A merge that made
        // new ids or moved a box on every run would pass the checks on content and fail here.
        if (round == 1) {
            firstView = viewBytes;
            firstLayout = layout;
        } else {
            QVERIFY2(viewBytes == firstView, QByteArray(where + "\nthe view differs from the first run's").constData());
            QVERIFY2(
                    layout == firstLayout, QByteArray(where + "\nthe layout differs from the first run's").constData());
        }
        // What this run wrote is the target the next one is given, so the next comparison has to
        // start from it.
        before = std::move(after);
    }
}

// Starts the test with a plain QCoreApplication, so no display is needed. The rectangles and
// points used above belong to Qt Core.
QTEST_GUILESS_MAIN(tst_FendrillEdits)

#include "tst_fendrilledits.moc"
