// Placeholder: filled in by the module that implements these calls.
#pragma once
#include <windef.h>
