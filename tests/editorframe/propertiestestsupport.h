#pragma once

// A function-like object with the attribute definitions of the property-table tests, and a
// command stack that notes what is pushed into it.

#include "commands/commandsstackbase.h"
#include "entitycore/entityattribute.h"
#include "testdefinitions.h"
#include "testentity.h"

#include <QTemporaryDir>
#include <QTest>
#include <QUndoCommand>

namespace testsupport {

class RecordingStack : public shared::cmd::CommandsStackBase
{
public:
    QStringList pushed;

    bool push(QUndoCommand *command) override
    {
        pushed << command->text();
        return shared::cmd::CommandsStackBase::push(command);
    }
};

// Definitions from data/table_attributes.xml (nothing custom) and a function carrying
// name, is_type, hidden, instance_of and three properties without definition.
struct PropertiesFixture {
    QTemporaryDir folder;
    TestConfig config { QFINDTESTDATA("data/table_attributes.xml"), QFINDTESTDATA("data/empty_attributes.xml") };
    TestEntity function { TestScopes::Function };
    RecordingStack stack;

    PropertiesFixture()
    {
        config.init(folder.filePath(QStringLiteral("custom.xml")));
        using Type = EntityAttribute::Type;
        for (const EntityAttribute &attribute :
                { EntityAttribute(QStringLiteral("name"), QStringLiteral("Alpha"), Type::Attribute),
                        EntityAttribute(QStringLiteral("is_type"), QStringLiteral("YES"), Type::Attribute),
                        EntityAttribute(QStringLiteral("hidden"), QStringLiteral("x"), Type::Attribute),
                        EntityAttribute(QStringLiteral("instance_of"), QStringLiteral("T"), Type::Attribute),
                        EntityAttribute(QStringLiteral("Cprop"), QStringLiteral("c"), Type::Property),
                        EntityAttribute(QStringLiteral("bprop"), QStringLiteral("b"), Type::Property),
                        EntityAttribute(QStringLiteral("Aprop"), QStringLiteral("a"), Type::Property) }) {
            function.setEntityAttribute(attribute);
        }
    }
};

} // namespace testsupport
