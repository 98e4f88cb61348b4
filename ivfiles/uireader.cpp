#include "ivfiles/uireader.h"

#include "entitycore/common.h"

#include <QXmlStreamReader>

namespace shared {

UIReader::UIReader(QObject *parent)
    : XmlReader(parent)
{
}

UIReader::~UIReader() = default;

QString UIReader::filePathAttributeName()
{
    return QStringLiteral("UiFile");
}

QHash<QString, EntityAttribute> UIReader::entityData(const QUuid &id) const
{
    return m_data.table(id);
}

QHash<QUuid, QHash<QString, EntityAttribute>> UIReader::data() const
{
    return m_data.tables();
}

const LayoutData &UIReader::layoutData() const
{
    return m_data;
}

QString UIReader::rootElementName() const
{
    return QStringLiteral("UI");
}

int UIReader::maxNestingLevel()
{
    // Real layouts nest two or three levels ("Style::Pen::width"); the bound keeps the
    // path tree and the names made from it within what a real layout needs.
    return 1000;
}

int UIReader::maxElementDepth() const
{
    // The root and an entry around the entry's own bound, as the view reader's bound has room.
    return maxNestingLevel() + 100;
}

bool UIReader::processTagOpen(QXmlStreamReader &xml)
{
    const QString name = xml.name().toString();
    const QXmlStreamAttributes xmlAttributes = xml.attributes();

    if (name == kEntityTagName) {
        QHash<QString, EntityAttribute> values = attributes(xmlAttributes);
        const EntityAttribute id = values.take(QStringLiteral("id"));
        m_currentId = QUuid::fromString(id.value().toString());
        m_currentValues = LayoutData::Entry { values, {} };
        return true;
    }

    if (m_elementPath.size() >= maxNestingLevel()) {
        setErrorString(tr("Layout entries are nested deeper than %1 levels at line %2")
                        .arg(maxNestingLevel())
                        .arg(xml.lineNumber()));
        return false;
    }
    const int node = m_data.node(m_elementPath.isEmpty() ? LayoutData::kNoNode : m_elementPath.last(), name);
    m_elementPath.append(node);
    // Document order, so that the last of two equal names wins as it does between elements.
    for (const QXmlStreamAttribute &attribute : xmlAttributes) {
        m_currentValues.nested.append(LayoutData::NestedValue {
                node, m_data.sharedName(attribute.name().toString()), attribute.value().toString() });
    }
    return true;
}

bool UIReader::processTagClose(QXmlStreamReader &xml)
{
    const QString name = xml.name().toString();

    if (name == kEntityTagName) {
        m_currentValues.nested.squeeze();
        m_data.insert(m_currentId, m_currentValues);
        m_currentId = QUuid();
        m_currentValues = LayoutData::Entry();
        m_elementPath.clear();
        return true;
    }

    if (!m_elementPath.isEmpty() && m_data.nodeName(m_elementPath.last()) == name) {
        m_elementPath.removeLast();
        return true;
    }

    return name == rootElementName();
}

} // namespace shared
