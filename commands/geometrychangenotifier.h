#pragma once

#include <QObject>

namespace shared {
namespace cmd {

/*!
 * Announces when a geometry change command has written all of its coordinates. A view that
 * follows each object's changes one by one would meet a step half applied (a connection put
 * back before its interfaces, an interface before its neighbour) and lay items out on it; it
 * holds those changes back while isApplying() and shows them together on applied().
 * One process-wide instance, used on the GUI thread only.
 */
class GeometryChangeNotifier : public QObject
{
    Q_OBJECT

public:
    static GeometryChangeNotifier *instance();

    // True while a command writes coordinates, and while the receivers of applied() run.
    bool isApplying() const;

    // Held by a command around its writes. Nested scopes announce once, when the outermost ends.
    class Scope
    {
    public:
        Scope();
        ~Scope();

        Scope(const Scope &) = delete;
        Scope &operator=(const Scope &) = delete;
    };

Q_SIGNALS:
    void applied();

private:
    GeometryChangeNotifier() = default;

    int m_depth = 0;
};

} // namespace cmd
} // namespace shared
