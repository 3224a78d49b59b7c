// The device API in one include, as programs for the device expect it.
#pragma once
#include <windef.h>
#include <winerror.h>
#include <winbase.h>
#include <winnls.h>
#include <wingdi.h>
#include <winuser.h>
#include <winuserm.h>
