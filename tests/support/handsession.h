#pragma once
// What the shell does when the user chooses another method or another model
// is put in force, for tests of views that change the settings themselves:
// a session of the settings as they stand now, handed to every open view.

#include "common/childform.h"
#include "support/testsession.h"

namespace testsupport {

inline void HandStoredSession() {
  const std::shared_ptr<const prediction::Session> session = StoredSession();
  for (ChildForm* form : ChildForm::Forms()) form->HandPredictionSession(session);
}

}  // namespace testsupport
