/*
 * One function-local state, made on first call, that every STATUS operation shares.
 */
#include "status/private/StatusState.h"

namespace STATUS {

ModuleState& State() {
  static ModuleState state;
  return state;
}

}  // namespace STATUS
