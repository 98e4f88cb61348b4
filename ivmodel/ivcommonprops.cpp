/*
 * Translates between the names used in an interface-view file and their token numbers, in both
 * directions. One hash is the only source: a name is looked up in it directly, while a number
 * indexes a vector that is inverted from the hash on the first such call. Neither direction
 * reports an error: unknown text gives Token::Unknown, and a number without a name gives an empty
 * string. The hash is a static object, so static initialisers in other source files must not call
 * these lookups, as their order relative to this one is not fixed.
 */
#include "ivmodel/ivcommonprops.h"

#include <QVector>

namespace ivm {
namespace meta {

// A token missing here would read as Unknown and be written as an empty name. Each token has a
// single name: with two, both would be readable, but the inverted table would keep whichever the
// hash happens to visit last.
const QHash<QString, Props::Token> Props::TokensByName = {
    { QStringLiteral("InterfaceView"), Props::Token::InterfaceView },
    { QStringLiteral("Function"), Props::Token::Function },
    { QStringLiteral("Property"), Props::Token::Property },
    { QStringLiteral("ContextParameter"), Props::Token::ContextParameter },
    { QStringLiteral("Provided_Interface"), Props::Token::Provided_Interface },
    { QStringLiteral("Input_Parameter"), Props::Token::Input_Parameter },
    { QStringLiteral("Output_Parameter"), Props::Token::Output_Parameter },
    { QStringLiteral("Required_Interface"), Props::Token::Required_Interface },
    { QStringLiteral("Connection"), Props::Token::Connection },
    { QStringLiteral("ConnectionGroup"), Props::Token::ConnectionGroup },
    { QStringLiteral("Comment"), Props::Token::Comment },
    { QStringLiteral("Source"), Props::Token::Source },
    { QStringLiteral("Target"), Props::Token::Target },
    { QStringLiteral("Implementations"), Props::Token::Implementations },
    { QStringLiteral("Implementation"), Props::Token::Implementation },
    { QStringLiteral("Layer"), Props::Token::Layer },
    { QStringLiteral("ArchetypeReference"), Props::Token::ArchetypeReference },
    { QStringLiteral("ArchetypeLibraryReference"), Props::Token::ArchetypeLibraryReference },

    { QStringLiteral("name"), Props::Token::name },
    { QStringLiteral("comment"), Props::Token::comment },
    { QStringLiteral("url"), Props::Token::url },
    { QStringLiteral("is_type"), Props::Token::is_type },
    { QStringLiteral("instance_of"), Props::Token::instance_of },
    { QStringLiteral("value"), Props::Token::value },
    { QStringLiteral("kind"), Props::Token::kind },
    { QStringLiteral("type"), Props::Token::type },
    { QStringLiteral("encoding"), Props::Token::encoding },
    { QStringLiteral("ri_name"), Props::Token::ri_name },
    { QStringLiteral("pi_name"), Props::Token::pi_name },
    { QStringLiteral("group_name"), Props::Token::group_name },
    { QStringLiteral("func_name"), Props::Token::func_name },
    { QStringLiteral("is_visible"), Props::Token::is_visible },
    { QStringLiteral("language"), Props::Token::language },
    { QStringLiteral("type_language"), Props::Token::type_language },
    { QStringLiteral("default_implementation"), Props::Token::default_implementation },
    { QStringLiteral("enable_multicast"), Props::Token::enable_multicast },
    { QStringLiteral("layer"), Props::Token::layer },
    { QStringLiteral("archetype_library"), Props::Token::archetype_library },
    { QStringLiteral("archetype_function"), Props::Token::archetype_function },
    { QStringLiteral("path"), Props::Token::path },
    { QStringLiteral("fixed_system_element"), Props::Token::fixed_system_element },
    { QStringLiteral("required_system_element"), Props::Token::required_system_element },
    { QStringLiteral("is_simulink_interface"), Props::Token::is_simulink_interface },
    { QStringLiteral("simulink_interface_type"), Props::Token::simulink_interface_type },
    { QStringLiteral("simulink_full_interface_ref"), Props::Token::simulink_full_interface_ref },
    { QStringLiteral("iface_id"), Props::Token::iface_id },
    { QStringLiteral("reference"), Props::Token::reference },
    { QStringLiteral("requirement_ids"), Props::Token::requirement_ids },
    { QStringLiteral("review_ids"), Props::Token::review_ids },

    { QStringLiteral("QGenC"), Props::Token::QGenC },
    { QStringLiteral("Full"), Props::Token::Full },

    { QStringLiteral("Korvo::coordinates"), Props::Token::coordinates },
    { QStringLiteral("Korvo::RootCoordinates"), Props::Token::RootCoordinates },
    { QStringLiteral("Korvo::InheritPI"), Props::Token::InheritPI },
    { QStringLiteral("Korvo::Autonamed"), Props::Token::Autonamed },
};

Props::Token Props::token(const QString &name)
{
    // The match is case-sensitive, and has to be: "Layer" is the element and "layer" the
    // attribute, and the same holds for "Comment" and "comment".
    return TokensByName.value(name, Token::Unknown);
}

QString Props::token(Token t)
{
    // Built once from the table: the name of every token by its number.
    static const QVector<QString> names = [] {
        QVector<QString> result;
        for (auto it = TokensByName.cbegin(); it != TokensByName.cend(); ++it) {
            const int number = static_cast<int>(it.value());
            // The hash is visited in no fixed order, so the vector grows to the highest number met
            // so far. If name (19) comes first, the size becomes 20; Function (2) then fits and
            // fills its slot without a resize.
            if (number >= result.size()) {
                result.resize(number + 1);
            }
            result[number] = it.key();
        }
        return result;
    }();
    const int number = static_cast<int>(t);
    // Slot 0 has no name, because Unknown is not in the hash. The range test matters for numbers
    // cast to Token from elsewhere, which at() would not accept.
    if (t == Token::Unknown || number < 0 || number >= names.size()) {
        return {};
    }
    return names.at(number);
}

} // namespace meta
} // namespace ivm
