#pragma once

#include <QHash>
#include <QObject>
#include <QString>

namespace ivm {
namespace meta {

/*!
  The vocabulary of archetype library files: element and attribute names, each name equal to
  its key name.
 */
class ArchetypeProps
{
    Q_GADGET
public:
    enum class Token
    {
        Unknown = 0,

        // elements
        ParameterArchetype,
        InterfaceArchetype,
        FunctionArchetype,
        ArchetypeLibrary,
        CommunicationLayerTypes,
        CommunicationLayerType,

        // attributes
        name,
        value,
        type,
        interfaceType,
        kind,
        direction,
        layer,
    };
    Q_ENUM(Token)

    // Filled during static initialisation, read-only afterwards.
    static const QHash<QString, Token> TokensByName;

    // The token whose name is exactly \a name; Token::Unknown for any other text.
    static Token token(const QString &name);
    // The name of \a t; empty for Token::Unknown and numbers outside the table.
    static QString token(Token t);
};

} // namespace meta
} // namespace ivm
