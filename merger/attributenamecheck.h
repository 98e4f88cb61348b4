#pragma once

#include <QString>

namespace ivm {
class IVModel;
}

namespace fendrill {

/*!
 * Before a merged view is written: every value that the writers put into the view or the layout
 * file under an XML attribute name must read back under that name. The view takes the name of an
 * attribute without export group whole; the layout file splits the name of a value of the group
 * "UI" at "::" into elements and, last, the attribute. A name that does not read back would make
 * the file unreadable ("my attr"), bind a prefix nothing declares ("a:b"), or vanish as a
 * namespace declaration ("xmlns"). Nor may it repeat an attribute the writers give the element
 * themselves ("id"), which would make the file unreadable too, or nest an element that the
 * layout reader takes for the start of another entry ("Entity"), which would lose what came first.
 */
class AttributeNameCheck
{
public:
    // False, with an error item naming the first definition that cannot be written and why, when
    // an object of the model holds a value of such a name. The objects in the model's order,
    // the names of each in alphabetical order, so that the same view always names the same one.
    static bool check(const ivm::IVModel &model);

    // Whether every part of the name is an XML name that reads back as written: not empty, read as
    // written, without ":" and not beginning with "xml" in any letter case. Split: the name is cut
    // at "::" as the layout file nests it, else taken whole. On false, offendingPart (when given)
    // is the first part that is not.
    static bool isWritable(const QString &name, bool split, QString *offendingPart = nullptr);
};

} // namespace fendrill
