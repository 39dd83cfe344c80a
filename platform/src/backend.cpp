/*
 * Holds the process-wide backend choice, Real until selectBackend changes it.
 */
#include "qelplat/backend.h"

namespace plat {

static Backend g_backend = Backend::Real;

void selectBackend(Backend backend) { g_backend = backend; }
Backend currentBackend() { return g_backend; }

} // namespace plat
