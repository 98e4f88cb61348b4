#pragma once

#include <QHash>
#include <QObject>
#include <QString>

namespace ivm {
namespace meta {

/*!
  The vocabulary of the interface-view file: every element and attribute name, two attribute
  values and the four properties, each with a fixed number. The number is also the order in
  which an object's attributes are written (ascending).
 */
class Props
{
    Q_GADGET
public:
    enum class Token
    {
        Unknown = 0,

        // elements
        InterfaceView,
        Function,
        Property,
        ContextParameter,
        Provided_Interface,
        Input_Parameter,
        Output_Parameter,
        Required_Interface,
        Connection,
        ConnectionGroup,
        Comment,
        Source,
        Target,
        Implementations,
        Implementation,
        Layer,
        ArchetypeReference,
        ArchetypeLibraryReference,

        // attributes
        name,
        comment,
        url,
        is_type,
        instance_of,
        value,
        kind,
        type,
        encoding,
        ri_name,
        pi_name,
        group_name,
        func_name,
        is_visible,
        language,
        type_language,
        default_implementation,
        enable_multicast,
        layer,
        archetype_library,
        archetype_function,
        path,
        fixed_system_element,
        required_system_element,
        is_simulink_interface,
        simulink_interface_type,
        simulink_full_interface_ref,
        iface_id,
        reference,
        requirement_ids,
        review_ids,

        // values
        QGenC,
        Full,

        // properties; their names carry the "Korvo::" prefix, unlike their key names
        coordinates,
        RootCoordinates,
        InheritPI,
        Autonamed,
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
