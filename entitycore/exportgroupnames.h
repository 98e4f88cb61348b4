#pragma once

#include <QString>
#include <QStringList>

namespace shared {

class PropertyTemplateConfig;

/*!
 * The names of the definitions that file their values into one export group, or into any group
 * when the group asked for is empty. An attribute of another name cannot belong to the group, so
 * its definition need not be looked up: the few such names are far cheaper to compare than a
 * look-up by name over all definitions for every attribute written out.
 */
class ExportGroupNames
{
public:
    /*!
     * While a scope is open the definitions are taken as fixed: the names are worked out once
     * per set of definitions and group, not for every object. For a rendering, during which
     * nothing can change them; scopes nest.
     */
    class Scope
    {
    public:
        Scope();
        ~Scope();
        Scope(const Scope &) = delete;
        Scope &operator=(const Scope &) = delete;
    };

    // Works the names out, or takes them from the open scope. The set must outlive an open scope.
    ExportGroupNames(const PropertyTemplateConfig &config, const QString &group);

    bool contains(const QString &name) const;

private:
    QStringList m_names; // shared with the scope's copy
};

} // namespace shared
