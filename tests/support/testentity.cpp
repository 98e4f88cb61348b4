/*
 * Keeps the geometry of a test entity in one text property, which coordinates() parses on each
 * call and setCoordinates() writes, so there is no second copy to keep in step.
 */
#include "testentity.h"

namespace testsupport {

const QString TestEntity::kCoordinatesName = QStringLiteral("Korvo::coordinates");

TestEntity::TestEntity(TestScopes::Scope scope, QObject *parent)
    : StubObject(shared::InvalidId, parent)
    , m_scope(scope)
{
}

QString TestEntity::title() const
{
    return entityAttributeValue<QString>(QStringLiteral("name"));
}

QString TestEntity::titleUI() const
{
    return title();
}

QList<int> TestEntity::coordinates() const
{
    return coordinatesFromString(entityAttributeValue<QString>(kCoordinatesName));
}

void TestEntity::setCoordinates(const QList<int> &coordinates)
{
    // Compares the parsed numbers, not the text, so equal coordinates cause no property write.
    if (coordinates == this->coordinates()) {
        return;
    }
    setEntityProperty(kCoordinatesName, coordinatesToString(coordinates));
}

} // namespace testsupport
