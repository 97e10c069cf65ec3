#pragma once

#include <functional>

class Automation_Call;

// The operator's own long commands take the road of a client's call (Automation_Call): what
// they wait for and what they write on the calls' pool does not hold the event loop, so the
// window repaints and other clients are answered meanwhile. A busy cursor shows until the
// command's last part has run. GUI thread.
class Gui_Helper_OperatorCall {
public:
    // Runs command at once inside a call of the operator's own; command answers a code or
    // Automation_Call::Pending. done gets the final code: at once, or from the event loop once
    // the call's rest has run. A call ended with the program (Automation_Call::endAll) never
    // calls done.
    static void run(const std::function<int(Automation_Call* call)>& command, std::function<void(int code)> done);
    // The owner of the operator's calls (Automation_Call::owner): told from a client's.
    static const void* owner();
};
