/*
 * Passes ownership to QObject: a non-null parent deletes this object with itself.
 */
#include "editorframe/qmakefile.h"

namespace shared {

QMakeFile::QMakeFile(QObject *parent)
    : QObject(parent)
{
}

} // namespace shared
