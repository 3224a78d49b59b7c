// The advance notice's routes: its setting as JSON and its change, the
// board's notices and their dismissal.
#include "NoticeRoutes.h"

#include "HttpRoutes.h"
#include "NoticeBoard.h"

#include <TerminalText.h>

#include <charconv>
#include <cstdio>

namespace Web {

namespace {

    void answer(
        HttpResponse& response, int status, std::string text, char const* type = "text/plain; charset=utf-8")
    {
        response.status = status;
        response.set_header("X-Content-Type-Options", "nosniff");
        response.set_header("Cache-Control", "no-store");
        response.set_content(std::move(text), type);
    }

    // Pads to the HH:MM form the page reads: 9 becomes "09", 30 stays "30".
    std::string two_digits(int value)
    {
        char buffer[8];
        std::snprintf(buffer, sizeof buffer, "%02d", value);
        return buffer;
    }

    void answer_setting(HttpResponse& response, std::filesystem::path const& folder)
    {
        auto kept = Export::kept_advance_notice(folder);
        if (!kept.error.empty())
            return answer(response, 500, "The advance notice cannot be read: " + kept.error + "\n");
        // With no notice kept, the answer has "on" false but still gives the days and time of a
        // default AdvanceNotice, so the three fields are there in both cases.
        Export::AdvanceNotice shown = kept.notice.value_or(Export::AdvanceNotice {});
        answer(response, 200,
            std::string("{\"on\":") + (kept.notice ? "true" : "false")
                + ",\"days\":" + std::to_string(shown.days) + ",\"at\":\"" + two_digits(shown.hour) + ":"
                + two_digits(shown.minute) + "\"}",
            "application/json");
    }

    // An empty result with `valid` true means the notice is to be turned off; with `valid` false
    // the result means nothing and the caller must not keep it. `off` wins over the other
    // parameters, which are then not looked at.
    std::optional<Export::AdvanceNotice> requested_setting(HttpRequest const& request, bool& valid)
    {
        valid = true;
        if (request.has_query("off"))
            return std::nullopt;
        auto days_text = request.query_value("days");
        Export::AdvanceNotice notice;
        auto [end, error]
            = std::from_chars(days_text.data(), days_text.data() + days_text.size(), notice.days);
        // from_chars stops at the first character that is not part of a number and still reports
        // success, so the end is compared as well: "7x" yields 7 but ends one short and is
        // refused. "0" parses whole and fails the lower bound.
        valid = !days_text.empty() && error == std::errc() && end == days_text.data() + days_text.size()
            && notice.days >= 1 && notice.days <= Export::max_advance_days;
        // Without `at` the notice keeps the time of day a default AdvanceNotice has.
        if (valid && request.has_query("at")) {
            auto timed = Export::with_time_of_day(notice, request.query_value("at"));
            valid = timed.has_value();
            if (timed)
                notice = *timed;
        }
        return notice;
    }

}

// The handlers hold their own copy of the folder's path but only a reference to the board, so the
// board must outlive the routes.
void install_notice_routes(HttpRoutes& routes, NoticeBoard& board, std::filesystem::path const& folder)
{
    routes.get("/advance-notice",
        [folder](HttpRequest const&, HttpResponse& response) { answer_setting(response, folder); });
    routes.post("/advance-notice", [folder](HttpRequest const& request, HttpResponse& response) {
        bool valid = false;
        auto notice = requested_setting(request, valid);
        if (!valid)
            return answer(response, 400, "Bad request: days from 1 to 365 and a time like 09:00, or off.\n");
        if (auto error = Export::keep_advance_notice(folder, notice); !error.empty())
            return answer(response, 500, "The advance notice cannot be kept: " + error + "\n");
        // The setting is read back from the folder, so the page is shown what was really kept and
        // not an echo of its request.
        answer_setting(response, folder);
    });
    routes.get("/advance-notices", [&board](HttpRequest const&, HttpResponse& response) {
        std::string json = "{\"notices\":[";
        bool first = true;
        // notices() hands out a copy, so the JSON is built without holding the board's lock and a
        // notice posted meanwhile simply waits for the next request.
        for (auto const& notice : board.notices()) {
            auto key = Export::notice_key(notice);
            json += std::string(first ? "" : ",") + "{\"oid\":" + std::to_string(key.first) + ",\"at\":"
                + Export::json_string(key.second) + ",\"summary\":" + Export::json_string(notice.summary)
                + ",\"body\":" + Export::json_string(notice.body) + "}";
            first = false;
        }
        answer(response, 200, json + "]}", "application/json");
    });
    routes.post("/advance-notices/dismiss", [&board](HttpRequest const& request, HttpResponse& response) {
        auto oid_text = request.query_value("oid");
        uint32_t oid = 0;
        auto [end, error] = std::from_chars(oid_text.data(), oid_text.data() + oid_text.size(), oid);
        // The same whole-text check as for the days; a number past 32 bits, such as 4294967296,
        // comes back as an error and not wrapped to 0.
        if (oid_text.empty() || error != std::errc() || end != oid_text.data() + oid_text.size())
            return answer(response, 400, "Bad request: which notice?\n");
        // The result is left aside on purpose of the answer: a notice already dismissed on the
        // desktop, or an `at` that matches none, also gets 204, so dismissing twice does no harm.
        board.dismiss({ oid, std::string(request.query_value("at")) });
        answer(response, 204, "");
    });
}

}
