#pragma once

namespace shared {
namespace cmd {

// The undo stack only asks an earlier command to merge a later one when both report the same
// id, so these numbers decide which commands may merge. 3 is retired and must stay unused.
enum Id
{
    ChangeEntityGeometry = 1,
    CreateEntityProperty = 2,
    RemoveEntityProperty = 4,
    RenameEntityProperty = 5,
    ChangeEntityAttributes = 6,
    SetRequirementsUrl = 7,
    SetReviewsUrl = 8,
};

} // namespace cmd
} // namespace shared
