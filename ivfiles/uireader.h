#pragma once

#include "entitycore/entityattribute.h"
#include "entitycore/layoutdata.h"
#include "entitycore/xmlreader.h"

#include <QHash>
#include <QMetaType>
#include <QString>
#include <QUuid>
#include <QVector>

namespace shared {

inline const QString kEntityTagName = QStringLiteral("Entity");

/*!
 * Reads diagram layout data: one table of named values per object id. The
 * attributes of an "Entity" element become attributes; those of elements nested
 * in it become properties named by the element path, "Style::Pen::width".
 * Names and values pass through as text. The paths are kept as a tree (LayoutData), so
 * deep nesting costs no more than the file; full names are made for the tables asked for.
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
    // The same without full names: what a caller that keeps the data should take.
    const shared::LayoutData &layoutData() const;

    QString rootElementName() const override;

    // The deepest nesting of elements inside an "Entity" that a read accepts; a deeper one
    // fails the read.
    static int maxNestingLevel();

protected:
    bool processTagOpen(QXmlStreamReader &xml) override;
    bool processTagClose(QXmlStreamReader &xml) override;
    int maxElementDepth() const override;

private:
    shared::LayoutData m_data;
    QUuid m_currentId;
    shared::LayoutData::Entry m_currentValues;
    // Nodes of m_data's path tree, outermost first.
    QVector<int> m_elementPath;
};

} // namespace shared

Q_DECLARE_METATYPE(shared::UIReader *)
