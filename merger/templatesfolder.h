#pragma once

#include <QString>

namespace fendrill {

/*!
 * The folder the writer deploys its export templates into, looked at before a run writes
 * anything: without a home folder the data folder would be one at the file system's root, and a
 * folder that cannot be made or written would fail the run only after the definitions file was
 * written, with a reason that is not the real one.
 */
class TemplatesFolder
{
public:
    // The folder of the deployed interface-view templates.
    static QString path();
    // False, with an error item naming the folder and the system's reason, when the templates
    // could not be written there. Nothing is created.
    static bool checkWritable();
};

} // namespace fendrill
