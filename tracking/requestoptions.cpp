/*
 * Keeps the page number to send at 1 or above.
 */
#include "tracking/requestoptions.h"

#include <QtGlobal>

namespace gitlab {

RequestOptions::~RequestOptions() = default;

int RequestOptions::pageToSend() const
{
    return qMax(1, page);
}

} // namespace gitlab
