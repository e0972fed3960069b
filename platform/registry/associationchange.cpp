/*
 * Keeps one counter row in the user's hive. Announcing adds one inside a change transaction.
 * Reading returns the counter inside a read transaction.
 */
#include "platform/registry/associationchange.h"

#include "platform/registry/hivedatabase.h"

namespace Platform {

using namespace RegistryStore;

void AnnounceAssociationChange() {
    HiveConnection connection;
    if (connection.Open(Hive::CurrentUser, Use::Change) != ERROR_SUCCESS) return;
    // The first announcement inserts row 1 with counter 1, and later ones increment it. The change
    // is committed only if the statement ran.
    Statement bump(connection.Handle(),
                   "INSERT INTO changes (id, counter) VALUES (1, 1) "
                   "ON CONFLICT (id) DO UPDATE SET counter = counter + 1");
    if (bump.Run()) connection.Commit();
}

std::uint64_t AssociationChangeCount() {
    HiveConnection connection;
    if (connection.Open(Hive::CurrentUser, Use::Read) != ERROR_SUCCESS) return 0;
    Statement count(connection.Handle(), "SELECT counter FROM changes WHERE id = 1");
    return count.Step() ? static_cast<std::uint64_t>(count.Int(0)) : 0;
}

}  // namespace Platform
