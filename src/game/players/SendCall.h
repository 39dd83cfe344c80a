// Making a remote call from its sender: the call goes to the peers as the role rules
// say, then its body runs here when it is meant for this host.
#pragma once

template <class Call, class Target>
void sendCall(Call& call, Target* target) {
    call.target = target;
    call.send();
    call.executeLocally();
}
