/*
 * Creates a diagram comment and hands it to its parent when that parent is a function type.
 */
#include "ivmodel/ivcomment.h"

#include "ivmodel/ivfunctiontype.h"

namespace ivm {

IVComment::IVComment(QObject *parent, const shared::Id &id)
    : IVObject(IVObject::Type::Comment, parent, id)
{
    if (auto function = qobject_cast<IVFunctionType *>(parent)) {
        function->addChild(this);
    }
}

IVComment::~IVComment() = default;

} // namespace ivm
