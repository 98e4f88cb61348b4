#include "scene/nameitem.h"

#include <QStringList>

namespace shared {
namespace ui {

namespace {

const QString &namePattern()
{
    static const QString pattern = []() -> QString {
        const QString letter = QStringLiteral("A-Za-z");
        const QString decimalDigit = QStringLiteral("\\d");
        const QString underline = QStringLiteral("_");
        const QString fullStop = QStringLiteral(".");
        const QString minus = QStringLiteral("\\-");
        const QString backQuote = QStringLiteral("`");
        const QString slash = QStringLiteral("/");
        return QStringLiteral("[") + letter + decimalDigit + underline + fullStop + minus + backQuote + slash
                + QStringLiteral("]");
    }();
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
