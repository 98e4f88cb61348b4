/*
 * Translates between archetype tokens and their text: a hash table serves text to token, and Qt's
 * enum reflection serves the way back, so the names have two sources that must agree.
 */
#include "ivfiles/archetypecommonprops.h"

#include <QMetaEnum>

namespace ivm {
namespace meta {

// An enumerator left out here would still yield its name from token(Token), yet that name would
// read back as Token::Unknown.
const QHash<QString, ArchetypeProps::Token> ArchetypeProps::TokensByName = {
    { QStringLiteral("ParameterArchetype"), Token::ParameterArchetype },
    { QStringLiteral("InterfaceArchetype"), Token::InterfaceArchetype },
    { QStringLiteral("FunctionArchetype"), Token::FunctionArchetype },
    { QStringLiteral("ArchetypeLibrary"), Token::ArchetypeLibrary },
    { QStringLiteral("CommunicationLayerTypes"), Token::CommunicationLayerTypes },
    { QStringLiteral("CommunicationLayerType"), Token::CommunicationLayerType },
    { QStringLiteral("name"), Token::name },
    { QStringLiteral("value"), Token::value },
    { QStringLiteral("type"), Token::type },
    { QStringLiteral("interfaceType"), Token::interfaceType },
    { QStringLiteral("kind"), Token::kind },
    { QStringLiteral("direction"), Token::direction },
    { QStringLiteral("layer"), Token::layer },
};

ArchetypeProps::Token ArchetypeProps::token(const QString &name)
{
    return TokensByName.value(name, Token::Unknown);
}

QString ArchetypeProps::token(Token t)
{
    // Unknown is itself a registered key, so the lookup below would return the text "Unknown".
    if (t == Token::Unknown) {
        return {};
    }
    return QString::fromLatin1(QMetaEnum::fromType<Token>().valueToKey(static_cast<int>(t)));
}

} // namespace meta
} // namespace ivm
