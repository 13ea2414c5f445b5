/*
 * Rethrows a captured exception to sort it by type into a text; a null pointer or a non-standard
 * exception keeps the default words.
 */
#include "common/unexpected_failure.h"

#include <new>
#include <stdexcept>

namespace korva {

std::string unexpectedFailureText(const std::exception_ptr& failure) {
  std::string what = "a failure of an unknown kind";
  try {
    if (failure) std::rethrow_exception(failure);
  } catch (const std::bad_alloc&) {
    what = "not enough memory";
  } catch (const std::exception& e) {
    what = e.what();
  } catch (...) {
  }
  return "Internal error: " + what;
}

}  // namespace korva
