/*
 * Picks the names of the definitions filed under an export group and remembers the result per
 * thread while a Scope is open. The constructor searches the remembered lists only at a depth
 * above zero. The end of the outermost scope empties them, so no list outlives the time in which
 * the definitions count as fixed.
 */
#include "entitycore/exportgroupnames.h"

#include "entitycore/propertytemplate.h"
#include "entitycore/propertytemplateconfig.h"

#include <vector>

namespace shared {

namespace {

struct KnownNames {
    // Only a key: it is compared as an address and never followed.
    const PropertyTemplateConfig *config = nullptr; // not owned
    QString group;
    QStringList names;
};

struct OpenScopes {
    int depth = 0;
    std::vector<KnownNames> known;
};

thread_local OpenScopes openScopes;

QStringList namesOf(const PropertyTemplateConfig &config, const QString &group)
{
    QStringList names;
    const QList<PropertyTemplate *> definitions = config.propertyTemplatesForObject(nullptr);
    for (const PropertyTemplate *definition : definitions) {
        const QString definitionGroup = definition->exportGroupName();
        // An empty group needs its own test: plain equality would pick just the definitions that
        // have no group.
        if (group.isEmpty() ? !definitionGroup.isEmpty() : definitionGroup == group) {
            names.append(definition->name());
        }
    }
    return names;
}

} // namespace

ExportGroupNames::Scope::Scope()
{
    ++openScopes.depth;
}

ExportGroupNames::Scope::~Scope()
{
    if (--openScopes.depth == 0) {
        openScopes.known.clear();
    }
}

ExportGroupNames::ExportGroupNames(const PropertyTemplateConfig &config, const QString &group)
{
    if (openScopes.depth == 0) {
        m_names = namesOf(config, group);
        return;
    }
    for (const KnownNames &known : openScopes.known) {
        if (known.config == &config && known.group == group) {
            m_names = known.names;
            return;
        }
    }
    m_names = namesOf(config, group);
    // An empty result is remembered too, so a group without definitions is not worked out again.
    openScopes.known.push_back({ &config, group, m_names });
}

bool ExportGroupNames::contains(const QString &name) const
{
    for (const QString &known : m_names) {
        // The length first: most names differ in it, and the comparison is not inline.
        if (known.size() == name.size() && known == name) {
            return true;
        }
    }
    return false;
}

} // namespace shared
