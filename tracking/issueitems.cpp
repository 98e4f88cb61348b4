/*
 * Turns labels into tag names, leaving out the type label and, on request, repeats.
 */
#include "tracking/issueitems.h"

namespace tracecommon {

QStringList tagsFromLabels(const QList<gitlab::Label> &labels, const char *typeLabel, RepeatedLabels repeated)
{
    QStringList tags;
    for (const gitlab::Label &label : labels) {
        // With Drop the first occurrence keeps its place: bug, ui, bug gives bug, ui.
        if (label.name != QLatin1String(typeLabel)
                && (repeated == RepeatedLabels::Keep || !tags.contains(label.name))) {
            tags.append(label.name);
        }
    }
    return tags;
}

} // namespace tracecommon
