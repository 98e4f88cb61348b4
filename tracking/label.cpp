/*
 * Fills a label from its JSON object; a member that is absent or of another kind leaves 0, an
 * empty text or an invalid color.
 */
#include "tracking/label.h"

#include "tracking/jsonfields.h"

namespace gitlab {

Label::Label(const QJsonObject &label)
    : id(json::integral(label, QStringLiteral("id")))
    , name(json::text(label, QStringLiteral("name")))
    , description(json::text(label, QStringLiteral("description")))
{
    const QString colorText = json::text(label, QStringLiteral("color"));
    if (!colorText.isEmpty()) {
        color = QColor(colorText);
    }
}

} // namespace gitlab
