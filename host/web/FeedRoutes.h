// The calendar feed's routes: GET /feed.ics (its own token, FeedAccess.h)
// with every due as the folder's calendar; for the page, with the page's
// token, GET /calendar-feed (the address to subscribe to) and POST
// /calendar-feed/renew (a new address: the old one stops working at once).
#pragma once

#include <filesystem>

namespace Web {

class HttpRoutes;
class PhoneLink;

struct FeedPlace {
    std::filesystem::path state_folder; // empty: no feed
    int port; // the server's
    int feed_port; // the folder's usual port; 0 for no feed
};

// The dues come from `phone` when it is also a Web::DueSource.
void install_feed_routes(HttpRoutes&, PhoneLink& phone, FeedPlace const&);

}
