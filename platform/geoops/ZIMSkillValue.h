#pragma once

#include <memory>

/// When a geometric operator computes.
enum class ZIMSkillValue {
  kRunAtCreation = 0,  ///< The creation computes, and may throw. The operator may still be limited and run again.
  kRunOnRequest = 1,   ///< Set the options, then call Run().
};

/// Destroys an operator before the end of its scope. Geometry that it handed out stays in the factory.
template <class Operator>
void Remove(std::unique_ptr<Operator>& ioOperator) {
  ioOperator.reset();
}

/// The last step of a creation function: runs the new operator if the skill asks for it.
template <class Operator>
std::unique_ptr<Operator> RunIfAsked(std::unique_ptr<Operator> iOperator, ZIMSkillValue iSkill) {
  if (iSkill == ZIMSkillValue::kRunAtCreation) iOperator->Run();
  return iOperator;
}
