// The feed and the page's view of its address. The feed reads the dues as
// the downloads do and writes them through the folder's kept calendar, so a
// subscribed calendar sees an event change only when its due changed.
#include "FeedRoutes.h"

#include "DueSource.h"
#include "ExportRoutes.h"
#include "FeedAccess.h"
#include "HttpRoutes.h"
#include "PhoneLink.h"

#include <FeedToken.h>
#include <KeptCalendar.h>
#include <TerminalText.h>

#include <cstdio>

namespace Web {

namespace {

    void answer(HttpResponse& response, int status, std::string const& text)
    {
        response.status = status;
        set_private_data_headers(response);
        response.set_content(text, "text/plain; charset=utf-8");
    }

    void answer_address(HttpResponse& response, FeedPlace const& place, Export::FeedTokenRenewal renewal)
    {
        set_private_data_headers(response);
        if (place.state_folder.empty())
            return answer(response, 404, "This phone keeps no calendar feed.\n");
        // A feed needs an address that lasts from one start to the next.
        if (place.feed_port == 0)
            return answer(response, 404,
                "No calendar feed in this run: it is served on a fixed port, 8765 or the --port N the phone "
                "starts with, and this phone was started with --port 0.\n");
        auto kept = Export::kept_feed_token(place.state_folder, renewal);
        if (kept.token.empty())
            return answer(response, 500, "The feed's address cannot be kept: " + kept.error + "\n");
        bool served = place.port == place.feed_port;
        response.set_content(
            "{\"address\":" + Export::json_string(Export::feed_address(place.feed_port, kept.token))
                + ",\"served\":" + (served ? "true" : "false") + "}",
            "application/json");
    }

}

void install_feed_routes(HttpRoutes& routes, PhoneLink& phone, FeedPlace const& place)
{
    DueSource* source = dynamic_cast<DueSource*>(&phone);
    routes.get(feed_path, [source, place](HttpRequest const& request, HttpResponse& response) {
        if (!source)
            return answer(response, 503, "The phone offers no dues.\n");
        auto reading = source->read_dues();
        if (reading.error)
            return answer(response, 500, "The dues could not be read: " + *reading.error + "\n");
        auto calendar = Export::export_calendar(
            place.state_folder, reading.dues, Export::Coverage::EveryDue, Export::host_utc_now());
        if (calendar.text.empty())
            return answer(response, 500, "The calendar could not be made: " + calendar.error + "\n");
        set_private_data_headers(response);
        // The calendar is the same, byte for byte, until a due changes, so
        // a calendar that polls is told "not modified" until then.
        char tag[24];
        std::snprintf(tag, sizeof tag, "\"%016llx\"",
            static_cast<unsigned long long>(Export::content_digest(calendar.text)));
        response.set_header("ETag", tag);
        response.set_header("Cache-Control", "no-cache");
        if (request.header("If-None-Match") == tag) {
            response.status = 304;
            return;
        }
        response.set_content(std::move(calendar.text), "text/calendar; charset=utf-8");
    });
    routes.get("/calendar-feed", [place](HttpRequest const&, HttpResponse& response) {
        answer_address(response, place, Export::FeedTokenRenewal::KeepExisting);
    });
    routes.post("/calendar-feed/renew", [place](HttpRequest const&, HttpResponse& response) {
        answer_address(response, place, Export::FeedTokenRenewal::MakeNew);
    });
}

}
