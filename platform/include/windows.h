// The device API in one include, as programs for the device expect it.
#pragma once
#include <winbase.h>
#include <windef.h>
#include <winerror.h>
#include <wingdi.h>
#include <winnls.h>
#include <winuser.h>
#include <winuserm.h>
