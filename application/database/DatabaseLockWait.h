#pragma once

#include "DatabaseTableSupport.h"
#include "Errors.h"

#include <functional>

class ApplicationDatabase;
class Automation_Call;

// A step that reads or writes the database, tried again while another program's write keeps it
// out: it failed, and meanwhile a statement gave up its busy wait (Database::lockRefusals). A call
// waits for that as part of itself: between the tries the event loop runs and other calls are
// answered, never in a nested loop. Without a call the wait is in place, events flowing, as
// every wait of such callers is. A step still kept out after timeoutMs is answered KeptOut,
// whatever its own code: a client tells "the other program still writes" by one code.
//
// A step must leave nothing done when it fails: it writes in one transaction, rolled back on
// failure, and what it does outside it is done again alike. A step of a call that answers
// Automation_Call::Pending has handed its rest to the call: that is its answer, never tried again.
class DatabaseLockWait {
public:
    static constexpr int DefaultTimeoutMs = 60000;
    static constexpr int StepMs = 10;
    // The code a statement that another program's write refused answers by itself.
    static constexpr Errors::Type_Error KeptOut = DatabaseTableSupport::ErrorStatement;
    // The wait in force for a run without a timeout of its own.
    static constexpr int InForce = -1;

    using Step = std::function<Errors::Type_Error()>;

    // The step's code, or Automation_Call::Pending while the call waits.
    static int run(ApplicationDatabase* database, Automation_Call* call, Step step, int timeoutMs = InForce);

    // Tests: the wait in force, DefaultTimeoutMs unless set; 0 or less sets it back.
    static void setTimeoutInForce(int timeoutMs);
};
