// IDDMethod: the interface of a device-method view (method state, state entry, the instance's running flag).
#pragma once

#include <cstdint>

namespace methods {

// A guided device action of several states, driven by OK and Cancel. The interface's own members are inert
// (a plain state, nothing running, no claim); each method view implements them. Only the view itself calls
// them.
class IDDMethod {
public:
    virtual ~IDDMethod() = default;

    // The current state; 0 is idle.
    virtual int16_t IDDMethod_MethodState() const { return m_MethodState; }
    // Stores the state; a negative value is stored as 0.
    virtual void IDDMethod_MethodState(int16_t value) { m_MethodState = value < 0 ? int16_t{0} : value; }
    // True while the state is 1 or more.
    virtual bool IDDMethod_IsMethodRunning() const { return false; }
    // Enters a state: its entry actions, then the state is stored.
    virtual void IDDMethod_ChangeState(int16_t newState) { (void)newState; }
    // Claims the instance-wide running flag; false when another method holds it.
    virtual bool IDDMethod_SetRunningFlag() { return false; }
    // Releases the instance-wide running flag.
    virtual void IDDMethod_ResetRunningFlag() {}

protected:
    int16_t m_MethodState = 0;
};

} // namespace methods
