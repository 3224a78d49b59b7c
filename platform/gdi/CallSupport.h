// Shared by the files that implement the exported calls: handle lookup and
// conversions between the API's structures and ours.
#pragma once

#include "DeviceContext.h"

#include <wingdi.h>

namespace Gdi {

inline DeviceContext* dc_from(HDC hdc)
{
    return object_from_handle<DeviceContext>(hdc);
}
inline IntRect rect_from(RECT const& r)
{
    return { r.left, r.top, r.right, r.bottom };
}
inline RECT rect_to_api(IntRect const& r)
{
    return { r.left, r.top, r.right, r.bottom };
}
inline int region_result(IntRect const& clip)
{
    return is_empty(clip) ? NULLREGION : SIMPLEREGION;
}

}
