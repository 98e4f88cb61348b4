#pragma once

// Small interface views written the way a file holds them; coordinates in scene units (a
// hundredth of what the file holds).

#include <QList>
#include <QPoint>
#include <QRandomGenerator>
#include <QRect>
#include <QString>
#include <QStringList>

namespace viewtext {

// Small interface views written the way a file holds them; coordinates in scene units.
inline QString uuid(int n)
{
    return QStringLiteral("{00000000-0000-0000-0000-%1}").arg(n, 12, 10, QLatin1Char('0'));
}

inline QString coordinates(const QList<int> &values)
{
    QStringList parts;
    for (int value : values) {
        parts << QString::number(value * 100);
    }
    return QStringLiteral("<Property name=\"Korvo::coordinates\" value=\"%1\"/>").arg(parts.join(QLatin1Char(' ')));
}

inline QString fn(int id, const QString &name, const QRect &rect, const QString &content = QString())
{
    return QStringLiteral("<Function id=\"%1\" name=\"%2\" is_type=\"NO\">%3%4</Function>\n")
            .arg(uuid(id), name,
                    coordinates({ rect.left(), rect.top(), rect.left() + rect.width(), rect.top() + rect.height() }),
                    content);
}

inline QString type(int id, const QString &name, const QRect &rect, const QString &content = QString())
{
    return fn(id, name, rect, content).replace(QStringLiteral("is_type=\"NO\""), QStringLiteral("is_type=\"YES\""));
}

// A function type whose content keeps its own kinds.
inline QString typeHolding(int id, const QString &name, const QRect &rect, const QString &content)
{
    QString text = type(id, name, rect);
    return text.insert(text.lastIndexOf(QStringLiteral("</Function>")), content);
}

inline QString iface(bool provided, int id, const QString &name, const QPoint &pos, const QString &extra = QString())
{
    const QString element = provided ? QStringLiteral("Provided_Interface") : QStringLiteral("Required_Interface");
    return QStringLiteral("<%1 id=\"%2\" name=\"%3\" kind=\"Sporadic\"%4>%5</%1>")
            .arg(element, uuid(id), name, extra, coordinates({ pos.x(), pos.y() }));
}

inline QString pi(int id, const QString &name, const QPoint &pos, const QString &extra = QString())
{
    return iface(true, id, name, pos, extra);
}

inline QString ri(int id, const QString &name, const QPoint &pos, const QString &extra = QString())
{
    return iface(false, id, name, pos, extra);
}

inline QString conn(int id, const QString &sourceFn, const QString &sourceRi, const QString &targetFn,
        const QString &targetPi, const QString &extra = QString())
{
    return QStringLiteral("<Connection id=\"%1\"%6><Source func_name=\"%2\" ri_name=\"%3\"/>"
                          "<Target func_name=\"%4\" pi_name=\"%5\"/></Connection>\n")
            .arg(uuid(id), sourceFn, sourceRi, targetFn, targetPi, extra);
}

// A connection whose ends name their interfaces by id as well.
inline QString idConn(int id, int sourceIface, const QString &sourceFn, const QString &sourceRi, int targetIface,
        const QString &targetFn, const QString &targetPi, const QString &content = QString())
{
    return QStringLiteral("<Connection id=\"%1\"><Source iface_id=\"%2\" func_name=\"%3\" ri_name=\"%4\"/>"
                          "<Target iface_id=\"%5\" func_name=\"%6\" pi_name=\"%7\"/>%8</Connection>\n")
            .arg(uuid(id), uuid(sourceIface), sourceFn, sourceRi, uuid(targetIface), targetFn, targetPi, content);
}

inline QString comment(int id, const QRect &rect)
{
    return QStringLiteral("<Comment id=\"%1\" name=\"note\">%2</Comment>\n")
            .arg(uuid(id),
                    coordinates({ rect.left(), rect.top(), rect.left() + rect.width(), rect.top() + rect.height() }));
}

inline QString view(const QString &body)
{
    return QStringLiteral("<InterfaceView version=\"1.3\">\n%1</InterfaceView>\n").arg(body);
}

// The elements each generated top-level function at x holds of its own: interfaces "x" provided
// and required (their ids come back through providedX and requiredX), a provided "y" and a
// comment; id hands out the ids in turn.
template<typename NextId>
QString ownElements(int x, const NextId &id, int *providedX, int *requiredX)
{
    *providedX = id();
    *requiredX = id();
    return pi(*providedX, "x", QPoint(x, 100)) + ri(*requiredX, "x", QPoint(x + 1000, 100))
            + pi(id(), "y", QPoint(x, 300)) + comment(id(), QRect(x + 50, 50, 20, 20));
}

// The call from generated top-level function i to function to through their "x" interfaces, at
// random with a route and a property.
template<typename NextId, typename Name>
QString neighbourCall(int i, int to, QRandomGenerator &random, const NextId &id, const Name &name,
        const QList<int> &pis, const QList<int> &ris)
{
    QString extra;
    if (random.bounded(2)) {
        extra = coordinates({ i * 2000 + 1000, 100, i * 2000 + 1500, 100, to * 2000, 100 })
                + QStringLiteral("<Property name=\"owner\" value=\"team %1\"/>").arg(i);
    }
    return idConn(id(), ris[i], name(i), "x", pis[to], name(to), "x", extra);
}

} // namespace viewtext
