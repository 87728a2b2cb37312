#pragma once

#include <memory>
#include <type_traits>
#include <utility>

template <class Signature>
class ZIMFunctionRef;

/// Lends a callable object to a function for the length of a call, without copying it or allocating.
template <class Result, class... Arguments>
class ZIMFunctionRef<Result(Arguments...)> {
 public:
  template <class Callable>
  requires(!std::is_same_v<Callable, ZIMFunctionRef> && std::is_invocable_r_v<Result, const Callable&, Arguments...>)
      ZIMFunctionRef(const Callable& iCallable)
      : _Callable(std::addressof(iCallable)), _Call([](const void* iObject, Arguments... iArguments) -> Result {
          return (*static_cast<const Callable*>(iObject))(std::forward<Arguments>(iArguments)...);
        }) {}

  Result operator()(Arguments... iArguments) const { return _Call(_Callable, std::forward<Arguments>(iArguments)...); }

 private:
  const void* _Callable;
  Result (*_Call)(const void*, Arguments...);
};
