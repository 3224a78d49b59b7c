// The export downloads of the web page: GET /export.ics and /export.csv, with
// an optional ?month=YYYY-MM, as attachments. They pass the same request
// checks as every route (the server checks every head first).
#pragma once

#include <filesystem>

namespace Web {

class HttpRoutes;
class PhoneLink;

// The dues come from `phone` when it is also a Web::DueSource (DueSource.h);
// otherwise the downloads answer 503. The calendar keeps its event stamps in
// `state_folder`; without one it cannot be made (503).
struct HttpResponse;

// The headers of an answer with the user's data: not to be framed, sniffed,
// kept or referred to.
void set_private_data_headers(HttpResponse&);

void install_export_routes(HttpRoutes&, PhoneLink& phone, std::filesystem::path const& state_folder);

}
