#include "scene/nameitem.h"

#include <QStringList>

namespace shared {
namespace ui {

namespace {

// Letters, decimal digits, underline, full stop, minus, back quote and slash. One literal: GCC's
// -O3 mistakes a string-builder chain of the parts for a buffer overflow.
const QString &namePattern()
{
    static const QString pattern = QStringLiteral("[A-Za-z\\d_.\\-`/]");
    return pattern;
}

} // namespace

NameItem::NameItem(QGraphicsItem *parent)
    : TextItem(parent)
{
    setInputValidationPattern(namePattern());
}

} // namespace ui
} // namespace shared
