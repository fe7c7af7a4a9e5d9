#pragma once
// One running copy of the program per user: the first process holds a lock
// on a file of its own ("instance.lock" in the user's Vantorel config folder)
// for as long as it lives; the system drops the lock when the process ends,
// however it ends.

#include <QString>

namespace basModule {

// Takes the lock; false when another process holds it. A lock that cannot be
// taken for another reason (a folder that cannot be written) does not keep
// the program from starting: true.
bool AcquireInstanceLock();

// The lock file.
QString InstanceLockPath();

}  // namespace basModule
