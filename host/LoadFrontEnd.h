// Finds and loads the front-end module (frontend/FrontEnd.h) once per
// process: beside the executable (the build tree), else in the install's
// library folder relative to it. Only the executable's own path is used to
// find it; no search path or environment variable reaches the choice.
#pragma once

#include <FrontEnd.h>

#include <string>

// The module, or null with `error` saying which file failed and why.
FrontEnd::Module* load_front_end(std::string& error);
