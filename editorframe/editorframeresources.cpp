#include "editorframe/editorframeresources.h"

#include <QtGlobal>

// Q_INIT_RESOURCE must be used outside any namespace.
static void initEditorFrameQrc()
{
    Q_INIT_RESOURCE(editorframe);
}

namespace shared {

void initEditorFrameResources()
{
    initEditorFrameQrc();
}

} // namespace shared
