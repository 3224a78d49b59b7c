// The advance notice on the page, behind the page's token: GET
// /advance-notice (the setting), POST /advance-notice?days=N&at=HH:MM or
// ?off (a new setting, kept in the state folder), GET /advance-notices (the
// notices shown now) and POST /advance-notices/dismiss?oid=N&at=YYYYMMDDTHHMM.
#pragma once

#include <filesystem>

namespace Web {

class HttpRoutes;
class NoticeBoard;

void install_notice_routes(HttpRoutes&, NoticeBoard&, std::filesystem::path const& state_folder);

}
