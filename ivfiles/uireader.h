#pragma once

#include "entitycore/entityattribute.h"
#include "entitycore/xmlreader.h"

#include <QHash>
#include <QMetaType>
#include <QString>
#include <QStringList>
#include <QUuid>

namespace shared {

inline const QString kEntityTagName = QStringLiteral("Entity");

/*!
 * Reads diagram layout data: one table of named values per object id. The
 * attributes of an "Entity" element become attributes; those of elements nested
 * in it become properties named by the element path, "Style::Pen::width".
 * Names and values pass through as text.
 */
class UIReader : public XmlReader
{
    Q_OBJECT

public:
    explicit UIReader(QObject *parent = nullptr);
    ~UIReader() override;

    static QString filePathAttributeName();

    QHash<QString, EntityAttribute> entityData(const QUuid &id) const;
    QHash<QUuid, QHash<QString, EntityAttribute>> data() const;

    QString rootElementName() const override;

    // The deepest nesting of elements inside an "Entity" that a read accepts; a deeper one
    // fails the read, as every level makes each name below it longer.
    static int maxNestingLevel();

protected:
    bool processTagOpen(QXmlStreamReader &xml) override;
    bool processTagClose(QXmlStreamReader &xml) override;

private:
    QHash<QUuid, QHash<QString, EntityAttribute>> m_data;
    QUuid m_currentId;
    QHash<QString, EntityAttribute> m_currentValues;
    QStringList m_elementPath;
};

} // namespace shared

Q_DECLARE_METATYPE(shared::UIReader *)
