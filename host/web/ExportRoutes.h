// The export downloads of the web page: GET /export.ics and /export.csv, with
// an optional ?month=YYYY-MM, as attachments. They pass the same request
// checks as every route (the server checks every head first).
#pragma once

namespace Web {

class HttpRoutes;
class PhoneLink;

// The dues come from `phone` when it is also a Web::DueSource (DueSource.h);
// otherwise the downloads answer 503.
void install_export_routes(HttpRoutes&, PhoneLink& phone);

}
